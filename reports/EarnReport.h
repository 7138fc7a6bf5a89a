#pragma once

// "Расчет зарплаты сотрудников организации": each master's pay for the chosen month, one
// bar per master in surname order.

#include "reports/ReportWindow.h"

class QButtonGroup;
class QComboBox;

namespace korvel {

class EarnReport : public ReportWindow
{
    Q_OBJECT

public:
    EarnReport(Database& db, const Settings& settings, QWidget* parent = nullptr);

    // The menu command; false when the account or an empty database refuses it.
    static bool run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                    QWidget* parent);

private:
    void prepare() override;
    void compute();

    QComboBox* m_years;
    QButtonGroup* m_months;
};

} // namespace korvel
