/*
 * Checks how MacroExpander replaces a bracketed token that fills a cell with an order's data. A
 * typical test builds an OrderFixture, binds a sheet and an expander to one of its orders through
 * Run, writes the token into a cell, passes the upper-cased text to expand and reads the cell
 * back. The full order supplies values and the bare one shows what missing data turns into. The
 * picture tests also save the workbook and open it again, and the last test swaps the fixture for
 * lambdas that record what they are asked.
 */
#include "documents/MacroExpander.h"
#include "data/Database.h"
#include "documents/OoxmlSpreadsheet.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::OrderFixture;
using korvel::test::TestDatabase;

// The temporary folder belongs to the test object and is shared by its test functions, so
// workbooks saved by different tests have names of their own.
class MacroExpanderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Ties a sheet and an expander to one order. sheet is declared before macros because members
    // are built in that order and macros is given the sheet. The functions from f.attributes point
    // back into the fixture, so f has to outlive the Run.
    struct Run
    {
        Run(OrderFixture& f, qint64 order, const QString& output)
            : sheet(output), macros(sheet, f.attributes(order), f.parts(order), f.currencySuffix())
        {
            sheet.addWorkbook();
            // Today is pinned to 8 March 2026, which the expected "08.03.2026", "8" and "март"
            // rest on. The intake date comes from the order instead.
            macros.setToday([] { return QDate(2026, 3, 8); });
            macros.setIntakeDate(f.intakeDate(order));
        }
        OoxmlSpreadsheet sheet;
        MacroExpander macros;
    };

private slots:
    // Each row gives a cell's text and what it must hold afterwards. An expected text equal to the
    // cell's own means that the expander must leave the cell alone.
    void everyToken_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("bareOrder");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        // The sums follow from the fixture's full order: parts 45 + 350 + 20,5 = 415,5, and with
        // the work 1200 + 415,5 = 1615,5. The amounts in words are compared to the character,
        // double blanks and the blank at the end included. A token with a word or a blank beside
        // it in the cell does not count as a token.
        const QList<std::tuple<const char*, bool, QString, QString>> cases = {
            {"today", false, u"[Date]"_s, u"08.03.2026"_s},
            {"today's day", false, u"[DateDay]"_s, u"8"_s},
            {"today's month", false, u"[DateMonth]"_s, u"март"_s},
            {"today's year", false, u"[DateYear]"_s, u"2026"_s},
            {"intake", false, u"[GetDate]"_s, u"03.02.2026"_s},
            {"intake day", false, u"[GetDateDay]"_s, u"3"_s},
            {"intake month", false, u"[GetDateMonth]"_s, u"февраль"_s},
            {"intake year", false, u"[GetDateYear]"_s, u"2026"_s},
            {"intake month in december", true, u"[GetDateMonth]"_s, u"декабрь"_s},
            {"master", false, u"[MasterName]"_s, u"Петров С.Н."_s},
            {"master in full", false, u"[MasterFullName]"_s, u"Петров Сергей Николаевич"_s},
            {"master's phone", false, u"[MasterPhone]"_s, u"22-50-33"_s},
            {"no master", true, u"[MasterName]"_s, QString()},
            {"receipt", false, u"[DocNum]"_s, u"154"_s},
            {"device", false, u"[HardwareFullName]"_s, u"Телевизор Рубин 714"_s},
            {"type", false, u"[HardwareType]"_s, u"Телевизор"_s},
            {"firm", false, u"[HardwareFirm]"_s, u"Рубин"_s},
            {"model", false, u"[HardwareModel]"_s, u"714"_s},
            {"serial", false, u"[HardwareNumber]"_s, u"SN123"_s},
            {"completeness", false, u"[HardwareComplection]"_s, u"пульт, кабель"_s},
            {"fault", false, u"[HardwarePreDiagnose]"_s, u"нет изображения"_s},
            {"fault again", false, u"[RepairPreDiagnose]"_s, u"нет изображения"_s},
            {"notes", false, u"[Memo]"_s, u"срочно"_s},
            {"guarantee", false, u"[GuarantyOn]"_s, u"6 мес."_s}, // 12.02 to 12.08
            {"guarantee end", false, u"[GuarantyUntil]"_s, u"12.08.2026"_s},
            {"parts total", false, u"[DetailsSumPrice]"_s, u"415,5 руб."_s},
            {"parts in words", false, u"[CapitalDetailsSumPrice]"_s, u"Четыреста пятнадцать  руб.50 коп. "_s},
            {"no parts in words", true, u"[CapitalDetailsSumPrice]"_s, u"Ноль  руб.00 коп. "_s},
            {"work", false, u"[RepairPrice]"_s, u"1200 руб."_s},
            {"no work", true, u"[RepairPrice]"_s, u"0 руб."_s},
            {"everything", false, u"[FullPrice]"_s, u"1615,5 руб."_s},
            {"work in words", false, u"[CapitalRepairPrice]"_s, u"Тысяча двести  руб.00 коп. "_s},
            {"no work in words", true, u"[CapitalRepairPrice]"_s, u"Ноль  руб.00 коп. "_s},
            {"work done", false, u"[HardwareDiagnose]"_s, u"замена строчного трансформатора"_s},
            {"no work done", true, u"[HardwareDiagnose]"_s, QString()},
            {"client", false, u"[ClientName]"_s, u"Сидорова Анна Павловна"_s},
            {"unknown client", true, u"[ClientName]"_s, u"не определен"_s},
            {"address", false, u"[ClientAddress]"_s, u"ул. Садовая 5-12"_s},
            {"home phone", false, u"[ClientHomePhone]"_s, u"44-10-20"_s},
            {"work phone", false, u"[ClientWorkPhone]"_s, u"55-30-40"_s},
            {"workshop", false, u"[OrgName]"_s, u"Мастерская \"Корвель\""_s},
            {"workshop address", false, u"[OrgAddress]"_s, u"г. Самара, ул. Ленина 10"_s},
            {"workshop phone", false, u"[OrgPhone]"_s, u"33-44-55"_s},
            {"workshop fax", false, u"[OrgFax]"_s, u"33-44-56"_s},
            {"workshop mail", false, u"[OrgMail]"_s, u"korvel@example.ru"_s},
            {"director", false, u"[OrgDirector]"_s, u"Кузнецов В.А."_s},
            {"accountant", false, u"[OrgBuh]"_s, u"Орлова Е.Б."_s},
            {"typed in lower case", false, u"[docnum]"_s, u"154"_s},
            {"typed in mixed case", false, u"[clientNAME]"_s, u"Сидорова Анна Павловна"_s},
            {"with a word before", false, u"Квитанция [DocNum]"_s, u"Квитанция [DocNum]"_s},
            {"after a blank", false, u" [DocNum]"_s, u" [DocNum]"_s},
            {"before a blank", false, u"[DocNum] "_s, u"[DocNum] "_s},
            {"no such token", false, u"[Price]"_s, u"[Price]"_s},
            {"plain text", false, u"Подпись мастера"_s, u"Подпись мастера"_s},
        };
        // The cases are written once and repeated for each engine, whose name goes into the row's
        // title so that a failure tells which database it came from.
        for (const QString& engine : TestDatabase::engines())
            for (const auto& [name, bare, cell, expected] : cases)
                QTest::addRow("%s: %s", qPrintable(engine), name) << engine << bare << cell << expected;
    }
    void everyToken()
    {
        QFETCH(QString, engine);
        QFETCH(bool, bareOrder);
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        OrderFixture f(engine);
        Run run(f, bareOrder ? f.bare : f.full, m_dir.filePath(u"out"_s));
        run.sheet.setCellText(4, 3, cell);
        // The cell keeps the case it was typed in while expand gets the text in capitals; that is
        // how "[docnum]" finds its token. A new caller has to upper-case the text too.
        const bool matched = run.macros.expand(4, 3, cell.toUpper());
        QCOMPARE(run.sheet.cellText(4, 3), expected);
        // The return value tells a match, not whether there was something to write: "[MasterName]"
        // without a master empties the cell and still returns true, while "[Price]" stays as it is
        // and returns false.
        QCOMPARE(matched, expected != cell);
    }

    // The receipt number as a barcode a scanner reads from the saved workbook's picture; an
    // order without a number gets none. Either way the token is gone.
    void theReceiptNumbersBarcodeTakesTheTokensPlace_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("bareOrder");
        // The second column picks the order: false takes the full one with receipt number 154,
        // true the bare one, whose number is never set.
        for (const QString& e : TestDatabase::engines()) {
            QTest::addRow("%s: numbered", qPrintable(e)) << e << false;
            QTest::addRow("%s: no number", qPrintable(e)) << e << true;
        }
    }
    void theReceiptNumbersBarcodeTakesTheTokensPlace()
    {
        // scripts/install-deps.sh --test installs it: a missing reader is a fault of the set-up.
        if (BarcodeReader::zbarimg().isEmpty())
            QFAIL("zbarimg is not on PATH");
        QFETCH(QString, engine);
        QFETCH(bool, bareOrder);
        OrderFixture f(engine);
        Run run(f, bareOrder ? f.bare : f.full, m_dir.filePath(u"out"_s));
        run.sheet.setCellText(5, 2, u"[DocNumBarcode]"_s);
        QVERIFY(run.macros.expand(5, 2, u"[docnumbarcode]"_s.toUpper()));
        // Checked for both orders, before the numbered and the unnumbered case part ways.
        QCOMPARE(run.sheet.cellText(5, 2), QString());
        const QString saved = m_dir.filePath(u"barcode.xlsx"_s);
        run.sheet.saveAs(saved);

        // The picture is taken from the file opened anew, so the test covers what was saved and
        // not just what the sheet held in memory.
        XlsxWorkbook back;
        back.open(saved);
        const QList<SheetPicture> pictures = back.pictures();
        if (bareOrder) {
            QVERIFY(pictures.isEmpty());
            return;
        }
        QCOMPARE(pictures.size(), 1);
        const SheetPicture& barcode = pictures.first();
        // The picture has to be anchored at the token's own cell, row 5 and column 2.
        QCOMPARE(barcode.row, 5);
        QCOMPARE(barcode.column, 2);
        // readBytes reports trouble by throwing a QString; caught here, its text becomes the
        // test's failure message.
        try {
            QCOMPARE(BarcodeReader::readBytes(barcode.image, m_dir.path()), QStringList{u"154"_s});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // Printed as scanners need it: the narrowest bar at least 0.25 mm, about 12 mm high,
        // and ten narrow bars of white on each side.
        const QImage image = QImage::fromData(barcode.image).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!image.isNull());
        // Picture sizes are in points, 72 to the inch of 25.4 mm. A picture 72 points wide with
        // 144 pixels across would give 25.4 / 144, about 0.18 mm per pixel.
        const double mmPerPixel = barcode.width / image.width() * 25.4 / 72;
        // The bars run from top to bottom, so one line of pixels through the middle is enough to
        // measure them.
        const uchar* line = image.constScanLine(image.height() / 2);
        // Starts at the full width, which no run of dark pixels can exceed, so the first bar found
        // replaces it.
        int narrowest = image.width();
        int length = 0;
        int firstBar = -1;
        int lastBar = -1;
        // Goes one step past the last pixel, where dark is false, so that a bar touching the right
        // edge is closed and measured too. The bounds check stands before line[x] and keeps that
        // step from reading beyond the line.
        for (int x = 0; x <= image.width(); ++x) {
            const bool dark = x < image.width() && line[x] < 128;
            if (dark) {
                if (firstBar < 0)
                    firstBar = x;
                lastBar = x;
                ++length;
            } else if (length > 0) {
                // A light pixel ends a bar: with pixels 20 to 22 dark, length is 3 when x reaches
                // 23. Resetting length keeps the following light pixels from counting as bars of
                // no width.
                narrowest = std::min(narrowest, length);
                length = 0;
            }
        }
        // Prints the measured width in millimetres when the bar is too thin.
        QVERIFY2(narrowest * mmPerPixel >= 0.25, qPrintable(QString::number(narrowest * mmPerPixel)));
        // 12 mm are about 34 points; half a millimetre either way is accepted.
        QVERIFY(std::abs(barcode.height * 25.4 / 72 - 12) < 0.5);
        // firstBar equals the number of light pixels to its left. With no bar found it is still -1
        // and the check fails.
        QVERIFY(firstBar >= 10 * narrowest);
        // The light pixels right of the last bar: in an image 200 wide with lastBar at 179 there
        // are 20, just enough for a narrowest bar of 2.
        QVERIFY(image.width() - 1 - lastBar >= 10 * narrowest);
    }

    // The key is given out by the database when the order is appended, so the expected text is
    // made from the fixture's id and not written as a fixed number.
    void theOrderNumberIsTheOrdersKey()
    {
        OrderFixture f(u"sqlite"_s);
        Run run(f, f.bare, m_dir.filePath(u"out"_s));
        run.sheet.setCellText(1, 1, u"[HardwareId]"_s);
        QVERIFY(run.macros.expand(1, 1, u"[HARDWAREID]"_s));
        QCOMPARE(run.sheet.cellText(1, 1), QString::number(f.bare));
    }

    void listTokensWriteOnePartPerRowInNameOrder_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    void listTokensWriteOnePartPerRowInNameOrder()
    {
        QFETCH(QString, engine);
        OrderFixture f(engine);
        Run run(f, f.full, m_dir.filePath(u"out"_s));
        // The fixture adds its parts as Транзистор, Блок питания, Кабель, so names coming out in
        // the order expected below must have been sorted.
        run.sheet.setCellText(10, 2, u"[DropDownDetailList]"_s);
        run.sheet.setCellText(10, 3, u"[dropdowndetailprice]"_s);
        // Three parts fill rows 10 to 12. Text in row 12 lies in the list's way and is replaced,
        // while row 13 is the first one the list must not touch.
        run.sheet.setCellText(12, 2, u"будет перезаписано"_s);
        run.sheet.setCellText(13, 2, u"останется"_s);
        // The two columns are expanded by separate calls, so they line up only if both put the
        // parts in the same order: 350 has to stand beside Блок питания although it was added
        // second.
        QVERIFY(run.macros.expand(10, 2, u"[DROPDOWNDETAILLIST]"_s));
        QVERIFY(run.macros.expand(10, 3, u"[DROPDOWNDETAILPRICE]"_s));
        const QStringList names{u"Блок питания"_s, u"Кабель"_s, u"Транзистор"_s};
        const QStringList prices{u"350"_s, u"20,5"_s, u"45"_s};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(run.sheet.cellText(10 + k, 2), names[k]);
            QCOMPARE(run.sheet.cellText(10 + k, 3), prices[k]);
        }
        QCOMPARE(run.sheet.cellText(13, 2), u"останется"_s);
        // The price column must stop after three rows as well.
        QCOMPARE(run.sheet.cellText(13, 3), QString());
    }

    // A list longer than its template's row goes on in that row's formats and span, over
    // rows the print area grows to cover; a cell below with a format of its own keeps it, and
    // a row with text beside the list is not merged over.
    void aListGoesOnInTheFormatOfItsFirstRow()
    {
        // Three parts start in row 10, so rows 11 and 12 are the continuation. Each is given a
        // different obstacle before the tokens are expanded: text beside the list in row 11, a
        // format of its own in row 12.
        OrderFixture f(u"sqlite"_s);
        Run run(f, f.full, m_dir.filePath(u"out"_s));
        XlsxWorkbook& book = run.sheet.workbook();
        run.sheet.selectRange(u"B10:D10"_s);
        run.sheet.mergeSelection();
        // The first row's look to be carried on: B10:D10 merged with wrapped text for the names,
        // E10 aligned right for the prices.
        book.applyStyle(CellRange::parse(u"B10:D10"_s), {StyleChange::WrapText, true});
        book.applyStyle(CellRange::cell(10, 5), {StyleChange::Horizontal, u"right"_s});
        run.sheet.setCellText(10, 2, u"[DropDownDetailList]"_s);
        run.sheet.setCellText(10, 5, u"[DropDownDetailPrice]"_s);
        // C11 lies inside the span B11:D11 that the list would otherwise merge, and merging would
        // hide this text.
        run.sheet.setCellText(11, 3, u"рядом"_s);
        // E12 is bold before the prices arrive, so it must not take over the right alignment of
        // E10.
        book.applyStyle(CellRange::cell(12, 5), {StyleChange::Bold, true});
        // Ends at the token's row, so the two further rows must stretch it from A1:E10 to A1:E12.
        book.setPrintArea(CellRange::parse(u"A1:E10"_s));
        QVERIFY(run.macros.expand(10, 2, u"[DROPDOWNDETAILLIST]"_s));
        QVERIFY(run.macros.expand(10, 5, u"[DROPDOWNDETAILPRICE]"_s));

        QCOMPARE(book.printArea()->address(), u"A1:E12"_s);
        const QList<CellRange> merged = book.sheet().mergedRanges();
        QVERIFY(merged.contains(CellRange::parse(u"B10:D10"_s)));
        // Row 11 stays unmerged because of C11, and that must not stop row 12 from being merged
        // again.
        QVERIFY(!merged.contains(CellRange::parse(u"B11:D11"_s)));
        QVERIFY(merged.contains(CellRange::parse(u"B12:D12"_s)));
        QCOMPARE(run.sheet.cellText(11, 3), u"рядом"_s);
        for (int r = 10; r <= 12; ++r) {
            QCOMPARE(run.sheet.cellText(r, 2).isEmpty(), false);
            // Columns B and C are both looked at, since row 11 has to take the wrapped format even
            // though it was not merged.
            QVERIFY(book.cellFormat(r, 2).wrapText);
            QVERIFY(book.cellFormat(r, 3).wrapText);
        }
        QCOMPARE(book.cellFormat(11, 5).horizontal, u"right"_s);
        QVERIFY(book.cellFormat(12, 5).bold);
        // An empty alignment shows that the cell's own format was kept whole and not mixed with
        // that of E10. Only the format is spared: the third price is still written there.
        QCOMPARE(book.cellFormat(12, 5).horizontal, QString());
        QCOMPARE(run.sheet.cellText(12, 5), u"45"_s);
    }

    // The bare order has no parts. Both tokens still count as matched and are cleared, and the row
    // below must stay as it was because there is nothing to list.
    void listTokensLeaveTheirCellsEmptyWithoutParts()
    {
        OrderFixture f(u"sqlite"_s);
        Run run(f, f.bare, m_dir.filePath(u"out"_s));
        run.sheet.setCellText(10, 2, u"[DropDownDetailList]"_s);
        run.sheet.setCellText(10, 3, u"[DropDownDetailPrice]"_s);
        run.sheet.setCellText(11, 2, u"под списком"_s);
        QVERIFY(run.macros.expand(10, 2, u"[DROPDOWNDETAILLIST]"_s));
        QVERIFY(run.macros.expand(10, 3, u"[DROPDOWNDETAILPRICE]"_s));
        QCOMPARE(run.sheet.cellText(10, 2), QString());
        QCOMPARE(run.sheet.cellText(10, 3), QString());
        QCOMPARE(run.sheet.cellText(11, 2), u"под списком"_s);
    }

    // The expected texts are the same for each locale: the month stays the Russian "декабрь" even
    // where the default locale is English or German.
    void intakeDateTokensTakeTheStoredDateInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("uk_UA") << QLocale(QLocale::Ukrainian, QLocale::Ukraine);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("kk_KZ") << QLocale(QLocale::Kazakh, QLocale::Kazakhstan);
    }
    void intakeDateTokensTakeTheStoredDateInEveryLocale()
    {
        QFETCH(QLocale, locale);
        OrderFixture f(u"sqlite"_s);
        // Made before the default is changed, because it keeps the locale found at that moment. It
        // also runs when a failed QCOMPARE returns early, so the next test does not inherit a
        // foreign locale.
        const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
        QLocale::setDefault(locale);
        // Built after the switch, so the order is also read from the database under the locale
        // being tested.
        Run run(f, f.bare, m_dir.filePath(u"out"_s)); // taken in on 30.12.2025
        const QList<QPair<QString, QString>> cells{{u"[GetDateDay]"_s, u"30"_s},
                                                   {u"[GetDateMonth]"_s, u"декабрь"_s},
                                                   {u"[GetDateYear]"_s, u"2025"_s}};
        for (const auto& [token, expected] : cells) {
            // The same cell serves the three tokens in turn; each writes over the result of the
            // one before.
            run.sheet.setCellText(1, 1, token);
            QVERIFY(run.macros.expand(1, 1, token.toUpper()));
            QCOMPARE(run.sheet.cellText(1, 1), expected);
        }
    }

    void sumsAndWordsAreExactToTheKopeck_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString& e : TestDatabase::engines())
            QTest::newRow(qPrintable(e)) << e;
    }
    // Uses amounts that binary fractions cannot hold exactly. As doubles 10.1 + 20.2 gives
    // 30.299999999999997, which would lose a kopeck if cut to 29; the texts must say 30,3 and "30
    // коп.".
    void sumsAndWordsAreExactToTheKopeck()
    {
        QFETCH(QString, engine);
        OrderFixture f(engine);
        Database& db = f.t.db();
        const qint64 order = f.bare;
        // The bare order starts without work or parts, so these rows alone make up its sums: 10,1
        // + 20,2 = 30,3 for parts and 130,4 with the work. They are added before Run reads the
        // order.
        db.append(u"Repaired"_s, {order, QDate(2026, 1, 10), 100.1, u"ремонт"_s});
        db.append(u"Details"_s, {order, u"Резистор"_s, 10.1});
        db.append(u"Details"_s, {order, u"Диод"_s, 20.2});
        Run run(f, order, m_dir.filePath(u"out"_s));
        const QList<QPair<QString, QString>> cells{
            {u"[DetailsSumPrice]"_s, u"30,3 руб."_s},
            {u"[CapitalDetailsSumPrice]"_s, u"Тридцать  руб.30 коп. "_s},
            {u"[RepairPrice]"_s, u"100,1 руб."_s},
            {u"[CapitalRepairPrice]"_s, u"Сто  руб.10 коп. "_s},
            {u"[FullPrice]"_s, u"130,4 руб."_s},
        };
        for (const auto& [token, expected] : cells) {
            run.sheet.setCellText(1, 1, token);
            QVERIFY(run.macros.expand(1, 1, token.toUpper()));
            QCOMPARE(run.sheet.cellText(1, 1), expected);
        }
        run.sheet.setCellText(3, 2, u"[DropDownDetailPrice]"_s);
        QVERIFY(run.macros.expand(3, 2, u"[DROPDOWNDETAILPRICE]"_s));
        QCOMPARE(run.sheet.cellText(3, 2), u"20,2"_s); // "Диод" comes first by name
        QCOMPARE(run.sheet.cellText(4, 2), u"10,1"_s);
    }

    // "[DocNumQrCode]": the receipt number as a QR code of half-millimetre modules with its
    // quiet zone, in the token's place.
    void theReceiptNumbersQrCodeTakesTheTokensPlace()
    {
        // The full order is used because its receipt number, 154, is what the reader must find in
        // the code.
        OrderFixture f(u"sqlite"_s);
        Run run(f, f.full, m_dir.filePath(u"out"_s));
        run.sheet.setCellText(2, 3, u"[DocNumQrCode]"_s);
        QVERIFY(run.macros.expand(2, 3, u"[DOCNUMQRCODE]"_s));
        QCOMPARE(run.sheet.cellText(2, 3), QString());
        const QString saved = m_dir.filePath(u"qr.xlsx"_s);
        run.sheet.saveAs(saved);
        XlsxWorkbook back;
        back.open(saved);
        const QList<SheetPicture> pictures = back.pictures();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0].row, 2);
        // Anchored where the token stood, as with the barcode.
        QCOMPARE(pictures[0].column, 3);
        // Version 1: 21 modules and four on each side, square.
        QVERIFY(std::abs(pictures[0].width - 29 * 0.5 / 25.4 * 72) < 0.5);
        QVERIFY(std::abs(pictures[0].height - pictures[0].width) < 0.01);
        try {
            QCOMPARE(BarcodeReader::readBytes(pictures[0].image, m_dir.path()), QStringList{u"154"_s});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

    // Guards against working out values that the cell does not ask for. The expander gets
    // functions that note their calls in place of an order's data.
    void onlyTheMatchedTokenIsComputed()
    {
        OoxmlSpreadsheet sheet(m_dir.filePath(u"out"_s));
        sheet.addWorkbook();
        // Both counters are captured by reference, so they are declared before the expander that
        // holds the lambdas.
        QList<int> asked;
        int partReads = 0;
        MacroExpander macros(
            sheet,
            [&asked](int code) {
                asked << code;
                // The amount comes as text with its suffix, and "350 руб." must end up in words.
                // Any other code would give "x", which is no amount.
                return code == 22 ? u"350 руб."_s : u"x"_s;
            },
            [&partReads] {
                ++partReads;
                return QList<MacroExpander::Part>();
            },
            u" руб."_s);
        // Nothing was written to the cell first: expand goes by the text it is passed and uses the
        // position for the result.
        macros.expand(1, 1, u"[CAPITALREPAIRPRICE]"_s);
        QCOMPARE(asked, QList<int>{22});
        QCOMPARE(sheet.cellText(1, 1), u"Триста пятьдесят  руб.00 коп. "_s);
        // A text that is no token must not ask for an attribute, so asked still holds the one call
        // from before.
        macros.expand(1, 2, u"НИЧЕГО"_s);
        QCOMPARE(asked.size(), 1);
        // Neither call was for a list or a sum of parts, so the parts must not have been read at
        // all.
        QCOMPARE(partReads, 0);
        // Pins the length of the token list and its first entry; adding or removing a token means
        // changing this number.
        QCOMPARE(MacroExpander::tokens().size(), 51);
        QCOMPARE(MacroExpander::tokens().first(), u"[Date]"_s);
    }
};

KORVEL_TEST_MAIN(MacroExpanderTest)
#include "MacroExpanderTest.moc"
