#pragma once

// "Отчет по работе мастера за год": the year's issued orders, parts cost or work price of
// the workshop or one master, month by month, as bars from December up to January.

#include "reports/ReportWindow.h"
#include "reports/YearReport.h"

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace korvel {

class MasterReport : public ReportWindow
{
    Q_OBJECT

public:
    MasterReport(Database& db, const Settings& settings, QWidget* parent = nullptr);

    // The menu command; false when the account or an empty database refuses it.
    static bool run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                    QWidget* parent);

    int year() const { return m_year; }
    qint64 scope() const { return m_scope; }
    YearReport::Measure measure() const { return m_measure; }

private:
    void prepare() override;
    void yearChosen();
    void scopeChosen();
    void compute();

    QList<StaffMember> m_staff;
    int m_year = 0;
    qint64 m_scope = 0; // 0 the whole workshop, else a master's Id
    YearReport::Measure m_measure = YearReport::IssuedOrders;

    QComboBox* m_years;
    QRadioButton* m_workshop;
    QRadioButton* m_byMaster;
    QComboBox* m_masters;
    QButtonGroup* m_measures;
};

} // namespace korvel
