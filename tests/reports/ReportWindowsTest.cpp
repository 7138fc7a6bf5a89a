/*
 * Tests the year report, the salary report, the statistics window and the chart they share by
 * driving real widgets: clicks on radio buttons, combo box changes, menu actions and links. A
 * typical test fills a temporary database, opens a window on it, makes a choice and compares what
 * drawn() reads back from the chart series with values worked out by hand. Modal dialogs and
 * message boxes are answered through onNextModal and scripted(), which have to be prepared before
 * the action that raises them. Two pieces of state outlast a single test, the scripted answers and
 * PrinterSetup::current(), so both are reset explicitly.
 */
#include "data/Addition.h"
#include "reports/EarnReport.h"
#include "reports/GoodWork.h"
#include "reports/MasterReport.h"
#include "reports/PrinterSetup.h"
#include "reports/ReportChart.h"
#include "settings/Settings.h"
#include "tests/reports/ReportFixture.h"
#include "tests/reports/WorkshopSample.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QValueAxis>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::onNextModal;
using korvel::test::ReportFixture;
using korvel::test::scripted;
using korvel::test::TestDatabase;
using korvel::test::WorkshopSample;

namespace {

// Three parallel lists: index i of each describes the same bar, in the order of the series. The
// lists stay empty when the window has no usable chart.
struct Drawn
{
    QStringList labels;
    QList<double> values;
    QList<QColor> colors;
};

// What the chart widget draws, read from its series: each bar is a set of its own.
Drawn drawn(QWidget* window)
{
    // Failure returns empty lists rather than asserting, so callers compare labels or values
    // first; that comparison stops the test before an at(i) could run past the end.
    Drawn d;
    auto* chart = window->findChild<ReportChart*>(u"chart"_s);
    // Exactly one series is accepted: a redraw that added a second one beside the old would come
    // back as empty lists and fail the comparison.
    if (!chart || chart->chart()->series().size() != 1)
        return d;
    auto* series = qobject_cast<QHorizontalStackedBarSeries*>(chart->chart()->series().constFirst());
    if (!series)
        return d;
    const QList<QBarSet*> sets = series->barSets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        // Set i should hold its value at category i and zeros elsewhere. With three bars, set 1 as
        // {0, 7, 0} gives own 7 and elsewhere 0, so 7 is reported; {2, 7, 0} gives elsewhere 2,
        // and -1 is reported to make the comparison fail.
        double own = 0;
        double elsewhere = 0;
        for (qsizetype j = 0; j < sets.at(i)->count(); ++j)
            (i == j ? own : elsewhere) += sets.at(i)->at(j);
        d.labels << sets.at(i)->label();
        d.values << (elsewhere == 0 ? own : -1);
        d.colors << sets.at(i)->color();
    }
    return d;
}

// Category order of the year chart. A vertical axis lists its first category at the bottom, so
// starting with December leaves January at the top.
QStringList monthsDownward()
{
    QStringList names;
    for (int m = 12; m >= 1; --m)
        names << MonthName(m);
    return names;
}

// Values December first, from a list of (month, value); the rest 0.
QList<double> downward(std::initializer_list<std::pair<int, double>> set)
{
    // Month m sits at index 12 - m: December at 0, February at 10, January at 11. Months must lie
    // in 1 to 12, and an empty list gives twelve zeros.
    QList<double> v(12, 0);
    for (const auto& [month, value] : set)
        v[12 - month] = value;
    return v;
}

// Looks for one pixel of exactly this colour, with no tolerance. rgb() drops the alpha channel on
// both sides, so transparency does not affect the match.
bool hasColor(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

// Clicks the round mark of a choice: a click far right of a short caption misses it.
void choose(QRadioButton* radio)
{
    // Six pixels from the left edge and halfway down lands on the mark whatever the length of the
    // caption.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

QStringList items(QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

// Each private slot is a test of its own; a slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class ReportWindowsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // All tests name the same settings path, inside a directory that is removed together with the
    // test object.
    QString iniPath() const { return m_dir.filePath(u"korvel2.ini"_s); }

private slots:
    // Runs before every test and every data row, so file names or messages left by a test that
    // stopped early do not reach the next one.
    void init() { scripted().clear(); }

    // One window is led through measure, scope and year in turn. Every step builds on the choices
    // before it, so moving a step changes the values expected after it.
    void yearReportDrawsTheChosenMeasureAndScope()
    {
        TestDatabase t;
        const WorkshopSample sample(t.db());
        const Settings settings(iniPath());
        MasterReport window(t.db(), settings);
        QList<int> progress;
        // Installed before show(), because the list checked below must contain the whole first
        // calculation.
        window.setProgress([&progress](int percent, const QString&) { progress << percent; });
        window.show();

        auto* years = window.findChild<QComboBox*>(u"yearCombo"_s);
        QCOMPARE(items(years), QStringList({u"2022 год"_s, u"2023 год"_s}));
        // The window opens on the last year in the list, 2023, not on the first.
        QCOMPARE(years->currentIndex(), 1);
        Drawn d = drawn(&window);
        QCOMPARE(d.labels, monthsDownward());
        QCOMPARE(d.values, downward({{2, 2}, {5, 3}, {11, 1}, {12, 1}}));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(d.colors.at(i), MonthColor(12 - i));
        // One report per month, rounded to a whole percent: 1/12 gives 8, 2/12 gives 17, 5/12
        // gives 42. The closing 0 resets the indicator. The list also shows that opening the
        // window calculates once, not twice.
        QCOMPARE(progress, QList<int>({8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92, 100, 0}));

        // Choosing a measure redraws at once; no further button is pressed.
        choose(window.findChild<QRadioButton*>(u"measure3Radio"_s));
        QCOMPARE(drawn(&window).values, downward({{2, 1500}, {5, 400}, {11, 1234}, {12, 1236}}));
        // Months without orders show their 0 like any other value.
        QCOMPARE(window.findChild<ReportChart*>(u"chart"_s)->valueLabels(),
                 QStringList({u"1236"_s, u"1234"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"400"_s, u"0"_s,
                              u"0"_s, u"1500"_s, u"0"_s}));
        // After a recompute the chart still names the months on its axis and has a scale.
        const QChart* chart = window.findChild<ReportChart*>(u"chart"_s)->chart();
        // Two axes exactly: a recompute has to replace the old pair, not add to it.
        QCOMPARE(chart->axes().size(), 2);
        // value(0) gives null for an empty list, so a missing axis ends in a failed QVERIFY
        // instead of a crash.
        auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(names);
        QCOMPARE(names->categories(), monthsDownward());
        auto* scale = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
        // 1236 is December's value and the largest of this measure, so a scale ending below it
        // would cut that bar off.
        QVERIFY(scale && scale->isVisible() && scale->max() >= 1236);

        auto* masters = window.findChild<QComboBox*>(u"masterCombo"_s);
        QVERIFY(!masters->isEnabled());
        // The list is in order of the short names. An absent second initial still leaves its dot,
        // hence the two dots in the last entry.
        QCOMPARE(items(masters), QStringList({u"Андреев Б.А."_s, u"Андреев Б.В."_s, u"Борисов Е.О."_s,
                                              u"Сидоров А.П."_s, u"Яковлев Д.."_s}));
        choose(window.findChild<QRadioButton*>(u"masterRadio"_s));
        QVERIFY(masters->isEnabled());
        // Switching to a single master takes the first entry of the list at once. That master has
        // no values in 2023, so the chart is expected to show twelve zeros, not the workshop's
        // bars.
        QCOMPARE(window.scope(), sample.andreevA);
        QCOMPARE(drawn(&window).values, downward({}));
        masters->setCurrentIndex(3);
        QCOMPARE(window.scope(), sample.sidorov);
        // Sidorov's share of the workshop figures above: 1000 of 1500 in February, 300 of 400 in
        // May, all 1234 in November and nothing of December's 1236.
        QCOMPARE(drawn(&window).values, downward({{2, 1000}, {5, 300}, {11, 1234}}));

        choose(window.findChild<QRadioButton*>(u"measure2Radio"_s));
        QCOMPARE(drawn(&window).values, downward({{2, 300}, {5, 10}}));

        // Changing the year keeps the chosen master and measure; the scope is still Sidorov here,
        // who has nothing under this measure in 2022.
        years->setCurrentIndex(0);
        QCOMPARE(window.year(), 2022);
        QCOMPARE(drawn(&window).values, downward({}));

        choose(window.findChild<QRadioButton*>(u"workshopRadio"_s));
        QVERIFY(!masters->isEnabled());
        // Scope 0 stands for the whole workshop; a single master is given by the row id.
        QCOMPARE(window.scope(), 0);
        choose(window.findChild<QRadioButton*>(u"measure3Radio"_s));
        QCOMPARE(drawn(&window).values, downward({{12, 900}}));
    }

    // Both masters shorten to the same surname and initials. Index 1 is selected, yet the scope is
    // the first master's id, so the chart shows the March order and not the April one.
    void yearReportWithEqualShortNamesShowsTheFirst()
    {
        TestDatabase t;
        ReportFixture f(t.db());
        const qint64 first = f.master(u"Иванов"_s, u"Игорь"_s, u"Петрович"_s);
        const qint64 second = f.master(u"Иванов"_s, u"Илья"_s, u"Павлович"_s);
        f.done(first, 4, QDate(2023, 3, 1), 100, QDate(2023, 3, 2));
        f.done(second, 4, QDate(2023, 4, 1), 200, QDate(2023, 4, 2));
        const Settings settings(iniPath());
        MasterReport window(t.db(), settings);
        window.show();
        choose(window.findChild<QRadioButton*>(u"masterRadio"_s));
        auto* masters = window.findChild<QComboBox*>(u"masterCombo"_s);
        masters->setCurrentIndex(1);
        QCOMPARE(window.scope(), first);
        QCOMPARE(drawn(&window).values, downward({{3, 1}}));
    }

    void yearReportWithoutStaffKeepsTheWorkshop()
    {
        TestDatabase t;
        // Master id 0 matches no row in Users. The order still counts for the workshop, while the
        // choice of a single master stays disabled because there is nobody to choose.
        ReportFixture(t.db()).done(0, 4, QDate(2023, 3, 1), 100, QDate(2023, 3, 2));
        const Settings settings(iniPath());
        MasterReport window(t.db(), settings);
        window.show();
        QVERIFY(!window.findChild<QRadioButton*>(u"masterRadio"_s)->isEnabled());
        QVERIFY(!window.findChild<QComboBox*>(u"masterCombo"_s)->isEnabled());
        QCOMPARE(drawn(&window).values, downward({{3, 1}}));
    }

    void salaryDrawsEachMastersPay()
    {
        TestDatabase t;
        const WorkshopSample sample(t.db());
        const Settings settings(iniPath());
        EarnReport window(t.db(), settings);
        QList<int> progress;
        window.setProgress([&progress](int percent, const QString&) { progress << percent; });
        window.show();

        // The salary window opens on the current month, so the expected button depends on the day
        // the test runs. The later checks select February explicitly to be independent of it.
        const int thisMonth = QDate::currentDate().month();
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(window.findChild<QRadioButton*>(u"month%1Radio"_s.arg(m))->isChecked(), m == thisMonth);
        QCOMPARE(window.findChild<QRadioButton*>(u"month3Radio"_s)->text(), u" март"_s);
        auto* years = window.findChild<QComboBox*>(u"yearCombo"_s);
        QCOMPARE(years->currentText(), u"2023 год"_s);
        // Progress advances by master here, not by month: five masters make steps of 20, and 0
        // again resets the indicator.
        QCOMPARE(progress, QList<int>({20, 40, 60, 80, 100, 0}));

        choose(window.findChild<QRadioButton*>(u"month2Radio"_s));
        Drawn d = drawn(&window);
        QCOMPARE(d.labels, QStringList({u"Андреев Б.А."_s, u"Андреев Б.В."_s, u"Борисов Е.О."_s,
                                        u"Сидоров А.П."_s, u"Яковлев Д.."_s}));
        // Sums such as 300.1 and 75.03 have no exact binary form, so they are compared within 1e-9
        // instead of for equality.
        const QList<double> february{15000, 300.1, 75.03, 100.05, 0};
        for (int i = 0; i < 5; ++i)
            QVERIFY(qAbs(d.values.at(i) - february.at(i)) < 1e-9);
        for (const QColor& c : d.colors)
            QCOMPARE(c.blue(), 0);
        // Every bar carries its value in the locale's form, the zero bar too.
        auto* chart = window.findChild<ReportChart*>(u"chart"_s);
        // The expected texts have a decimal comma and no padding zeros: 300.1 reads 300,1 and
        // 15000 stays without decimals.
        QCOMPARE(chart->valueLabels(),
                 QStringList({u"15000"_s, u"300,1"_s, u"75,03"_s, u"100,05"_s, u"0"_s}));

        years->setCurrentIndex(0); // 2022: nothing issued in February
        // The first master's 15000 remains although no order was issued, so it does not come from
        // orders, while the other four fall to 0. These values are whole numbers, so exact
        // comparison is fine.
        QCOMPARE(drawn(&window).values, QList<double>({15000, 0, 0, 0, 0}));
        QCOMPARE(chart->valueLabels(), QStringList({u"15000"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
    }

    void chartPicturesAreWrittenWhereTheUserSays_data()
    {
        // The object name of an entry in the chart's export menu. The extension of the file in the
        // next column decides which checks run on the result.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("bmp") << u"exportBmpAction"_s << u"chart.bmp"_s;
        QTest::newRow("svg") << u"exportSvgAction"_s << u"chart.svg"_s;
    }
    void chartPicturesAreWrittenWhereTheUserSays()
    {
        QFETCH(QString, action);
        QFETCH(QString, file);
        TestDatabase t;
        const WorkshopSample sample(t.db());
        const Settings settings(iniPath());
        // Both windows go through the same steps in the same directory, so each pass must leave
        // neither a picture nor a recorded dialog behind.
        for (bool salary : {false, true}) {
            std::unique_ptr<QDialog> window;
            if (salary)
                window = std::make_unique<EarnReport>(t.db(), settings);
            else
                window = std::make_unique<MasterReport>(t.db(), settings);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            auto* chart = window->findChild<ReportChart*>(u"chart"_s);
            auto* exportAction = chart->exportMenu()->findChild<QAction*>(action);
            QVERIFY(exportAction);

            // Cancelling the file dialog writes nothing.
            exportAction->trigger();
            // No file name is queued yet, which the scripted dialog treats as a cancel. The single
            // recorded title proves that the dialog was really asked for, so the empty directory
            // means something.
            QCOMPARE(scripted().fileDialogTitles.size(), 1);
            QVERIFY(QDir(t.dir().path()).entryList({u"*.bmp"_s, u"*.svg"_s}).isEmpty());

            const QString path = t.dir().filePath(file);
            scripted().fileNames.enqueue(path);
            exportAction->trigger();
            if (file.endsWith(u".bmp"_s)) {
                QImageReader reader(path);
                QCOMPARE(reader.format(), QByteArray("bmp"));
                const QImage image = reader.read();
                // chart->size() is in logical pixels and the picture in device pixels: a 400 by
                // 300 chart at ratio 2 has to give 800 by 600.
                QCOMPARE(image.size(), chart->size() * chart->devicePixelRatio());
                // The picture shows the tallest bar in its own colour.
                const Drawn d = drawn(window.get());
                const QColor tallest =
                    d.colors.at(d.values.indexOf(*std::max_element(d.values.begin(), d.values.end())));
                QVERIFY(hasColor(image, tallest));
            } else {
                QSvgRenderer svg(path);
                QVERIFY(svg.isValid());
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                // The month or master names are drawn as text into the picture.
                QVERIFY(text.contains(salary ? u"Сидоров"_s : u"январь"_s));
            }
            // The next pass again expects an empty directory and exactly one dialog title, so both
            // the picture and the script are cleared here.
            QFile::remove(path);
            scripted().clear();
        }
    }

    // Every value reads: whole inside the plot, and on a bar only in a colour that stands out
    // from it. Short bars, long bars, dark and light colours, in a small and a wide chart.
    void valueLabelsReadOnEveryBar_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("report window size") << QSize(520, 300);
        QTest::newRow("wide") << QSize(1000, 420);
    }

    void valueLabelsReadOnEveryBar()
    {
        QFETCH(QSize, size);
        ReportChart chart;
        chart.resize(size);
        // The scale is set by 15000, so the bar of 5 is less than a pixel long even in the wide
        // chart, while 14990 leaves almost no room beside it. Dark and light long bars force the
        // text colour to adapt.
        chart.setBars({{u"a"_s, 5, QColor(0, 0, 64)},
                       {u"b"_s, 0.2, QColor(20, 20, 20)},
                       {u"c"_s, 15000, QColor(0, 0, 90)},
                       {u"d"_s, 14990, QColor(250, 240, 120)},
                       {u"e"_s, 7000.5, QColor(120, 0, 0)}});
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QRectF plot = chart.chart()->plotArea();
        const QList<const QGraphicsSimpleTextItem*> labels = chart.valueLabelItems();
        QCOMPARE(labels.size(), 5);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const ChartBar bar = chart.bars().at(i);
            const QRectF text = labels.at(i)->sceneBoundingRect();
            // Half a pixel of slack on either side allows for rounding in the text layout.
            QVERIFY2(text.left() >= plot.left() - 0.5 && text.right() <= plot.right() + 0.5,
                     qPrintable(labels.at(i)->text()));
            // On horizontal bars x carries the value and y the category index, so value 0 and the
            // bar's own value map to its two ends.
            const qreal barStart = chart.chart()->mapToPosition(QPointF(0, double(i))).x();
            const qreal barEnd = chart.chart()->mapToPosition(QPointF(bar.value, double(i))).x();
            // Two spans overlap when each starts before the other ends. Text starting at 104
            // beside a bar ending at 100 is off the bar and must be black.
            const bool onBar = text.left() < barEnd && text.right() > barStart;
            const QColor ink = labels.at(i)->brush().color();
            if (onBar)
                QVERIFY2(qAbs(ink.lightnessF() - bar.color.lightnessF()) >= 0.4,
                         qPrintable(labels.at(i)->text()));
            else
                QCOMPARE(ink, QColor(Qt::black));
        }
    }

    void printLinkOpensThePreview()
    {
        TestDatabase t;
        ReportFixture(t.db()).done(0, 4, QDate(2023, 3, 1), 100, QDate(2023, 3, 2));
        const Settings settings(iniPath());
        MasterReport window(t.db(), settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Has to be armed before the click, since the preview comes up while the click is handled
        // and appeared is read straight afterwards.
        auto seen = onNextModal([](QWidget* dialog) { dialog->close(); });
        QTest::mouseClick(window.findChild<QLabel*>(u"printLink"_s), Qt::LeftButton);
        seen->stop = true;
        QVERIFY(seen->appeared);
        // Closing is not enough: the preview must also be gone from the window's children, or
        // every print would leave another one behind.
        QVERIFY(window.findChild<QPrintPreviewDialog*>() == nullptr);
    }

    void chartPrintFollowsPrinterSetup_data()
    {
        // Paper and orientation travel as plain ints and are cast back to the Qt enums in the
        // test. The -1 is a filler that is not read when nothing is chosen.
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        // Without a setup the chart prints across the page, as it always has.
        QTest::newRow("nothing chosen") << false << -1 << int(QPageLayout::Landscape);
        QTest::newRow("A5 portrait") << true << int(QPageSize::A5) << int(QPageLayout::Portrait);
        QTest::newRow("A3 landscape") << true << int(QPageSize::A3) << int(QPageLayout::Landscape);
    }
    void chartPrintFollowsPrinterSetup()
    {
        QFETCH(bool, chosen);
        QFETCH(int, paper);
        QFETCH(int, orientation);
        // The setup is shared by the whole process, so the row without a choice needs it emptied
        // first.
        PrinterSetup::current() = {};
        if (chosen) {
            PrinterSetup::current().pageSize = QPageSize(QPageSize::PageSizeId(paper));
            PrinterSetup::current().orientation = QPageLayout::Orientation(orientation);
        }
        TestDatabase t;
        ReportFixture(t.db()).done(0, 4, QDate(2023, 3, 1), 100, QDate(2023, 3, 2));
        const Settings settings(iniPath());
        MasterReport window(t.db(), settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A default QPageLayout is invalid and stays so unless the dialog really is a print
        // preview, which the isValid() check below relies on. The layout is copied out before the
        // dialog closes.
        QPageLayout layout;
        auto seen = onNextModal([&layout](QWidget* dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog))
                layout = preview->printer()->pageLayout();
            dialog->close();
        });
        QTest::mouseClick(window.findChild<QLabel*>(u"printLink"_s), Qt::LeftButton);
        seen->stop = true;
        // Reset before the checks, not after them: a failed QVERIFY returns from the function at
        // once and would leave this paper choice to later tests.
        PrinterSetup::current() = {};
        QVERIFY(seen->appeared);
        QVERIFY(layout.isValid());
        QCOMPARE(int(layout.orientation()), orientation);
        if (chosen)
            QCOMPARE(int(layout.pageSize().id()), paper);
    }

    void reportCommandsRefuseBeforeOpening_data()
    {
        QTest::addColumn<bool>("salary");
        QTest::addColumn<int>("accountType");
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QString>("message"); // empty: the window opens
        const QString rights = u"У Вас отсутствуют права на просмотр этой информации. Для просмотра отчетов "
                               u"необходимо иметь учетную запись начальника или администратора."_s;
        const QString empty = u"Не могу сформировать отчет по пустой базе!"_s;
        // Six rows, three for each report: account type 2 is refused even with an order present,
        // type 1 is refused for lack of orders, and type 3 with an order gets the window.
        for (bool salary : {false, true}) {
            const char* which = salary ? "salary" : "year report";
            QTest::addRow("%s dispatcher", which) << salary << 2 << true << rights;
            QTest::addRow("%s empty database", which) << salary << 1 << false << empty;
            QTest::addRow("%s chief", which) << salary << 3 << true << QString();
        }
    }
    void reportCommandsRefuseBeforeOpening()
    {
        QFETCH(bool, salary);
        QFETCH(int, accountType);
        QFETCH(bool, withOrder);
        QFETCH(QString, message);
        TestDatabase t;
        if (withOrder)
            ReportFixture(t.db()).done(0, 4, QDate(2023, 3, 1), 100, QDate(2023, 3, 2));
        const Settings settings(iniPath());
        // For the refused rows no dialog comes up and this handler stays unused; setting stop ends
        // its wait.
        auto seen = onNextModal([](QWidget* dialog) { test::clickButton(dialog, u"closeButton"_s); });
        const bool opened = salary ? EarnReport::run(t.db(), settings, accountType, {}, nullptr)
                                   : MasterReport::run(t.db(), settings, accountType, {}, nullptr);
        seen->stop = true;
        // An empty message means success, so the return value and the appearance of a dialog must
        // both agree with it.
        QCOMPARE(opened, message.isEmpty());
        QCOMPARE(seen->appeared, message.isEmpty());
        if (message.isEmpty()) {
            QVERIFY(scripted().messages.isEmpty());
            QCOMPARE(seen->title, salary ? u"Расчет зарплаты сотрудников организации"_s
                                         : u"Отчет по работе мастера за год"_s);
        } else {
            QCOMPARE(scripted().messages.size(), 1);
            QCOMPARE(scripted().messages.at(0).text, message);
        }
    }

    void statisticsFillOnActivation()
    {
        TestDatabase t;
        ReportFixture f(t.db());
        const qint64 type = t->append(u"Types"_s, {u"телевизор"_s});
        t->append(u"Types"_s, {u"магнитофон"_s});
        f.master(u"Сидоров"_s, u"Алексей"_s, u"Петрович"_s);
        // Status 1 counts as in repair, and this order makes the first of the two types a used
        // one.
        f.order(0, 1, QDate(2023, 1, 1), false, false, type, 0);
        // The erased order is counted three times over: in the total, in the archive through
        // status 4, and in the bin.
        f.order(0, 4, QDate(2023, 1, 1), true);
        const Settings settings(iniPath());
        GoodWork window(t.db(), settings);
        auto value = [&window](const char16_t* name) {
            return window.findChild<QLabel*>(QString::fromUtf16(name))->text();
        };
        // Construction counts nothing: the labels hold their placeholder text until the window
        // becomes active.
        QCOMPARE(value(u"allOrdersValue"), u"расчитывается..."_s);
        QList<int> progress;
        window.setProgress([&progress](int percent, const QString&) { progress << percent; });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Polls until the count has reached this label. The plain comparisons after it do not
        // wait, so they rely on the other labels being filled by then.
        QTRY_COMPARE(value(u"unusedFirmsValue"), u"0"_s);
        QCOMPARE(value(u"allOrdersValue"), u"2"_s);
        QCOMPARE(value(u"inRepairValue"), u"1"_s);
        QCOMPARE(value(u"repairedValue"), u"0"_s);
        QCOMPARE(value(u"archivedValue"), u"1"_s);
        QCOMPARE(value(u"inBinValue"), u"1"_s);
        QCOMPARE(value(u"staffValue"), u"1"_s);
        QCOMPARE(value(u"allTypesValue"), u"2"_s);
        QCOMPARE(value(u"usedTypesValue"), u"1"_s);
        QCOMPARE(value(u"unusedTypesValue"), u"1"_s);
        QCOMPARE(value(u"photosValue"), u"0"_s);
        QCOMPARE(value(u"photoBytesValue"), u"0 байт"_s);
        // Compares just the first five reports, so a further activation that counts again does not
        // fail the test. The sequence goes from 75 back to 0 without a 100.
        QCOMPARE(progress.mid(0, 5), QList<int>({0, 25, 50, 75, 0}));

        // Counting again picks up a change made elsewhere.
        f.order(0, 2, QDate(2023, 1, 1));
        window.refresh();
        QCOMPARE(value(u"allOrdersValue"), u"3"_s);
        QCOMPARE(value(u"repairedValue"), u"1"_s);
    }

    void statisticsOpenForEveryAccount()
    {
        TestDatabase t;
        const Settings settings(iniPath());
        auto seen = onNextModal([](QWidget* dialog) { test::clickButton(dialog, u"closeButton"_s); });
        // Account type 2 and a database without orders are the two cases the other reports refuse;
        // the statistics must open in both at once and show no message.
        QVERIFY(GoodWork::run(t.db(), settings, 2, {}, nullptr));
        seen->stop = true;
        QVERIFY(seen->appeared);
        QCOMPARE(seen->title, u"Статистика работы с базой данных"_s);
        QVERIFY(scripted().messages.isEmpty());
    }
};

// Supplies main() for the test program. The .moc include after it is needed because a class with
// Q_OBJECT is declared in a .cpp file.
KORVEL_TEST_MAIN(ReportWindowsTest)
#include "ReportWindowsTest.moc"
