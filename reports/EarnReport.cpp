/*
 * Draws the pay of each master for one month as a bar chart. Choosing a year or a month triggers
 * compute(), which asks Salary for the figures and replaces all bars. prepare() fills the choices
 * with signals blocked and then computes once, so it has to run before the chart shows anything.
 */
#include "reports/EarnReport.h"

#include "data/Addition.h"
#include "reports/ReportChart.h"
#include "reports/Salary.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

EarnReport::EarnReport(Database& db, const Settings& settings, QWidget* parent)
    : ReportWindow(db, settings, parent), m_years(new QComboBox(this)), m_months(new QButtonGroup(this))
{
    setObjectName(u"earnReport"_s);
    setWindowTitle(u"Расчет зарплаты сотрудников организации"_s);
    m_years->setObjectName(u"yearCombo"_s);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"Параметры:"_s, this));
    left->addWidget(m_years);
    auto* monthGrid = new QGridLayout;
    for (int month = 1; month <= 12; ++month) {
        auto* radio = new QRadioButton(u' ' + MonthName(month), this);
        radio->setObjectName(u"month%1Radio"_s.arg(month));
        // The month number serves as the button id, so checkedId() gives the month directly. The
        // grid has six rows: July lands in row 0 of column 1.
        m_months->addButton(radio, month);
        monthGrid->addWidget(radio, (month - 1) % 6, (month - 1) / 6);
    }
    left->addLayout(monthGrid);

    connect(m_years, &QComboBox::currentIndexChanged, this, &EarnReport::compute);
    // A change of month toggles two buttons, the old one off and the new one on; reacting to the
    // second alone computes once.
    connect(m_months, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            compute();
    });

    arrange(left, u"закрыть"_s);
}

bool EarnReport::run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                     QWidget* parent)
{
    return open<EarnReport>(Command::Salary, db, settings, accountType, std::move(progress), parent);
}

void EarnReport::prepare()
{
    {
        // Adding the first year and selecting the last would each emit currentIndexChanged and run
        // compute() on half-set choices. The blockers end with this scope, before the one call
        // below.
        const QSignalBlocker blockYears(m_years);
        const QSignalBlocker blockMonths(m_months);
        for (int y : ReportLookups(m_db).intakeYears(m_settings))
            m_years->addItem(u"%1 год"_s.arg(y));
        if (m_years->count() > 0)
            m_years->setCurrentIndex(m_years->count() - 1);
        m_months->button(QDate::currentDate().month())->setChecked(true);
    }
    compute();
}

void EarnReport::compute()
{
    // The entry "2024 год" yields 2024 from its first four characters. An empty list yields year
    // 0, and no checked button, id -1, becomes month 0.
    const int year = m_years->currentText().left(4).toInt();
    const int month = qMax(0, m_months->checkedId());
    const QList<Pay> pays = Salary(m_db).forMonth(year, month);
    QList<ChartBar> bars;
    const qsizetype n = pays.size();
    for (qsizetype a = 1; a <= n; ++a) {
        // Three masters report 33, 67 and 100. With none the loop is skipped, so the division
        // never sees n = 0.
        report(static_cast<int>(std::lround(100.0 / n * a)));
        const Pay& p = pays.at(a - 1);
        // A colour value below 65536 leaves out blue, as the old charts did.
        bars << ChartBar{p.master.shortName, p.amount.toDouble(),
                         ColorFromWindows(int(QRandomGenerator::global()->bounded(65536)))};
    }
    m_chart->setBars(bars);
    // Puts the progress back to zero once the bars are in place.
    report(0);
}

} // namespace korvel
