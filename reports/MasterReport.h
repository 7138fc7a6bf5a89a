#pragma once

// "Отчет по работе мастера за год": the year's issued orders, parts cost or work price of
// the workshop or one master, month by month, as bars from December up to January.

#include "reports/ReportLookups.h"
#include "reports/ReportProgress.h"
#include "reports/YearReport.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace korvel {

class Database;
class ReportChart;
class Settings;

class MasterReport : public QDialog
{
    Q_OBJECT

public:
    MasterReport(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void setProgress(ReportProgressFn progress) { m_progress = std::move(progress); }

    // The menu command: checks the account and that there is something to report on, then
    // shows the window modally. False when refused.
    static bool run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                    QWidget* parent);

    int year() const { return m_year; }
    qint64 scope() const { return m_scope; }
    YearReport::Measure measure() const { return m_measure; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();
    void yearChosen();
    void scopeChosen();
    void compute();
    void report(int percent);

    Database& m_db;
    const Settings& m_settings;
    ReportProgressFn m_progress;
    QList<StaffMember> m_staff;
    bool m_prepared = false;
    int m_year = 0;
    qint64 m_scope = 0; // 0 the whole workshop, else a master's Id
    YearReport::Measure m_measure = YearReport::IssuedOrders;

    QComboBox* m_years;
    QRadioButton* m_workshop;
    QRadioButton* m_byMaster;
    QComboBox* m_masters;
    QButtonGroup* m_measures;
    ReportChart* m_chart;
};

} // namespace korvel
