/*
 * Exports grid rows and reference lists to real xlsx files and reads them back cell by cell with
 * XlsxWorkbook. A table export runs through Exporting, which supplies the spreadsheet and records
 * the busy and progress reports, while the reference lists write into a spreadsheet the test makes
 * itself. In a table's sheet the titles take rows 1 and 2, the headings row 5 and the data starts
 * in row 6, so the last row is the number of rows plus 5. The URLs an export opens are gathered in
 * scripted(), which must be cleared before each test. Tests that read a database through
 * addEngines run once for each engine.
 */
#include "data/Database.h"
#include "data/OrderRow.h"
#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/ReferenceListExport.h"
#include "documents/XlsxWorkbook.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "tests/documents/LibreOffice.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::LibreOffice;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

// A grid model as the main window has it: what a cell shows, no edit role.
std::unique_ptr<QStandardItemModel> gridModel(const QList<QVariantList>& rows, int columns)
{
    // A row with fewer values than columns is filled up with invalid variants, which stand for
    // empty cells. The model takes ownership of the items it is given.
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), columns);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem;
            item->setData(rows[r].value(c), Qt::DisplayRole);
            model->setItem(r, c, item);
        }
    return model;
}

// A MainTableExport together with a record of what it did: how many spreadsheets it asked for,
// when it was busy and which percents it reported.
struct Exporting
{
    // The three lambdas keep a pointer to this object, so it must stay where it was built and not
    // be copied. The folder is captured by value because the factory runs long after the
    // constructor's argument may be gone.
    explicit Exporting(const QString& output)
        : exporter([this, output] {
              // Counted so that a test can tell an export that never asked for a spreadsheet from
              // one that made an empty file.
              ++created;
              return std::make_unique<OoxmlSpreadsheet>(output);
          })
    {
        exporter.setBusy([this](bool b) { busy << b; });
        exporter.setProgress([this](int p, const QString&) { percents << p; });
    }
    MainTableExport exporter;
    int created = 0;
    QList<bool> busy;
    QList<int> percents;
};

// An export's progress: the fill's reports, then the file's, which start the bar again and rise
// to full once, then the bar cleared (the busy guard clears it a second time).
void verifyExportProgress(const QList<int>& percents, const QList<int>& fill)
{
    // Besides the fill there must be at least four reports: the file's 0 and 100, and the two
    // zeros at the end. A check that fails here leaves this function only. The calling test is
    // marked as failed but runs on.
    QVERIFY2(percents.size() >= fill.size() + 4, qPrintable(QString::number(percents.size())));
    QCOMPARE(percents.mid(0, fill.size()), fill);
    QCOMPARE(percents.mid(percents.size() - 2), (QList<int>{0, 0}));
    // Cuts out the file's own part. With a fill of 33, 67, 100 and reports of 33, 67, 100, 0, 50,
    // 100, 0, 0 it takes three from index 3, which gives 0, 50, 100.
    const QList<int> written = percents.mid(fill.size(), percents.size() - fill.size() - 2);
    QCOMPARE(written.first(), 0);
    QCOMPARE(written.last(), 100);
    // Strictly rising, so the same percent reported twice is a failure too.
    for (int i = 1; i < written.size(); ++i)
        QVERIFY2(written[i] > written[i - 1], qPrintable(QString::number(i)));
}

// Gives a test one row for each database engine, named after it, for QFETCH to pick up as
// "engine".
void addEngines()
{
    QTest::addColumn<QString>("engine");
    for (const QString& e : TestDatabase::engines())
        QTest::newRow(qPrintable(e)) << e;
}

} // namespace

// All tests share one temporary folder, and many write to "out" inside it. Each test therefore
// opens the path its own export returned and does not search the folder.
class ExportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Runs before every test and every data row. The tests compare the whole list of opened URLs,
    // so one left by an earlier export would make them fail.
    void init() { scripted().clear(); }

    void aFiveColumnGridFillsColumnsAToE()
    {
        // The dates come in as texts, as the grid shows them. The rows also hold an empty text, a
        // zero and a missing price, which the checks below tell apart.
        const auto model =
            gridModel({{qlonglong(12), u"05.01.2026"_s, u"Телевизор Рубин 714"_s, QString(), 1500.5},
                       {qlonglong(13), u"06.01.2026"_s, u"Магнитола Sony"_s, u"Петров С.Н."_s, 0.0},
                       {qlonglong(14), QString(), u"Видеомагнитофон"_s, QString(), QVariant()}},
                      5);
        const QStringList titles{u"№"_s, u"Дата приема"_s, u"Аппарат"_s, u"Мастер"_s, u"Цена"_s};
        const QList<int> widths{50, 80, 210, 110, 70};
        Exporting e(m_dir.filePath(u"out"_s));
        const QString shown = e.exporter.exportTable(
            *model, titles, widths,
            {ColumnType::Key, ColumnType::Date, ColumnType::Text, ColumnType::Text, ColumnType::Real}, 1);
        // The export returns the path of the saved file and opens that same file, exactly once.
        QCOMPARE(scripted().openedUrls, QList<QUrl>{QUrl::fromLocalFile(shown)});
        QCOMPARE(e.busy, (QList<bool>{true, false}));
        // Three rows give a third each, rounded: 33, 67, 100.
        verifyExportProgress(e.percents, {33, 67, 100});

        XlsxWorkbook book;
        book.open(shown);
        // Both title rows are merged over the width of the table, here five columns. The list is
        // compared in order, so no other merge may appear.
        QCOMPARE(book.sheet().mergedRanges(),
                 (QList<CellRange>{CellRange::parse(u"A1:E1"_s), CellRange::parse(u"A2:E2"_s)}));
        QCOMPARE(book.cellText(1, 1), u"список устройств в ремонте"_s);
        QVERIFY(book.cellFormat(1, 1).bold);
        QCOMPARE(book.cellFormat(1, 1).horizontal, u"center"_s);
        QCOMPARE(book.cellFormat(1, 1).fontName, u"Tahoma"_s);
        QCOMPARE(book.cellText(2, 1), u"генерировано программой Корвель 2"_s);
        QCOMPARE(book.cellFormat(2, 1).fontSize, 6.0);
        QCOMPARE(book.cellFormat(2, 1).horizontal, u"center"_s);
        QCOMPARE(book.cellFormat(2, 1).vertical, u"top"_s);
        // Rows 3 and 4 stay empty between the titles and the headings.
        QCOMPARE(book.cellText(3, 1), QString());
        QCOMPARE(book.cellText(4, 1), QString());

        for (int c = 1; c <= 5; ++c) {
            QCOMPARE(book.cellText(5, c), titles[c - 1]);
            const CellFormat header = book.cellFormat(5, c);
            QVERIFY(header.bold);
            QCOMPARE(header.horizontal, u"center"_s);
            QCOMPARE(header.fontRgb, u"FFFFFFFF"_s);
            QCOMPARE(header.fillRgb, u"FF808080"_s);
            QCOMPARE(header.fontName, u"Tahoma"_s);
            QCOMPARE(header.fontSize, 8.0);
            // 81.5 characters shared in the grid's proportions.
            const double expected = widths[c - 1] * 81.5 / 520;
            // The grid widths add up to 520, so the first column gets 50 * 81.5 / 520, about 7.84
            // characters, and the third about 32.9. The stored width is turned back into
            // characters before comparing.
            QVERIFY2(std::abs(XlsxSheet::charactersForWidth(book.sheet().columnWidth(c)) - expected) < 0.02,
                     qPrintable(QString::number(c)));
        }
        // The headings stop after the last column of the grid.
        QCOMPARE(book.cellText(5, 6), QString());

        // The key went in as a whole number and comes back as a double, the way numbers are read
        // from the sheet.
        QCOMPARE(book.cellValue(6, 1), QVariant(12.0));
        // The text from the grid became a real date because its column is of type Date, and it is
        // still shown in the same form.
        QCOMPARE(book.cellValue(6, 2), QVariant(QDate(2026, 1, 5)));
        QCOMPARE(book.cellText(6, 2), u"05.01.2026"_s);
        QCOMPARE(book.cellValue(6, 3), QVariant(u"Телевизор Рубин 714"_s));
        QVERIFY(!book.cellValue(6, 4).isValid()); // no master: empty
        QCOMPARE(book.cellValue(6, 5), QVariant(1500.5));
        QCOMPARE(book.cellValue(7, 4), QVariant(u"Петров С.Н."_s));
        // A price of zero is written as a number, while the missing price in row 8 leaves its cell
        // empty.
        QCOMPARE(book.cellValue(7, 5), QVariant(0.0));
        QVERIFY(!book.cellValue(8, 2).isValid());
        QVERIFY(!book.cellValue(8, 5).isValid());
        QVERIFY(!book.cellValue(9, 1).isValid());
        // Numbers and dates are set to the left like the texts, so one check covers all the types.
        for (int r = 6; r <= 8; ++r)
            for (int c = 1; c <= 5; ++c) {
                QCOMPARE(book.cellFormat(r, c).horizontal, u"left"_s);
                QCOMPARE(book.cellFormat(r, c).fontName, u"Tahoma"_s);
                QCOMPARE(book.cellFormat(r, c).fontSize, 8.0);
            }
        // Looked up as literal text in the sheet's XML, so the order of the attributes counts.
        QVERIFY(
            book.package().part(book.sheetPartName()).contains(R"(<selection activeCell="A1" sqref="A1"/>)"));
    }

    // With no rows the export ends before any effect: it asks for no spreadsheet, reports neither
    // busy nor progress, opens nothing and returns an empty path.
    void anEmptyTableExportsNothing()
    {
        const auto model = gridModel({}, 5);
        Exporting e(m_dir.filePath(u"out"_s));
        QCOMPARE(e.exporter.exportTable(*model, {u"№"_s}, {50}, {ColumnType::Key}, 1), QString());
        QCOMPARE(e.created, 0);
        QVERIFY(e.busy.isEmpty());
        QVERIFY(e.percents.isEmpty());
        QVERIFY(scripted().openedUrls.isEmpty());
    }

    void theTitleFollowsTheSelection_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("in repair") << 1 << u"список устройств в ремонте"_s;
        QTest::newRow("repaired") << 2 << u"список отремонтированных устройств"_s;
        QTest::newRow("warranty") << 3 << u"список устройств, находящихся на гарантии"_s;
        QTest::newRow("archive") << 4 << u"список устройств в архиве"_s;
        QTest::newRow("bin") << 5 << u"список устройств в корзине"_s;
    }
    void theTitleFollowsTheSelection()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        // One row is needed, since an empty table would give no file to read the title from.
        const auto model = gridModel({{qlonglong(1)}}, 1);
        Exporting e(m_dir.filePath(u"out"_s));
        XlsxWorkbook book;
        book.open(e.exporter.exportTable(*model, {u"№"_s}, {50}, {ColumnType::Key}, mode));
        QCOMPARE(book.cellText(1, 1), title);
    }

    void moreThanTwentyColumnsGoOnPastT()
    {
        QStringList titles;
        QVariantList row;
        // Z is column 26, so 28 columns reach AB and try the letters with two places.
        for (int c = 1; c <= 28; ++c) {
            titles << u"Поле %1"_s.arg(c);
            row << u"значение %1"_s.arg(c);
        }
        const auto model = gridModel({row}, 28);
        Exporting e(m_dir.filePath(u"out"_s));
        XlsxWorkbook book;
        // The list of types is left empty here, and the texts still arrive unchanged.
        book.open(e.exporter.exportTable(*model, titles, QList<int>(28, 40), {}, 2));
        for (int c = 1; c <= 28; ++c) {
            QCOMPARE(book.cellText(5, c), titles[c - 1]);
            QCOMPARE(book.cellText(6, c), u"значение %1"_s.arg(c));
        }
        // The merged title must grow with the table: column 28 is AB.
        QCOMPARE(book.sheet().mergedRanges().first(), CellRange::parse(u"A1:AB1"_s));
        QCOMPARE(book.cellFormat(5, 27).fillRgb, u"FF808080"_s); // AA5
    }

    void gridTextsAreTyped_data()
    {
        // Each row gives what the grid shows, the type of its column and the value expected for
        // the sheet. An invalid variant means that the cell stays empty.
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("written");
        // The types pass through the test data as int and are cast back in the test.
        const int date = int(ColumnType::Date);
        const int text = int(ColumnType::Text);
        const int number = int(ColumnType::Integer);
        QTest::newRow("short date") << QVariant(u"05.01.2026"_s) << date << QVariant(QDate(2026, 1, 5));
        QTest::newRow("iso date") << QVariant(u"2026-01-05"_s) << date << QVariant(QDate(2026, 1, 5));
        QTest::newRow("date value") << QVariant(QDate(2026, 1, 5)) << date << QVariant(QDate(2026, 1, 5));
        // A text in a date column that is no valid date is neither dropped nor shifted to a nearby
        // day, but goes to the sheet as typed.
        QTest::newRow("not a day") << QVariant(u"35.01.2026"_s) << date << QVariant(u"35.01.2026"_s);
        QTest::newRow("leap day") << QVariant(u"29.02.2024"_s) << date << QVariant(QDate(2024, 2, 29));
        // 2024 is a leap year and 2023 is not, so the same day and month give a date in one row
        // and a text in the other.
        QTest::newRow("no leap day") << QVariant(u"29.02.2023"_s) << date << QVariant(u"29.02.2023"_s);
        QTest::newRow("not a month") << QVariant(u"05.13.2026"_s) << date << QVariant(u"05.13.2026"_s);
        QTest::newRow("other separators") << QVariant(u"05/01/2026"_s) << date << QVariant(u"05/01/2026"_s);
        QTest::newRow("letter in the year") << QVariant(u"05.01.202a"_s) << date << QVariant(u"05.01.202a"_s);
        // QDate knows no year 0, so this cannot become a date although the digits fit the pattern.
        QTest::newRow("year 0") << QVariant(u"05.01.0000"_s) << date << QVariant(u"05.01.0000"_s);
        QTest::newRow("empty date") << QVariant(QString()) << date << QVariant();
        // A model or a serial number shaped like a date is still the text typed.
        QTest::newRow("model like a short date")
            << QVariant(u"05.01.2026"_s) << text << QVariant(u"05.01.2026"_s);
        QTest::newRow("serial like an iso date")
            << QVariant(u"2026-01-05"_s) << text << QVariant(u"2026-01-05"_s);
        QTest::newRow("phone") << QVariant(u"22-50-33"_s) << text << QVariant(u"22-50-33"_s);
        QTest::newRow("serial of digits") << QVariant(u"8012345"_s) << text << QVariant(u"8012345"_s);
        QTest::newRow("whole number") << QVariant(qlonglong(154)) << number << QVariant(qlonglong(154));
        QTest::newRow("empty text") << QVariant(QString()) << text << QVariant();
        QTest::newRow("null") << QVariant() << text << QVariant();
    }
    void gridTextsAreTyped()
    {
        QFETCH(QVariant, shown);
        QFETCH(int, type);
        QFETCH(QVariant, written);
        // The conversion is tried on a model with a single cell, without writing a file.
        const auto model = gridModel({{shown}}, 1);
        QCOMPARE(MainTableExport::cellValue(*model, 0, 0, ColumnType(type)), written);
    }

    // A model and a serial number shaped like dates, read from a register as the grid reads
    // them: text on screen and text in the sheet, while the intake date is a date in both.
    void dateShapedTextsStayTextInTheGridAndTheSheet_data() { addEngines(); }
    void dateShapedTextsStayTextInTheGridAndTheSheet()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // The grid takes its columns from the visible ones, and both fields must be among them to
        // be exported.
        t.db().exec(u"UPDATE Captions SET Visible = true WHERE FieldName IN ('Model', 'Number')"_s);
        t.db().append(u"MainTable"_s, OrderRow()
                                          .getDate(QDate(2026, 1, 5))
                                          .model(u"01.02.2003"_s)
                                          .number(u"2021-03-04"_s)
                                          .docNum(1)
                                          .values());
        MainTableModel model;
        const QList<GridColumn> columns = GridColumns::visible(t.db());
        model.setColumns(columns);
        model.refresh(t.db(), MainState{}, {}, QDate::currentDate());
        // Loads all the rows before they are counted and exported.
        model.fetchAll();
        QCOMPARE(model.rowCount(), 1);
        QStringList titles;
        QList<int> widths;
        QList<ColumnType> types;
        // The positions depend on the columns the database returns, so they are looked up by field
        // name. A field that is not found stays at -1 and is caught by the check after the loop.
        int modelColumn = -1, numberColumn = -1, dateColumn = -1;
        for (int i = 0; i < columns.size(); ++i) {
            titles << columns[i].caption;
            widths << columns[i].width;
            types << columns[i].type;
            if (columns[i].fieldName == u"Model")
                modelColumn = i;
            if (columns[i].fieldName == u"Number")
                numberColumn = i;
            if (columns[i].fieldName == u"GetDate")
                dateColumn = i;
        }
        QVERIFY(modelColumn >= 0 && numberColumn >= 0 && dateColumn >= 0);
        // Both roles must give the text, so that neither showing nor editing the cell turns it
        // into a date.
        for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
            QCOMPARE(model.data(model.index(0, modelColumn), role), QVariant(u"01.02.2003"_s));
            QCOMPARE(model.data(model.index(0, numberColumn), role), QVariant(u"2021-03-04"_s));
        }
        // The intake date, in contrast, must reach the model as a date and not as a text.
        QCOMPARE(model.data(model.index(0, dateColumn), Qt::EditRole), QVariant(QDate(2026, 1, 5)));

        Exporting e(m_dir.filePath(u"out"_s));
        const QString shown = e.exporter.exportTable(model, titles, widths, types, 1);
        QStringList files{shown};
        // As a spreadsheet program takes it: LibreOffice reads the file and saves its own.
        if (!LibreOffice::program().isEmpty()) {
            try {
                // The folder carries the engine's name because m_dir is shared by the runs for all
                // the engines.
                files << LibreOffice::resaveAsXlsx(shown, m_dir.filePath(u"resaved-"_s + engine));
            } catch (const QString& why) {
                QFAIL(qPrintable(why));
            }
        }
        // The same checks hold for our file and for the one LibreOffice saved, if there is one: a
        // text that LibreOffice took for a date would show up in the second.
        for (const QString& file : std::as_const(files)) {
            XlsxWorkbook book;
            book.open(file);
            // The model counts columns from 0 and the sheet from 1. Row 6 is the first row of
            // data.
            QCOMPARE(book.cellValue(6, modelColumn + 1), QVariant(u"01.02.2003"_s));
            QCOMPARE(book.cellValue(6, numberColumn + 1), QVariant(u"2021-03-04"_s));
            QCOMPARE(book.cellValue(6, dateColumn + 1), QVariant(QDate(2026, 1, 5)));
        }
    }

    void tenThousandRowsExportInSeconds()
    {
        QList<QVariantList> rows;
        // The values repeat with different periods, and every seventh row has no master, so the
        // sheet holds a mixture of repeated texts and empty cells.
        for (int r = 0; r < 10000; ++r)
            rows.append({qlonglong(r + 1), QDate(2020, 1, 1).addDays(r % 2000),
                         u"Телевизор Рубин %1"_s.arg(r % 300), u"Клиент %1"_s.arg(r % 3000),
                         r % 7 ? QVariant(u"Петров С.Н."_s) : QVariant(), 1500.0 + r % 100});
        const auto model = gridModel(rows, 6);
        Exporting e(m_dir.filePath(u"out"_s));
        // With no callback to run between the steps, the handling of window events stays out of
        // the measured time.
        e.exporter.setProcessEvents({});
        QElapsedTimer timer;
        timer.start();
        const QString shown = e.exporter.exportTable(
            *model, {u"№"_s, u"Дата"_s, u"Аппарат"_s, u"Клиент"_s, u"Мастер"_s, u"Цена"_s},
            {50, 80, 210, 170, 110, 70},
            {ColumnType::Key, ColumnType::Date, ColumnType::Text, ColumnType::Text, ColumnType::Text,
             ColumnType::Real},
            1);
        // Read before the workbook is opened again, so the time covers the export and not the
        // checks.
        const qint64 ms = timer.elapsed();
        qInfo("exporting 10000 rows x 6 columns, saved: %lld ms", ms);
        // A few seconds at most on a loaded machine; far less when it is idle.
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
        XlsxWorkbook book;
        book.open(shown);
        // Row 10000 of the data lies in row 10005 of the sheet. Its index is 9999, and 9999 % 300
        // is 99, hence the name checked next.
        QCOMPARE(book.cellValue(10005, 1), QVariant(10000.0));
        QCOMPARE(book.cellText(10005, 3), u"Телевизор Рубин 99"_s);
        QCOMPARE(book.sheet().usedRange()->lastRow, 10005);
    }

    void progressIsReportedOncePerPercent()
    {
        QList<QVariantList> rows;
        // A thousand rows make ten to a percent, so reporting after each row would repeat every
        // number.
        for (int r = 0; r < 1000; ++r)
            rows.append(QVariantList{qlonglong(r)});
        const auto model = gridModel(rows, 1);
        Exporting e(m_dir.filePath(u"out"_s));
        int breaths = 0;
        e.exporter.setProcessEvents([&breaths] { ++breaths; });
        e.exporter.exportTable(*model, {u"№"_s}, {50}, {ColumnType::Key}, 1);
        // The reports start at 1: the first row of 1000 is 0.1 percent, which rounds to 0 and is
        // not reported.
        QList<int> expected;
        for (int p = 1; p <= 100; ++p)
            expected << p;
        verifyExportProgress(e.percents, expected);
        // The window breathes at each step of the fill and of the file.
        QCOMPARE(breaths, e.percents.size() - 2);

        TestDatabase t;
        // With 250 types a percent is two and a half rows, so the steps do not fall on whole rows
        // and each percent must still come once.
        for (int i = 0; i < 250; ++i)
            t->append(u"Types"_s, {u"Тип %1"_s.arg(i)});
        OoxmlSpreadsheet sheet(m_dir.filePath(u"out"_s));
        QList<int> percents;
        ReferenceListExport::exportTypes(sheet, t.db(),
                                         [&percents](int p, const QString&) { percents << p; });
        // A reference list reports its fill and then a single 0. There is no second run for the
        // file as in a table export.
        QCOMPARE(percents, expected + QList<int>({0}));
    }

    // Qt Test finds the data function by its name, so it need not stand next to
    // firmsListAsTheTreeShowsIt, which comes after the next test.
    void firmsListAsTheTreeShowsIt_data() { addEngines(); }
    void aLongListReportsWhileItsFileIsWritten()
    {
        QList<QVariantList> rows;
        for (int r = 0; r < 20000; ++r)
            rows.append({qlonglong(r + 1), u"Клиент %1"_s.arg(r)});
        const auto model = gridModel(rows, 2);
        // A folder of its own, because a part file in the shared "out" folder would mislead the
        // search below.
        const QDir out(m_dir.filePath(u"long"_s));
        Exporting e(out.path());
        // Tells whether a part file exists at this moment. Hidden files and subfolders are
        // searched as well, since the file is not written directly in the output folder.
        const auto beingWritten = [&out] {
            return QDirIterator(out.path(), {u"*.part*"_s}, QDir::Files | QDir::Hidden,
                                QDirIterator::Subdirectories)
                .hasNext();
        };
        // Once the fill is full, each report tells whether the file is being written (in a
        // staging folder, by libzip under a name of its own beside the one it is given).
        QList<bool> writing;
        // Replaces the recorder set by Exporting, so it has to go on filling e.percents for
        // verifyExportProgress.
        e.exporter.setProgress([&](int p, const QString&) {
            // The current report is not yet in e.percents, so p == 100 is what catches the last
            // report of the fill. From then on the list contains 100 and each later report is
            // included.
            if (e.percents.contains(100) || p == 100)
                writing << beingWritten();
            e.percents << p;
        });
        int breathsWhileWriting = 0;
        e.exporter.setProcessEvents([&] {
            if (beingWritten())
                ++breathsWhileWriting;
        });
        const QString shown = e.exporter.exportTable(*model, {u"№"_s, u"Клиент"_s}, {50, 170},
                                                     {ColumnType::Key, ColumnType::Text}, 1);
        QList<int> fill;
        for (int p = 1; p <= 100; ++p)
            fill << p;
        verifyExportProgress(e.percents, fill);
        // At least ten reports must come while the part file exists. Reports made all at once
        // before or after the writing would leave the window without news during the slow part.
        QVERIFY2(writing.count(true) >= 10, qPrintable(QString::number(writing.count(true))));
        QVERIFY(breathsWhileWriting >= 10);
        // When the export returns, the part file must be gone and the finished workbook in place.
        QVERIFY(!beingWritten());
        XlsxWorkbook book;
        book.open(shown);
        QCOMPARE(book.cellText(20005, 2), u"Клиент 19999"_s);
        QCOMPARE(book.sheet().usedRange()->lastRow, 20005);
    }

    void firmsListAsTheTreeShowsIt()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // append returns the id of the new category, which the firms below refer to in their first
        // value.
        const qint64 home = t->append(u"Categories"_s, {u"Отечественные"_s});
        const qint64 import = t->append(u"Categories"_s, {u"Импорт"_s});
        // A category without firms, to bring out the "пусто" line under it. Categories and firms
        // are added out of alphabetical order so that the sorting shows.
        t->append(u"Categories"_s, {u"Прочие"_s});
        t->append(u"Firms"_s, {home, u"Рубин"_s});
        t->append(u"Firms"_s, {import, u"Sony"_s});
        t->append(u"Firms"_s, {home, u"Горизонт"_s});
        t->append(u"Firms"_s, {import, u"Akai"_s});
        t->append(u"Firms"_s, {import, u"Panasonic"_s});

        OoxmlSpreadsheet sheet(m_dir.filePath(u"out"_s));
        QList<int> percents;
        const QString shown = ReferenceListExport::exportFirms(
            sheet, t.db(), [&percents](int p, const QString&) { percents << p; });
        QCOMPARE(scripted().openedUrls, QList<QUrl>{QUrl::fromLocalFile(shown)});
        XlsxWorkbook book;
        book.open(shown);
        // Categories stand in column 1 and their firms in column 2, both sorted by name. The list
        // begins in row 3, and the closing line comes three rows after its last line: 11 + 3 = 14.
        const QList<std::tuple<int, int, QString>> expected = {
            {1, 1, u"Список фирм-производителей оборудования"_s},
            {3, 1, u"Импорт"_s},
            {4, 2, u"Akai"_s},
            {5, 2, u"Panasonic"_s},
            {6, 2, u"Sony"_s},
            {7, 1, u"Отечественные"_s},
            {8, 2, u"Горизонт"_s},
            {9, 2, u"Рубин"_s},
            {10, 1, u"Прочие"_s},
            {11, 2, u"пусто"_s},
            {14, 1, u"Список сгенерирован программой Корвель"_s},
        };
        for (const auto& [r, c, text] : expected)
            QCOMPARE(book.cellText(r, c), text);
        // The category is not repeated beside its firms.
        QCOMPARE(book.cellText(4, 1), QString());
        QCOMPARE(book.sheet().usedRange()->lastRow, 14);
        // Nine lines are counted: three categories, five firms and the "пусто" line. The fifth is
        // 5/9, or 55.6 percent, rounded to 56. The final 0 clears the bar.
        QCOMPARE(percents, (QList<int>{11, 22, 33, 44, 56, 67, 78, 89, 100, 0}));
    }

    void typesListAsTheGridShowsIt_data() { addEngines(); }
    void typesListAsTheGridShowsIt()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Added out of order, since the list has to come out sorted by name.
        t->append(u"Types"_s, {u"Телевизор"_s});
        t->append(u"Types"_s, {u"Магнитола"_s});
        t->append(u"Types"_s, {u"Видеомагнитофон"_s});
        OoxmlSpreadsheet sheet(m_dir.filePath(u"out"_s));
        QList<int> percents;
        XlsxWorkbook book;
        book.open(ReferenceListExport::exportTypes(sheet, t.db(),
                                                   [&percents](int p, const QString&) { percents << p; }));
        QCOMPARE(book.cellText(1, 1), u"Список типов устройств"_s);
        QCOMPARE(book.cellText(3, 1), u"Видеомагнитофон"_s);
        QCOMPARE(book.cellText(4, 1), u"Магнитола"_s);
        QCOMPARE(book.cellText(5, 1), u"Телевизор"_s);
        // The last type is in row 5, and the closing line follows three rows below it, as in the
        // list of firms.
        QCOMPARE(book.cellText(8, 1), u"Список сгенерирован программой Корвель"_s);
        QCOMPARE(percents, (QList<int>{33, 67, 100, 0}));
    }

    void emptyReferenceBooksGiveTheTitlesOnly()
    {
        TestDatabase t;
        OoxmlSpreadsheet firms(m_dir.filePath(u"out"_s));
        XlsxWorkbook book;
        // No progress function is given here, and the export must manage without one.
        book.open(ReferenceListExport::exportFirms(firms, t.db(), {}));
        QCOMPARE(book.cellText(1, 1), u"Список фирм-производителей оборудования"_s);
        // With nothing to list, the closing line moves up to row 5, where it would stand if the
        // list had ended in row 2.
        QCOMPARE(book.cellText(5, 1), u"Список сгенерирован программой Корвель"_s);
        QCOMPARE(book.sheet().usedRange()->address(), u"A1:A5"_s);
    }

    void anExportOpensInLibreOffice()
    {
        // Where LibreOffice is not installed the test counts as skipped and not as failed.
        if (LibreOffice::program().isEmpty())
            QSKIP("libreoffice is not on PATH");
        const auto model = gridModel({{qlonglong(12), u"05.01.2026"_s, u"Телевизор"_s, 1500.5}}, 4);
        Exporting e(m_dir.filePath(u"out"_s));
        const QString shown = e.exporter.exportTable(
            *model, {u"№"_s, u"Дата"_s, u"Аппарат"_s, u"Цена"_s}, {50, 80, 210, 70},
            {ColumnType::Key, ColumnType::Date, ColumnType::Text, ColumnType::Real}, 1);
        // It is enough that the conversion does not throw. The contents of the PDF are not looked
        // at.
        try {
            LibreOffice::convertToPdf(shown, m_dir.filePath(u"pdf"_s));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }
};

KORVEL_TEST_MAIN(ExportTest)
#include "ExportTest.moc"
