#pragma once

// "Статистика работы с базой данных": counts of orders by status, staff, device types and
// firms, recomputed whenever the window becomes active.

#include "reports/ReportProgress.h"
#include "reports/Statistics.h"

#include <QDialog>
#include <array>

class QLabel;

namespace korvel {

class Database;
class Settings;

class GoodWork : public QDialog
{
    Q_OBJECT

public:
    GoodWork(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void setProgress(ReportProgressFn progress) { m_progress = std::move(progress); }

    // The menu command; open to every account, so it always shows the window and returns true.
    static bool run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                    QWidget* parent);

    // Counts everything again, painting between the counts.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    Database& m_db;
    ReportProgressFn m_progress;
    bool m_refreshing = false;
    std::array<QLabel*, Statistics::CountTotal> m_values{};
};

} // namespace korvel
