#pragma once

// What the two chart windows share: the guarded menu command, the parameter column beside
// the chart, the fill on first showing and the status-bar progress.

#include "access/Rights.h"
#include "reports/ReportLookups.h"
#include "reports/ReportProgress.h"

#include <QDialog>

class QVBoxLayout;

namespace korvel {

class Database;
class ReportChart;
class Settings;

class ReportWindow : public QDialog
{
    Q_OBJECT

public:
    void setProgress(ReportProgressFn progress) { m_progress = std::move(progress); }

protected:
    ReportWindow(Database& db, const Settings& settings, QWidget* parent);

    // Checks the account and that there is something to report on, then shows the window
    // modally. False when refused.
    template <typename Window>
    static bool open(Command command, Database& db, const Settings& settings, int accountType,
                     ReportProgressFn progress, QWidget* parent)
    {
        if (!ReportLookups(db).mayOpen(command, accountType))
            return false;
        Window window(db, settings, parent);
        window.setProgress(std::move(progress));
        window.exec();
        return true;
    }

    // Puts the parameters, the chart's actions and the close button left of the chart and
    // colours the window; the last step of a constructor.
    void arrange(QVBoxLayout* parameters, const QString& closeText);
    // Fills the lists and draws the first chart, once, when the window is first shown.
    virtual void prepare() = 0;
    void report(int percent);

    void showEvent(QShowEvent* event) override;

    Database& m_db;
    const Settings& m_settings;
    ReportChart* m_chart;

private:
    ReportProgressFn m_progress;
    bool m_prepared = false;
};

} // namespace korvel
