/*
 * Draws twelve monthly bars for a chosen year, scope and measure. prepare() fills the lists when
 * the window is first shown and draws the first chart. After that each control's handler stores
 * its own choice in m_year, m_scope or m_measure and calls compute(), which reads all three and
 * replaces the bars. The staff list is read once in prepare() and later turns the chosen short
 * name back into an Id.
 */
#include "reports/MasterReport.h"

#include "data/Addition.h"
#include "reports/ReportChart.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

MasterReport::MasterReport(Database& db, const Settings& settings, QWidget* parent)
    : ReportWindow(db, settings, parent), m_years(new QComboBox(this)),
      m_workshop(new QRadioButton(u"Организация в целом"_s, this)),
      m_byMaster(new QRadioButton(u"Отдельно по мастеру"_s, this)), m_masters(new QComboBox(this)),
      m_measures(new QButtonGroup(this))
{
    setObjectName(u"masterReport"_s);
    setWindowTitle(u"Отчет по работе мастера за год"_s);
    m_years->setObjectName(u"yearCombo"_s);
    m_workshop->setObjectName(u"workshopRadio"_s);
    m_byMaster->setObjectName(u"masterRadio"_s);
    m_masters->setObjectName(u"masterCombo"_s);
    m_workshop->setChecked(true);
    m_masters->setEnabled(false);

    // The radio buttons share one parent, so without groups of their own they would all exclude
    // each other; two groups keep the scope and the measure independent.
    auto* scopes = new QButtonGroup(this);
    scopes->addButton(m_workshop);
    scopes->addButton(m_byMaster);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(u"Параметры:"_s, this));
    left->addWidget(m_years);
    left->addSpacing(8);
    left->addWidget(m_workshop);
    left->addWidget(m_byMaster);
    left->addWidget(m_masters);
    left->addSpacing(8);
    for (YearReport::Measure m : {YearReport::IssuedOrders, YearReport::PartsCost, YearReport::WorkPrice}) {
        auto* radio = new QRadioButton(YearReport::caption(m), this);
        radio->setObjectName(u"measure%1Radio"_s.arg(int(m)));
        // Checked before the signal is connected below, so nothing is computed while m_year is
        // still 0.
        radio->setChecked(m == m_measure);
        m_measures->addButton(radio, int(m));
        left->addWidget(radio);
    }

    connect(m_years, &QComboBox::currentIndexChanged, this, &MasterReport::yearChosen);
    // A switch fires toggled on both buttons; reacting only to the one turned on computes the
    // chart once.
    connect(m_workshop, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            scopeChosen();
    });
    connect(m_byMaster, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            scopeChosen();
    });
    connect(m_masters, &QComboBox::currentIndexChanged, this, [this] {
        if (m_masters->isEnabled())
            scopeChosen();
    });
    connect(m_measures, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        m_measure = static_cast<YearReport::Measure>(id);
        compute();
    });

    arrange(left, u"Закрыть"_s);
}

bool MasterReport::run(Database& db, const Settings& settings, int accountType, ReportProgressFn progress,
                       QWidget* parent)
{
    return open<MasterReport>(Command::YearReport, db, settings, accountType, std::move(progress), parent);
}

void MasterReport::prepare()
{
    const ReportLookups lookups(m_db);
    m_staff = lookups.staffByShortName();
    {
        const QSignalBlocker block(m_masters);
        for (const StaffMember& m : m_staff)
            m_masters->addItem(m.shortName);
    }
    // Without staff there is nobody to report on separately.
    m_byMaster->setEnabled(!m_staff.isEmpty());

    const QList<int> years = lookups.intakeYears(m_settings);
    {
        // Adding the first item selects it and would run yearChosen() for the oldest year, and
        // selecting the last would run it again; with signals blocked the call at the end is the
        // only computation.
        const QSignalBlocker block(m_years);
        for (int y : years)
            m_years->addItem(u"%1 год"_s.arg(y));
        if (m_years->count() > 0)
            m_years->setCurrentIndex(m_years->count() - 1);
    }
    yearChosen();
}

void MasterReport::yearChosen()
{
    // "2024 год" gives 2024; with no years in the list the text is empty and the year becomes 0.
    m_year = m_years->currentText().left(4).toInt();
    compute();
}

void MasterReport::scopeChosen()
{
    m_masters->setEnabled(m_byMaster->isChecked());
    // Two masters may share a short name; the list finds the first of them, as typed.
    m_scope = m_byMaster->isChecked() ? ReportLookups::idOfShortName(m_staff, m_masters->currentText()) : 0;
    compute();
}

void MasterReport::compute()
{
    const std::array<qint64, 12> values = YearReport(m_db).monthly(m_year, m_measure, m_scope);
    QList<ChartBar> bars;
    // The chart puts its first bar at the bottom, so December goes in first and January ends on
    // top. Progress runs from 8 for month 12 (1 * 100 / 12, rounded) to 100 for month 1.
    for (int month = 12; month >= 1; --month) {
        report(static_cast<int>(std::lround((13 - month) * 100.0 / 12)));
        bars << ChartBar{MonthName(month), static_cast<double>(values[month - 1]), MonthColor(month)};
    }
    m_chart->setBars(bars);
    report(0);
}

} // namespace korvel
