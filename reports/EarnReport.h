#pragma once

// "Расчет зарплаты сотрудников организации": each master's pay for the chosen month, one
// bar per master in surname order.

#include "reports/ReportProgress.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;

namespace korvel {

class Database;
class ReportChart;
class Settings;

class EarnReport : public QDialog
{
    Q_OBJECT

public:
    EarnReport(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void setProgress(ReportProgressFn progress) { m_progress = std::move(progress); }

    // The menu command: checks the account and that there is something to report on, then
    // shows the window modally. False when refused.
    static bool run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                    QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();
    void compute();
    void report(int percent);

    Database& m_db;
    const Settings& m_settings;
    ReportProgressFn m_progress;
    bool m_prepared = false;

    QComboBox* m_years;
    QButtonGroup* m_months;
    ReportChart* m_chart;
};

} // namespace korvel
