/*
 * Writes workbooks through OoxmlSpreadsheet and XlsxWorkbook, then judges them from the saved
 * file, mostly by opening it in a fresh XlsxWorkbook and by searching the XML parts taken from the
 * archive with ZipPackage. The fixture's template serves where content of another program has to
 * be kept, and where a damaged copy has to be refused. The files lie in one temporary directory
 * that the tests share, so names and folders are reused between tests and between data rows. Tests
 * of showing a document run against a scripted desktop, whose records are cleared before use.
 */
#include "core/Exception.h"
#include "documents/CellText.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "documents/XmlPart.h"
#include "documents/ZipLibrary.h"
#include "documents/ZipPackage.h"
#include "tests/documents/WorkbookFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::WorkbookFixture;
using Align = SpreadsheetApplication::HorizontalAlignment;

namespace {

// The first sheet as raw bytes of its part, for checks that reading through XlsxWorkbook would
// hide: the stored serial number of a date, the column entries, the dimension. The part name is
// fixed, so it suits workbooks whose sheet is stored as sheet1.xml.
QByteArray sheetXml(const QString& path)
{
    return ZipPackage::read(path).part(u"xl/worksheets/sheet1.xml"_s);
}

// Properties another program wrote, and the package's relationship to them.
const char OtherCoreProperties[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>Мастер</dc:creator>)"
    R"(<dc:title>Старое</dc:title></cp:coreProperties>)";
// Ends with the closing tag of the list because it is put in place of that tag: replacing
// </Relationships> with this text adds one entry and closes the list again.
const char CorePropertiesRelationship[] =
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties")"
    R"( Target="docProps/core.xml"/></Relationships>)";

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the suffix _data first to fill
// the table of its rows. The object lives through all of them, so a file left by one row is still
// there for the next; a test that needs an empty folder has to clear it itself.
class WorkbookTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Joins the name to the directory and creates nothing. A nested name such as program/Output
    // therefore stands for a folder that does not exist until the tested code makes it.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // One cell for each kind of value goes through a save and a read. Row 1 holds texts that XML
    // or the format would alter if written plainly, row 2 the typed values, and the rest checks
    // the used range and a cleared cell.
    void typedValuesSurviveSavingAndReading()
    {
        // The constructor takes the output folder used by show(); saveAs() below is given a full
        // path of its own, so the folder plays no part here.
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellText(1, 1, u"Телевизор \"Рубин\""_s);
        sheet.setCellText(1, 2, u" с пробелом в начале"_s);
        sheet.setCellText(1, 3, u"две\nстроки"_s);
        // The format writes awkward characters as _xHHHH_, so a text that merely looks like such
        // an escape has to be escaped itself. Written as it stands, _x0041_ would be read back as
        // the letter A.
        sheet.setCellText(1, 4, u"_x0041_ буквально"_s);
        // Character 7 may not stand in XML 1.0 in any form, not even as a character reference, so
        // it survives only by way of the format's own escape.
        sheet.setCellText(1, 5, u"звонок"_s + QChar(7));
        sheet.setCellNumber(2, 1, 1500.5);
        sheet.setCellNumber(2, 2, 42);
        sheet.setCellDate(2, 3, QDate(2024, 1, 5));
        sheet.setCellBoolean(2, 4, true);
        // The file knows one kind of number, so the integer 7 comes back as the double 7.0, which
        // is what the check below compares with.
        sheet.setCellValue(2, 5, QVariant(qlonglong(7)));
        // A date and time at midnight is stored like a plain date, and reading gives a QDate, not
        // a QDateTime.
        sheet.setCellValue(2, 6, QVariant(QDateTime(QDate(2023, 12, 31), QTime(0, 0))));
        sheet.setCellValue(2, 7, u"2024-02-03"_s); // text stays text
        // Column 28 is AB (26 for A to Z, then two more). This far cell sets the lower right
        // corner of the used range, A1:AB26.
        sheet.setCellText(26, 28, u"далеко"_s);
        sheet.setCellText(3, 1, u"стертый"_s);
        // An invalid QVariant clears the cell written a line earlier; the text must be gone from
        // the saved file too.
        sheet.setCellValue(3, 1, QVariant());
        sheet.saveAs(path(u"typed.xlsx"_s));

        XlsxWorkbook back;
        back.open(path(u"typed.xlsx"_s));
        QCOMPARE(back.cellText(1, 1), u"Телевизор \"Рубин\""_s);
        QCOMPARE(back.cellText(1, 2), u" с пробелом в начале"_s);
        QCOMPARE(back.cellText(1, 3), u"две\nстроки"_s);
        QCOMPARE(back.cellText(1, 4), u"_x0041_ буквально"_s);
        QCOMPARE(back.cellText(1, 5), u"звонок"_s + QChar(7));
        QCOMPARE(back.cellValue(2, 1), QVariant(1500.5));
        // The displayed text uses a decimal comma, while cellValue() above gives the number
        // itself.
        QCOMPARE(back.cellText(2, 1), u"1500,5"_s);
        QCOMPARE(back.cellText(2, 2), u"42"_s);
        QCOMPARE(back.cellValue(2, 3), QVariant(QDate(2024, 1, 5)));
        QCOMPARE(back.cellText(2, 3), u"05.01.2024"_s);
        QCOMPARE(back.cellFormat(2, 3).numberFormat, u"dd.mm.yyyy"_s);
        QCOMPARE(back.cellValue(2, 4), QVariant(true));
        QCOMPARE(back.cellText(2, 4), u"ИСТИНА"_s);
        QCOMPARE(back.cellValue(2, 5), QVariant(7.0));
        QCOMPARE(back.cellValue(2, 6), QVariant(QDate(2023, 12, 31)));
        QCOMPARE(back.cellValue(2, 7), QVariant(u"2024-02-03"_s));
        QCOMPARE(back.cellText(26, 28), u"далеко"_s);
        QCOMPARE(back.cellText(3, 1), QString());
        QCOMPARE(back.sheet().usedRange()->address(), u"A1:AB26"_s);
        // The serial number a spreadsheet reads for 05.01.2024.
        QVERIFY(sheetXml(path(u"typed.xlsx"_s)).contains(R"(<v>45296</v>)"));
    }

    // Three small changes are made to a copy of the template: one text, one formula overwritten
    // and one cell set bold. What they do not concern is then compared with what the fixture
    // wrote, whole parts byte for byte and the sheet's own elements by their text.
    void templateBecomesAWorkbookAndKeepsWhatIsNotTouched()
    {
        const QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"fixture.xltx"_s));
        // The bytes are taken before the template is opened for editing, so the later comparison
        // is with its state beforehand. The lambda closes the file again before openTemplate()
        // needs it.
        const QByteArray templateBytes = [&] {
            QFile f(path(u"fixture.xltx"_s));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.openTemplate(path(u"fixture.xltx"_s));
        sheet.setCellText(1, 2, u"154"_s);
        // B3 holds a formula in the template (its last value, 24, is read in the next test).
        // Replacing it makes the calculation chain stale, which the checks on calcChain below
        // follow up.
        sheet.setCellText(3, 2, u"формула заменена"_s);
        // Formatting calls work on the current selection, so the range has to be chosen before
        // setBold().
        sheet.selectRange(u"A1:A1"_s);
        sheet.setBold(true);
        sheet.saveAs(path(u"kept.xlsx"_s));

        // The template itself is not written to.
        QFile original(path(u"fixture.xltx"_s));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), templateBytes);

        // These parts must be identical byte for byte. The sheet's relationships are among them
        // although the sheet itself is rewritten: its drawing is named by rId2, and that link
        // holds only while the relationship keeps its id.
        const ZipPackage saved = ZipPackage::read(path(u"kept.xlsx"_s));
        for (const QString& untouched :
             {u"xl/media/image1.png"_s, u"xl/drawings/drawing1.xml"_s,
              u"xl/drawings/_rels/drawing1.xml.rels"_s, u"xl/printerSettings/printerSettings1.bin"_s,
              u"xl/worksheets/_rels/sheet1.xml.rels"_s, u"_rels/.rels"_s})
            QCOMPARE(saved.part(untouched), parts.value(untouched));
        QCOMPARE(saved.names().first(), u"[Content_Types].xml"_s);

        // The template was opened to become an ordinary workbook, so the main part must be
        // declared as a sheet and no longer as a template; a spreadsheet goes by this type and not
        // just by the file extension.
        const QByteArray types = saved.part(u"[Content_Types].xml"_s);
        QVERIFY(types.contains("spreadsheetml.sheet.main+xml"));
        QVERIFY(!types.contains("template.main"));
        // A formula was overwritten: the calculation chain goes, everywhere it was named.
        QVERIFY(!saved.contains(u"xl/calcChain.xml"_s));
        QVERIFY(!types.contains("calcChain"));
        QVERIFY(!saved.part(u"xl/_rels/workbook.xml.rels"_s).contains("calcChain"));
        const QByteArray workbook = saved.part(u"xl/workbook.xml"_s);
        QVERIFY(workbook.contains("_xlnm.Print_Area"));
        // Results stored with the remaining formulas date from before the change; this flag makes
        // the spreadsheet program recalculate them when it loads the file.
        QVERIFY(workbook.contains(R"(<calcPr fullCalcOnLoad="1"/>)"));

        // Elements the changes did not touch have to pass through the rewritten sheet: merged
        // cells, page fitting, the link to the drawing and the column width.
        const QByteArray sheetPart = saved.part(u"xl/worksheets/sheet1.xml"_s);
        for (const char* kept : {R"(<mergeCell ref="A5:C5"/>)", R"(<pageSetUpPr fitToPage="1"/>)",
                                 R"(fitToWidth="1" fitToHeight="1")", R"(<drawing r:id="rId2"/>)",
                                 R"(<col min="1" max="1" width="20.7109375" customWidth="1"/>)"})
            QVERIFY2(sheetPart.contains(kept), kept);

        XlsxWorkbook back;
        back.open(path(u"kept.xlsx"_s));
        QCOMPARE(back.cellText(1, 1), u"Квитанция №"_s);
        QCOMPARE(back.cellText(1, 2), u"154"_s);
        QCOMPARE(back.cellText(3, 2), u"формула заменена"_s);
        QCOMPARE(back.cellText(3, 3), u"xy"_s);
        // The cell's own format stays under the added bold: font, fill, border, wrapping.
        const CellFormat a1 = back.cellFormat(1, 1);
        // Bold is added to what A1 had. If the change built a format from nothing, the font, size,
        // colours, border and wrapping checked below would fall back to defaults.
        QVERIFY(a1.bold);
        QCOMPARE(a1.fontName, u"Arial"_s);
        QCOMPARE(a1.fontSize, 12.0);
        QCOMPARE(a1.fontRgb, u"FF0000FF"_s);
        QCOMPARE(a1.fillRgb, u"FFFFFF00"_s);
        // Another cell of the old format keeps it unchanged.
        QVERIFY(!back.cellFormat(5, 1).bold);
        // A5 began with the same format as A1. Had setBold() altered that shared format in place
        // instead of giving A1 a new one, A5 would have turned bold as well.
        QCOMPARE(back.cellFormat(5, 1).fillRgb, u"FFFFFF00"_s);
        const QByteArray styles = saved.part(u"xl/styles.xml"_s);
        QVERIFY(styles.contains(R"(<border><left style="thin">)"));
        QVERIFY(styles.contains(R"(<alignment wrapText="1"/>)"));
    }

    // Opens the fixture without changing or saving it, so a failure here lies in reading alone.
    // The cells cover the ways another program may store a value.
    void readsEveryKindOfCellOfATemplate()
    {
        WorkbookFixture::writeTemplate(path(u"read.xltx"_s));
        XlsxWorkbook book;
        book.open(path(u"read.xltx"_s));
        QCOMPARE(book.cellText(1, 1), u"Квитанция №"_s); // shared string
        QCOMPARE(book.cellText(1, 2), u"[DocNum]"_s);
        QCOMPARE(book.cellText(2, 1), u"Клиент:"_s);      // inline string, positions implied
        QCOMPARE(book.cellText(2, 2), u"[ClientName]"_s); // rich text runs joined
        QCOMPARE(book.cellText(3, 1), u"12"_s);
        // Reading does not calculate; the text comes from the result stored beside the formula.
        QCOMPARE(book.cellText(3, 2), u"24"_s); // a formula's last value
        QCOMPARE(book.cellText(3, 3), u"xy"_s);
        QCOMPARE(book.cellText(3, 4), u"ИСТИНА"_s);
        // The file holds a plain number here. That it is a day is told by the cell's number format
        // alone, so reading has to look up the format before it can give the text.
        QCOMPARE(book.cellText(4, 1), u"15.03.2023"_s); // a number in a date format
        QCOMPARE(book.cellText(4, 2), u"#N/A"_s);
        QCOMPARE(book.cellText(4, 3), u"1500,5"_s);
        // An XML parser turns a bare carriage return into a line feed, which is why the file
        // carries it as an escape.
        QCOMPARE(book.cellText(5, 1), u" Итого\r"_s); // escaped character decoded
        QCOMPARE(book.cellText(6, 1), QString());
        QCOMPARE(book.cellText(7, 4), QString()); // formatted, empty
        // D7 has a format and no text, yet the range reaches down to it: a formatted cell counts
        // as used.
        QCOMPARE(book.sheet().usedRange()->address(), u"A1:D7"_s);
        QCOMPARE(book.sheet().mergedRanges(), QList<CellRange>{CellRange::parse(u"A5:C5"_s)});
    }

    // setRowValues() must leave exactly the file that setValue() gives when called for each cell.
    // Two workbooks are built alike but for that call, and their sheet and shared strings are
    // compared byte for byte.
    void aRowWrittenAtOnceIsTheRowWrittenCellByCell()
    {
        const QString marked = u"Телевизор \"Рубин\" & <пульт>"_s;
        // Written from column 3 on, so the value at index i lands in column 3 + i: 1500.5 at index
        // 7 goes to column 10, and the twentieth value to column 22, which is V. The marked text
        // stands first and last, so a repeated text is tried as well as the characters XML has to
        // escape.
        const QVariantList values{marked,
                                  u" с пробелом"_s,
                                  u"две\nстроки"_s,
                                  u"_x0041_ буквально"_s,
                                  u"звонок"_s + QChar(7),
                                  QString(),
                                  QVariant(),
                                  1500.5,
                                  42,
                                  qlonglong(7),
                                  -0.1,
                                  1e21,
                                  qQNaN(),
                                  QDate(2024, 1, 5),
                                  QDate(),
                                  QDateTime(QDate(2023, 12, 31), QTime(0, 0)),
                                  QDateTime(QDate(2023, 12, 31), QTime(14, 30)),
                                  true,
                                  false,
                                  marked};
        // Builds, fills and saves one workbook; the two calls differ only in how the rows are
        // written, so a difference between the files comes from there.
        const auto write = [&](const QString& name, bool atOnce) {
            XlsxWorkbook book;
            book.createNew();
            // Columns with a look of their own, one of them a date format already.
            book.applyStyle(CellRange::columns(3, 8), {StyleChange::Bold, true});
            // Column 16 receives the QDate at index 13. As the column has a date format already,
            // the value must keep it, whereas the date in column 18 finds none and is given
            // dd.mm.yyyy.
            book.applyStyle(CellRange::columns(16, 16), {StyleChange::NumberFormat, u"yyyy-mm-dd"_s});
            book.setText(2, 1, u"шапка"_s);
            // Row 2 is held already; 5 and 6 lie below everything.
            for (const int r : {2, 5, 6}) {
                if (atOnce) {
                    book.setRowValues(r, 3, values);
                    continue;
                }
                // The reference way: each value set by itself, including the invalid ones, so that
                // both ways must agree on which values leave a cell.
                for (int i = 0; i < values.size(); ++i)
                    book.setValue(r, 3 + i, values[i]);
            }
            book.save(path(name));
        };
        write(u"atonce.xlsx"_s, true);
        write(u"cells.xlsx"_s, false);

        const QByteArray atOnce = sheetXml(path(u"atonce.xlsx"_s));
        QCOMPARE(atOnce, sheetXml(path(u"cells.xlsx"_s)));
        // The range runs from the heading in A2 to V6. Column B is empty and still inside it.
        QVERIFY(atOnce.contains(R"(<dimension ref="A2:V6"/>)"));
        const auto strings = [&](const QString& name) {
            return ZipPackage::read(path(name)).part(u"xl/sharedStrings.xml"_s);
        };
        // Equal shared strings mean that both ways add new texts in the same order and reuse
        // repeated ones alike; otherwise the indexes in the cells would differ too.
        QCOMPARE(strings(u"atonce.xlsx"_s), strings(u"cells.xlsx"_s));

        XlsxWorkbook back;
        back.open(path(u"atonce.xlsx"_s));
        QCOMPARE(back.cellText(5, 3), marked);
        QCOMPARE(back.cellText(6, 22), marked);
        QCOMPARE(back.cellText(6, 4), u" с пробелом"_s);
        QCOMPARE(back.cellText(6, 7), u"звонок"_s + QChar(7));
        QCOMPARE(back.cellValue(6, 10), QVariant(1500.5));
        // 1e21 lies beyond what a 64-bit integer can hold, so the number must be written and read
        // as a double.
        QCOMPARE(back.cellValue(6, 14), QVariant(1e21));
        QCOMPARE(back.cellValue(6, 16), QVariant(QDate(2024, 1, 5)));
        QCOMPARE(back.cellFormat(6, 16).numberFormat, u"yyyy-mm-dd"_s);
        QCOMPARE(back.cellFormat(6, 18).numberFormat, u"dd.mm.yyyy"_s);
        // With a time of day the cell gets a format that shows it, unlike the midnight value in
        // column 18, which is shown as a date alone.
        QCOMPARE(back.cellText(6, 19), u"31.12.2023 14:30"_s);
        QCOMPARE(back.cellValue(6, 20), QVariant(true));
        QVERIFY(back.cellFormat(6, 3).bold);
        // An empty text and a number that is none keep their cells' look; no value and no
        // date leave no cell.
        QVERIFY(back.sheet().findCell(6, 8));
        // Column 8 had the empty text at index 5 and column 15 the NaN at index 12. Columns 9 and
        // 17, checked next, had the invalid QVariant and the invalid date.
        QVERIFY(back.sheet().findCell(6, 15));
        QVERIFY(!back.sheet().findCell(6, 9));
        QVERIFY(!back.sheet().findCell(6, 17));
    }

    // Rows written at once are mixed with reads, single cells, and rows above, between and below.
    // Each step falls on rows not yet saved, so the workbook has to bring both ways of writing
    // together in the right order.
    void rowsWrittenAtOnceAreReadAndChangedLikeAnyOther()
    {
        XlsxWorkbook book;
        book.createNew();
        book.setText(1, 1, u"шапка"_s);
        for (int r = 3; r <= 5; ++r)
            book.setRowValues(r, 2, {u"строка %1"_s.arg(r), r * 10});
        // Asked before any save: the range must already take in the rows written at once, not just
        // the heading set by setText().
        QCOMPARE(book.sheet().usedRange()->address(), u"A1:C5"_s);
        QCOMPARE(book.cellText(4, 2), u"строка 4"_s);
        // Row 3 was written at once, and the search for the next row has to find it like a row of
        // single cells.
        QCOMPARE(book.sheet().nextRow(2), std::optional<int>(3));
        // Adds a cell to the right of a row written at once; two lines on, the same row gets one
        // to the left, so its cells must be put in order A, B, C, D.
        book.setText(4, 4, u"дописано"_s);
        book.setRowValues(6, 1, {u"ниже"_s});
        book.setRowValues(4, 1, {u"левее"_s}); // a row held already: cell by cell
        // Row 2 is written last of the upper rows and must still be stored between 1 and 3.
        book.setNumber(2, 1, 1);
        // Leaves row 7 out, so a gap in the numbering is written and read as well.
        book.setRowValues(8, 2, {u"последняя"_s});
        book.save(path(u"mixed.xlsx"_s));

        // Opening checks that the rows and cells stand in order.
        XlsxWorkbook back;
        back.open(path(u"mixed.xlsx"_s));
        QCOMPARE(back.cellText(1, 1), u"шапка"_s);
        QCOMPARE(back.cellValue(2, 1), QVariant(1.0));
        QCOMPARE(back.cellText(3, 2), u"строка 3"_s);
        QCOMPARE(back.cellValue(5, 3), QVariant(50.0));
        QCOMPARE(back.cellText(4, 1), u"левее"_s);
        QCOMPARE(back.cellText(4, 4), u"дописано"_s);
        QCOMPARE(back.cellText(6, 1), u"ниже"_s);
        QCOMPARE(back.cellText(8, 2), u"последняя"_s);
        // Column D comes from the single cell D4 and row 8 from the last row written, so the
        // corner is made of two different writes.
        QCOMPARE(back.sheet().usedRange()->address(), u"A1:D8"_s);
    }

    // Rows written at once are kept compressed and written so; the sheet's text is what the
    // rows give as a tree, however the saves and reads fall between them.
    void rowsWrittenAtOnceAreSavedAsTheirText_data()
    {
        // savedBetween saves after the first half of the rows and goes on with the same workbook;
        // readBetween reads one cell at that point instead. The data rows set at most one of the
        // two.
        QTest::addColumn<bool>("savedBetween");
        QTest::addColumn<bool>("readBetween");
        QTest::newRow("saved once") << false << false;
        QTest::newRow("saved, more rows, saved again") << true << false;
        QTest::newRow("a row read back, then saved") << false << true;
    }

    // The file saved from rows written at once is compared with the text that serialize() gives
    // for the same rows in a second workbook. Thousands of rows are written, with a save or a read
    // falling in the middle, so the joins between batches are tried too.
    void rowsWrittenAtOnceAreSavedAsTheirText()
    {
        QFETCH(bool, savedBetween);
        QFETCH(bool, readBetween);
        // The remainder by 97 makes the names repeat, so most rows refer to a shared string that
        // exists already. The invalid QVariant at the end leaves no cell, which is why the used
        // range stops at column C.
        const auto fill = [](XlsxWorkbook& book, int first, int last) {
            for (int r = first; r <= last; ++r)
                book.setRowValues(r, 1, {qlonglong(r), u"Клиент %1"_s.arg(r % 97), 1500.5 + r, QVariant()});
        };
        XlsxWorkbook book;
        book.createNew();
        book.setText(1, 1, u"шапка"_s);
        fill(book, 3, 3000);
        if (savedBetween)
            book.save(path(u"first.xlsx"_s));
        // 1500 % 97 is 45, so the text is that of client 45. The read itself is the point: it
        // makes the workbook look into its rows before more are added and saved.
        if (readBetween)
            QCOMPARE(book.cellText(1500, 2), u"Клиент %1"_s.arg(1500 % 97));
        fill(book, 3001, 6000);
        book.save(path(u"rows.xlsx"_s));

        // The same sheet with its rows taken into the tree, written as the tree is.
        XlsxWorkbook tree;
        tree.createNew();
        tree.setText(1, 1, u"шапка"_s);
        fill(tree, 3, 6000);
        // More than a check: the read takes the rows into the tree, and serialize() on the next
        // line depends on that.
        QCOMPARE(tree.cellText(6000, 1), u"6000"_s);
        const QByteArray expected = tree.sheet().serialize();
        // Makes sure that the expected text really has the late rows; without them the comparison
        // below would prove little.
        QVERIFY(expected.contains("<c r=\"B6000\""));

        // libzip checks the part's CRC as it reads it.
        const QByteArray written = ZipPackage::read(path(u"rows.xlsx"_s)).part(u"xl/worksheets/sheet1.xml"_s);
        // Sizes come first because a mismatch is reported with both numbers, while the comparison
        // of the whole texts gives just true or false.
        QCOMPARE(written.size(), expected.size());
        QVERIFY(written == expected);
        XlsxWorkbook back;
        back.open(path(u"rows.xlsx"_s));
        QCOMPARE(back.sheet().usedRange()->address(), u"A1:C6000"_s);
        QCOMPARE(back.cellValue(6000, 3), QVariant(7500.5));
        // The file of the first save must be complete in itself: rows up to 3000, and nothing of
        // those added afterwards. 3000 % 97 is 90, the number expected in the name.
        if (savedBetween) {
            XlsxWorkbook first;
            first.open(path(u"first.xlsx"_s));
            QCOMPARE(first.sheet().usedRange()->address(), u"A1:C3000"_s);
            QCOMPARE(first.cellText(3000, 2), u"Клиент %1"_s.arg(3000 % 97));
        }
    }

    // The format puts extLst last inside sst, so new entries have to be inserted before it and not
    // simply before the closing tag.
    void newTextsGoBeforeTheSharedStringsExtensions()
    {
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"plain.xltx"_s));
        QByteArray strings = parts.value(u"xl/sharedStrings.xml"_s);
        // Gives the template's shared strings an extension list at the end; the plain template
        // without one is kept to compare.
        strings.replace("</sst>", R"(<extLst><ext uri="{ext}"/></extLst></sst>)");
        parts.insert(u"xl/sharedStrings.xml"_s, strings);
        WorkbookFixture::writeParts(path(u"extended.xltx"_s), parts);

        // The same workbook object opens the plain template after the extended one.
        XlsxWorkbook book;
        // The order matters: what the workbook remembers about the end of the extended string
        // table must not find its way into the plain one opened after it.
        for (const QString& name : {u"extended"_s, u"plain"_s}) {
            book.open(path(name + u".xltx"_s));
            for (int r = 10; r < 13; ++r)
                book.setText(r, 1, u"новая %1"_s.arg(r));
            book.setText(13, 1, u"Квитанция №"_s); // the template's own entry serves
            book.save(path(name + u".xlsx"_s));
            const QByteArray saved =
                ZipPackage::read(path(name + u".xlsx"_s)).part(u"xl/sharedStrings.xml"_s);
            // The end each file must have: the extension list where there was one, the bare
            // closing tag where there was none. The last new text stands directly before it.
            const QByteArray tail =
                name == u"extended" ? R"(<extLst><ext uri="{ext}"/></extLst></sst>)" : "</sst>";
            QVERIFY2(saved.endsWith(R"(<si><t>новая 12</t></si>)" + tail), saved.constData());
            // The three new texts are counted once each; the fourth cell written repeats a text of
            // the template and adds no entry.
            QVERIFY(saved.contains(R"(uniqueCount="7")"));
            XlsxWorkbook back;
            back.open(path(name + u".xlsx"_s));
            QCOMPARE(back.cellText(10, 1), u"новая 10"_s);
            QCOMPARE(back.cellText(12, 1), u"новая 12"_s);
            QCOMPARE(back.cellText(13, 1), u"Квитанция №"_s);
        }
    }

    // On such a day local midnight does not exist, so a date turned into a serial number by way of
    // its local start would begin at 01:00. The test changes the time zone of the whole process
    // and puts it back at the end.
    void aDateIsAWholeDayWhereMidnightIsSkipped()
    {
        // In São Paulo the clocks went from 00:00 straight to 01:00 on 4 November 2018.
        const QByteArray zone = qgetenv("TZ");
        // A guard and not plain code at the end, since QSKIP and a failed check leave the function
        // early. A null value means TZ was not set at all, which differs from set and empty, so it
        // is removed again in that case.
        const auto restore = qScopeGuard([&zone] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "America/Sao_Paulo");
        // Changing the variable is not enough: tzset() makes the C library read it again.
        tzset();
        // If the day still begins at 00:00, the zone was not found and the test would pass without
        // trying anything, so it is skipped.
        if (QDate(2018, 11, 4).startOfDay().time() == QTime(0, 0))
            QSKIP("the time zone data for São Paulo is not installed");

        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellDate(1, 1, QDate(2018, 11, 4));
        sheet.saveAs(path(u"skipped.xlsx"_s));
        // Serial 43101 is 1 January 2018, and 4 November is 307 days later: 43408. An hour carried
        // along would show as a fraction, about 43408.04.
        QVERIFY(sheetXml(path(u"skipped.xlsx"_s)).contains(R"(<v>43408</v>)"));
        XlsxWorkbook back;
        back.open(path(u"skipped.xlsx"_s));
        QCOMPARE(back.cellValue(1, 1), QVariant(QDate(2018, 11, 4)));
        QCOMPARE(back.cellFormat(1, 1).numberFormat, u"dd.mm.yyyy"_s);
    }

    // Formatting the whole sheet must reach cells that exist, cells written later and cells that
    // are never written. One of each is read back.
    void aNewCellTakesTheFormatOfItsColumn()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellText(3, 2, u"есть до"_s);
        // From here on the calls apply to the whole sheet: B3 exists already, while C10 is written
        // after the formatting and can get its font only from its column.
        sheet.selectAll();
        sheet.setFontName(u"Tahoma"_s);
        sheet.setFontSize(8);
        sheet.setColumnWidth(u"B:B"_s, 20);
        sheet.setCellText(10, 3, u"после"_s);
        sheet.saveAs(path(u"columns.xlsx"_s));

        XlsxWorkbook back;
        back.open(path(u"columns.xlsx"_s));
        // Row 500, column 40 has no cell at all, so its format has to come from the column entry.
        for (const auto& [r, c] : {std::pair{3, 2}, std::pair{10, 3}, std::pair{500, 40}}) {
            const CellFormat f = back.cellFormat(r, c);
            QCOMPARE(f.fontName, u"Tahoma"_s);
            QCOMPARE(f.fontSize, 8.0);
        }
        // The width is stored in the file's own unit and not in characters; converting it back
        // must give the 20 that was set. The neighbours A and C report 0, which means no width of
        // their own.
        QCOMPARE(XlsxSheet::charactersForWidth(back.sheet().columnWidth(2)), 20.0);
        QCOMPARE(back.sheet().columnWidth(1), 0.0);
        QCOMPARE(back.sheet().columnWidth(3), 0.0);
        // The whole-sheet column entry was split around B, not replaced.
        const QByteArray xml = sheetXml(path(u"columns.xlsx"_s));
        QVERIFY(xml.contains(R"(<col min="1" max="1")"));
        // 16384 is the last column a sheet can have. The split leaves an entry for A, one for B
        // with the width, and one from C to the end, so the font set for the whole sheet is not
        // lost beside B.
        QVERIFY(xml.contains(R"(<col min="3" max="16384")"));
    }

    // Goes through the calls that act on the selection: merging, values, alignment, colours and
    // the position stored in the file.
    void selectionFormatsMergesAndWrites()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellText(1, 2, u"уйдет при объединении"_s);
        sheet.setCellText(1, 3, u"тоже"_s);
        sheet.selectRange(u"A1:C1"_s);
        // Merging keeps the upper left cell alone. The texts in B1 and C1 must vanish, or they
        // would lie hidden under the merged cell.
        sheet.mergeSelection();
        sheet.setSelectionValue(u"Заголовок"_s);
        // Set on the merged range, the alignment has to reach its hidden cells too; the loop over
        // columns 1 to 3 below checks each of them.
        sheet.setHorizontalAlignment(Align::Center);
        sheet.setVerticalAlignment(SpreadsheetApplication::VerticalAlignment::Top);
        sheet.setBold(true);
        sheet.selectRange(u"B2:C2"_s);
        sheet.mergeSelection();
        sheet.selectRange(u"E5:E5"_s);
        // Colours are given as palette indexes and stored as ARGB values: 2 becomes FFFFFFFF and
        // 16 becomes FF808080.
        sheet.setFontColorIndex(2);
        sheet.setFillColorIndex(16);
        sheet.setSelectionValue(3.5);
        // A merge over an old one replaces it.
        sheet.selectRange(u"B2:D3"_s);
        sheet.mergeSelection();
        // The last selection before saving is the one written to the file, so this decides the
        // activeCell checked at the end.
        sheet.selectCell(1, 1);
        sheet.saveAs(path(u"merged.xlsx"_s));

        XlsxWorkbook back;
        back.open(path(u"merged.xlsx"_s));
        // B2:C2 must be missing here: B2:D3 overlaps it, and a sheet may not hold merged ranges
        // that overlap.
        QCOMPARE(back.sheet().mergedRanges(),
                 (QList<CellRange>{CellRange::parse(u"A1:C1"_s), CellRange::parse(u"B2:D3"_s)}));
        QCOMPARE(back.cellText(1, 1), u"Заголовок"_s);
        QCOMPARE(back.cellText(1, 2), QString());
        QCOMPARE(back.cellText(1, 3), QString());
        for (int c = 1; c <= 3; ++c) {
            QCOMPARE(back.cellFormat(1, c).horizontal, u"center"_s);
            QCOMPARE(back.cellFormat(1, c).vertical, u"top"_s);
            QVERIFY(back.cellFormat(1, c).bold);
        }
        QCOMPARE(back.cellFormat(5, 5).fontRgb, u"FFFFFFFF"_s);
        QCOMPARE(back.cellFormat(5, 5).fillRgb, u"FF808080"_s);
        QCOMPARE(back.cellValue(5, 5), QVariant(3.5));
        QVERIFY(sheetXml(path(u"merged.xlsx"_s)).contains(R"(<selection activeCell="A1" sqref="A1"/>)"));
    }

    // Formats are shared between cells. Without that, a long list would add new entries with every
    // row formatted.
    void equalFormatsAreWrittenOnce()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        // Each row passes through two steps, left and then left with bold. The first row creates
        // both formats and the other 199 must find them again.
        for (int r = 1; r <= 200; ++r) {
            sheet.selectCell(r, 1);
            sheet.setHorizontalAlignment(Align::Left);
            sheet.setBold(true);
        }
        // default, left, left + bold
        QCOMPARE(sheet.workbook().styles().formatCount(), 3);
        // Taking bold away again is one more format, shared by every cell it is taken from.
        sheet.selectRange(u"A1:A2"_s);
        // The count goes from 3 to 4, so the result is not the left-only format made on the way
        // earlier. A3, treated in a call of its own, then shares the new one with A1 and A2.
        sheet.setBold(false);
        sheet.selectCell(3, 1);
        sheet.setBold(false);
        QCOMPARE(sheet.workbook().styles().formatCount(), 4);
        QVERIFY(!sheet.workbook().cellFormat(3, 1).bold);
        QCOMPARE(sheet.workbook().cellFormat(3, 1).horizontal, u"left"_s);
        QVERIFY(sheet.workbook().cellFormat(4, 1).bold);
    }

    // Each row pairs an address as it may be typed with the form address() gives back: capitals,
    // corners sorted, dollar signs dropped, a single cell written once and a whole column left as
    // a column.
    void addressesAndColumnNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("one cell twice") << u"A1:A1"_s << u"A1"_s;
        QTest::newRow("row") << u"a1:t1"_s << u"A1:T1"_s;
        QTest::newRow("reversed") << u"C5:A1"_s << u"A1:C5"_s;
        QTest::newRow("column") << u"X:X"_s << u"X:X"_s;
        QTest::newRow("past Z") << u"Z1:AB7"_s << u"Z1:AB7"_s;
        QTest::newRow("absolute") << u"$B$2"_s << u"B2"_s;
    }
    void addressesAndColumnNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, normalized);
        QCOMPARE(CellRange::parse(address).address(), normalized);
    }

    // Column names have no zero, so they are not plain base 26: Z is 26, AA is 27, and ZZ is 26 +
    // 26 * 26 = 702, which makes 703 the first name of three letters.
    void columnNamesRunPastZ()
    {
        QCOMPARE(CellRange::columnName(1), u"A"_s);
        QCOMPARE(CellRange::columnName(26), u"Z"_s);
        QCOMPARE(CellRange::columnName(27), u"AA"_s);
        QCOMPARE(CellRange::columnName(703), u"AAA"_s);
        for (int c : {1, 20, 21, 52, 700, 16384})
            QCOMPARE(CellRange::columnNumber(CellRange::columnName(c)), c);
        // Rows count from 1, so A0 names no cell; in 1A the letters and digits are in the wrong
        // order. Both must be refused and not read as some nearby address.
        QVERIFY_THROWS_EXCEPTION(DocumentError, CellRange::parse(u"A0"_s));
        QVERIFY_THROWS_EXCEPTION(DocumentError, CellRange::parse(u"1A"_s));
    }

    // Each kind breaks the file at a different depth: not an archive, an archive cut short, no
    // workbook in it, a package of another type, a sheet that cannot be parsed, a sheet that is
    // named but absent, and no file.
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << u"text"_s;
        QTest::newRow("truncated") << u"truncated"_s;
        QTest::newRow("zip without workbook") << u"plain zip"_s;
        QTest::newRow("text document") << u"docx"_s;
        QTest::newRow("broken sheet xml") << u"bad xml"_s;
        QTest::newRow("missing sheet") << u"no sheet"_s;
        QTest::newRow("missing file") << u"missing"_s;
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QString, kind);
        // The file takes its name from the kind, which the error message must repeat. For the kind
        // "missing" no branch below applies and the file is not written.
        const QString file = path(kind + u".xlsx"_s);
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"good.xltx"_s));
        if (kind == u"text") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Квитанция\n");
        } else if (kind == u"truncated") {
            QFile good(path(u"good.xltx"_s));
            QVERIFY(good.open(QIODevice::ReadOnly));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A zip archive keeps its directory at the end, so the first 900 bytes begin like an
            // archive but have lost the list of what is in it.
            f.write(good.readAll().left(900));
        } else if (kind == u"plain zip") {
            WorkbookFixture::writeParts(file, {{u"readme.txt"_s, "hello"}});
        } else if (kind == u"docx") {
            // The package stays whole, and just the type of its main part now says text document.
            // Opening has to look at that type and not only at the extension.
            parts[u"[Content_Types].xml"_s].replace("spreadsheetml.template.main+xml",
                                                    "wordprocessingml.document.main+xml");
            WorkbookFixture::writeParts(file, parts);
        } else if (kind == u"bad xml") {
            // Cuts off the closing tag of the sheet, which is 12 characters long, and a little
            // before it, so the XML ends too early.
            parts[u"xl/worksheets/sheet1.xml"_s].chop(20);
            WorkbookFixture::writeParts(file, parts);
        } else if (kind == u"no sheet") {
            // The workbook, its relationships and the content types still name the sheet; only the
            // part itself is gone.
            parts.remove(u"xl/worksheets/sheet1.xml"_s);
            WorkbookFixture::writeParts(file, parts);
        }
        OoxmlSpreadsheet sheet(path(u"out"_s));
        try {
            sheet.openTemplate(file);
            QFAIL("the file was accepted");
        } catch (const DocumentError& e) {
            // The message must tell the user which file was refused, with the separators of the
            // platform.
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
            QVERIFY(e.classChain().contains(u"DocumentError"_s));
        }
        // A refused file must not leave a half-opened workbook behind.
        QVERIFY(!sheet.hasWorkbook());
    }

    // The second row names a library that does exist but lacks the zip functions, so loading it
    // succeeds and looking up zip_close is what fails. The names differ by platform because the
    // loader is given the file name as it is.
    void aMissingOrWrongZipLibraryIsReported_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QString>("why");
        // The loader's own words may be in the user's language; the missing function's name is not.
#ifdef Q_OS_WIN
        QTest::newRow("missing") << QByteArray("libkorvel-no-such-library.dll") << QString();
        QTest::newRow("not libzip") << QByteArray("libzlib.dll") << u"zip_close"_s;
#else
        QTest::newRow("missing") << QByteArray("libkorvel-no-such-library.so.1") << QString();
        QTest::newRow("not libzip") << QByteArray("libz.so.1") << u"zip_close"_s;
#endif
    }

    void aMissingOrWrongZipLibraryIsReported()
    {
        QFETCH(QByteArray, soname);
        QFETCH(QString, why);
        try {
            ZipLibrary::load(soname.constData());
            QFAIL("the library was accepted");
        } catch (const DocumentError& e) {
            QVERIFY2(
                e.message().startsWith(u"Не удалось загрузить библиотеку "_s + QString::fromLatin1(soname)),
                qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
        // After the failed attempts the proper library must still load: an error may not be
        // remembered in its place.
        QVERIFY(ZipLibrary::load(KORVEL_LIBZIP_SONAME).zip_close != nullptr);
    }

    // Without a presenter, show() saves into the output folder under a name made from the
    // template's and asks the desktop to open the file.
    void showSavesIntoTheOutputFolderAndOpensTheFile()
    {
        // The scripted desktop is shared by the tests, so what an earlier one recorded has to go
        // before the opened addresses are compared.
        korvel::test::scripted().clear();
        const QString output = path(u"program/Output"_s);
        OoxmlSpreadsheet sheet(output);
        WorkbookFixture::writeTemplate(path(u"Getting.xltx"_s));
        sheet.openTemplate(path(u"Getting.xltx"_s));
        const QString first = sheet.show();
        // Called at once after the first, most likely within the same second, and still the name
        // must differ; otherwise the second document would overwrite the first while it may be
        // open.
        const QString second = sheet.show();
        QCOMPARE(QFileInfo(first).absolutePath(), QDir(output).absolutePath());
        QVERIFY(QFileInfo(first).fileName().startsWith(u"Getting "_s));
        QVERIFY(first.endsWith(u".xlsx"_s));
        QVERIFY(first != second);
        QCOMPARE(korvel::test::scripted().openedUrls,
                 (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
        XlsxWorkbook back;
        back.open(first);
        QCOMPARE(back.cellText(1, 1), u"Квитанция №"_s);
        QCOMPARE(OoxmlSpreadsheet::defaultOutputFolder(u"/opt/korvel2"_s), u"/opt/korvel2/Output"_s);
    }

    // The three flags are the desktop's side of the matter: whether it knows a program for the
    // type, whether opening an address works, and what the user answers.
    void showTellsWhenNothingOpensTheDocument_data()
    {
        QTest::addColumn<bool>("registered"); // the desktop names a program for .xlsx
        QTest::addColumn<bool>("openerWorks");
        QTest::addColumn<bool>("openFolder"); // the answer to the question
        QTest::newRow("opened") << true << true << false;
        QTest::newRow("no program, folder wanted") << false << true << true;
        QTest::newRow("no program, folder not wanted") << false << true << false;
        QTest::newRow("opener fails") << true << false << false;
        QTest::newRow("neither file nor folder opens") << true << false << true;
    }
    // The document must be saved whatever the desktop does. If it cannot be opened, the user is
    // told where it lies and is offered the folder.
    void showTellsWhenNothingOpensTheDocument()
    {
        QFETCH(bool, registered);
        QFETCH(bool, openerWorks);
        QFETCH(bool, openFolder);
        auto& desktop = korvel::test::scripted();
        desktop.clear();
        desktop.applicationResult = registered;
        desktop.openUrlResult = openerWorks;
        // The answer is queued for every data row, also for "opened", where no question is asked
        // and it stays unused.
        desktop.answers.enqueue(openFolder);
        const QString output = path(u"told/Output"_s);
        OoxmlSpreadsheet sheet(output);
        sheet.addWorkbook();
        sheet.setDocumentName(u"Квитанция"_s);
        const QString shown = sheet.show();

        QVERIFY(QFileInfo(shown).isFile());
        QCOMPARE(desktop.askedTypes,
                 QStringList{u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s});
        // Builds the list of expected attempts, successful or not. For "neither file nor folder
        // opens" it holds the file and then the folder; for "no program, folder wanted" just the
        // folder, since the file is not tried without a program.
        QList<QUrl> opened;
        if (registered)
            opened << QUrl::fromLocalFile(shown);
        const bool told = !registered || !openerWorks;
        if (told && openFolder)
            opened << QUrl::fromLocalFile(QFileInfo(shown).absolutePath());
        QCOMPARE(desktop.openedUrls, opened);
        QCOMPARE(desktop.questions.size(), told ? 1 : 0);
        if (told) {
            QVERIFY(desktop.questions[0].text.startsWith(u"Документ сохранен в файл "_s +
                                                         QDir::toNativeSeparators(shown) + u'\n'));
            QVERIFY(desktop.questions[0].text.contains(u"Открыть папку"_s));
            QCOMPARE(desktop.questions[0].caption, u"Документ"_s);
        }
        // A folder that would not open either is told.
        QCOMPARE(desktop.messages.size(), told && openFolder && !openerWorks ? 1 : 0);
    }

    // A file goes only if its name carries the date and time stamp, its extension is that of a
    // workbook or a PDF, and it is older than the limit. Zero days means keeping everything.
    void oldDocumentsAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<int>("keepDays");
        QTest::addColumn<bool>("removed");
        const QString ours = u"Getting 2026-01-05 10-00-00.xlsx"_s;
        QTest::newRow("old document") << ours << 31 << 30 << true;
        QTest::newRow("recent document") << ours << 29 << 30 << false;
        QTest::newRow("numbered old document") << u"Книга 2026-01-05 10-00-00 (2).xlsx"_s << 40 << 30 << true;
        QTest::newRow("kept for ever") << ours << 400 << 0 << false;
        QTest::newRow("old PDF of a document") << u"Getting 2026-01-05 10-00-00.pdf"_s << 31 << 30 << true;
        QTest::newRow("the user's own PDF") << u"Счет.pdf"_s << 400 << 30 << false;
        QTest::newRow("the user's own workbook") << u"Прайс.xlsx"_s << 400 << 30 << false;
        QTest::newRow("not a workbook") << u"Getting 2026-01-05 10-00-00.txt"_s << 400 << 30 << false;
    }
    void oldDocumentsAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(int, ageDays);
        QFETCH(int, keepDays);
        QFETCH(bool, removed);
        const QString folder = path(u"aged"_s);
        // The data rows share this folder, and a file kept by the row before would be counted too,
        // so it starts empty each time.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(name);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        QVERIFY(f.flush()); // a later flush would stamp the file anew
        // The same moment sets the file's age and is passed to the removal, so 29 and 31 days
        // against a limit of 30 do not depend on how fast the test runs.
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(f.setFileTime(now.addDays(-ageDays), QFileDevice::FileModificationTime));
        f.close();
        // The return value is the number of files removed, here one or none.
        QCOMPARE(OoxmlSpreadsheet::removeOldDocuments(folder, keepDays, now), removed ? 1 : 0);
        QCOMPARE(QFileInfo::exists(file), !removed);
    }

    // As a spreadsheet fits a row when a value is entered: the rows written cell by cell
    // take the height their wrapped text needs when the workbook is saved.
    void rowsWrittenCellByCellFitTheirWrappedTexts()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        XlsxWorkbook& book = sheet.workbook();
        // Two of the words with the blank between them take 11 characters and the column holds
        // about 10, so each of the six words gets a line of its own.
        book.sheet().setColumnWidth(1, 1, XlsxSheet::widthForCharacters(10));
        book.applyStyle(CellRange::parse(u"A1:A4"_s), {StyleChange::WrapText, true});
        const QString text = u"слово слово слово слово слово слово"_s;
        sheet.setCellText(1, 1, text);
        sheet.setCellText(2, 1, u"коротко"_s);
        // Row 3 gets a fixed height before its text. Fitting must respect it although the text
        // needs more.
        book.sheet().setRowHeight(3, 20);
        sheet.setCellText(3, 1, text);
        // The fast way for long lists is left as it is.
        sheet.setRowValues(4, 1, {text});
        sheet.saveAs(path(u"fitted.xlsx"_s));

        XlsxWorkbook back;
        back.open(path(u"fitted.xlsx"_s));
        // A word a line, each line as far from the next as the spreadsheets put it at least.
        QVERIFY(back.sheet().rowHeight(1) >=
                6 * CellText::linePitch(SheetLayout::fontOf(back.cellFormat(1, 1))));
        // The fitted height is stored without the custom mark, so a spreadsheet remains free to
        // fit the row again when its text changes. Row 3 has the mark because its height was set
        // on purpose.
        QVERIFY(!back.sheet().hasCustomHeight(1));
        // Zero means that no height is stored: a text of one line needs none.
        QCOMPARE(back.sheet().rowHeight(2), 0.0);
        QCOMPARE(back.sheet().rowHeight(3), 20.0);
        QVERIFY(back.sheet().hasCustomHeight(3));
        QCOMPARE(back.sheet().rowHeight(4), 0.0);
    }

    // Makes a template from nothing, checks its styles, page setup and print area, and then opens
    // it as a template to get an ordinary workbook.
    void pageSetupBordersAndTemplates()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        XlsxWorkbook& book = sheet.workbook();
        sheet.setCellText(2, 2, u"в рамке"_s);
        // Three changes in a row to the same cell: each must add to the ones before, so B2 ends up
        // with border, wrapping and italics together.
        book.applyStyle(CellRange::parse(u"B2"_s), {StyleChange::Border, u"box"_s});
        book.applyStyle(CellRange::parse(u"B2"_s), {StyleChange::WrapText, true});
        book.applyStyle(CellRange::parse(u"B2"_s), {StyleChange::Italic, true});
        book.applyStyle(CellRange::parse(u"C3:D3"_s), {StyleChange::Border, u"bottom"_s});
        book.applyStyle(CellRange::parse(u"D3"_s), {StyleChange::ShrinkToFit, true});
        book.sheet().setRowHeight(2, 30);
        book.sheet().setPageSetup(PageSetup());
        book.setPrintArea(CellRange::parse(u"A1:D5"_s));
        // Marks the workbook as a template, which shows in the content type of its main part;
        // opening it through openTemplate() below and saving turns that into a plain workbook
        // again.
        book.setTemplate(true);
        sheet.saveAs(path(u"made.xltx"_s));

        XlsxWorkbook back;
        back.open(path(u"made.xltx"_s));
        QVERIFY(ZipPackage::read(path(u"made.xltx"_s))
                    .part(u"[Content_Types].xml"_s)
                    .contains("spreadsheetml.template.main+xml"));
        const CellFormat boxed = back.cellFormat(2, 2);
        for (const QString& side : {boxed.borderLeft, boxed.borderRight, boxed.borderTop, boxed.borderBottom})
            QCOMPARE(side, u"thin"_s);
        QVERIFY(boxed.wrapText);
        QVERIFY(boxed.italic);
        QCOMPARE(back.cellFormat(3, 4).borderBottom, u"thin"_s);
        QVERIFY(back.cellFormat(3, 4).shrinkToFit);
        QVERIFY(!back.cellFormat(3, 3).shrinkToFit);
        QVERIFY(!boxed.shrinkToFit);
        // A bottom border draws no other side, and B3, next to the formatted range C3:D3, stays
        // without one.
        QCOMPARE(back.cellFormat(3, 4).borderTop, QString());
        QCOMPARE(back.cellFormat(3, 2).borderBottom, QString());
        QCOMPARE(back.sheet().rowHeight(2), 30.0);
        const QByteArray xml = back.package().part(back.sheetPartName());
        for (const char* expected :
             {R"(<pageSetUpPr fitToPage="1"/>)", R"(<printOptions horizontalCentered="1"/>)",
              R"(paperSize="9" orientation="portrait" fitToWidth="1" fitToHeight="1")",
              R"(<row r="2" ht="30" customHeight="1">)"})
            QVERIFY2(xml.contains(expected), expected);
        // The print area is stored as a defined name of the workbook, with the sheet name quoted
        // and the references absolute.
        QVERIFY(back.package().part(u"xl/workbook.xml"_s).contains("'Лист1'!$A$1:$D$5"));
        // The sheet's parts come in the order the format prescribes.
        QVERIFY(xml.indexOf("<sheetPr>") < xml.indexOf("<dimension"));
        // A spreadsheet may report a file as damaged if these elements stand in another order,
        // even though each is correct in itself.
        QVERIFY(xml.indexOf("<sheetData>") < xml.indexOf("<printOptions"));
        QVERIFY(xml.indexOf("<printOptions") < xml.indexOf("<pageMargins"));
        QVERIFY(xml.indexOf("<pageMargins") < xml.indexOf("<pageSetup "));

        OoxmlSpreadsheet opened(path(u"out"_s));
        opened.openTemplate(path(u"made.xltx"_s));
        opened.saveAs(path(u"from-template.xlsx"_s));
        QVERIFY(ZipPackage::read(path(u"from-template.xlsx"_s))
                    .part(u"[Content_Types].xml"_s)
                    .contains("spreadsheetml.sheet.main+xml"));
    }

    // Writes print titles, headers, footers and a title, reads them back, and then removes all but
    // the title.
    void printTitlesHeaderFooterAndTitleReadBack()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        sheet.addWorkbook();
        sheet.setCellText(5, 1, u"№"_s);
        sheet.setPrintTitleRows(5, 6);
        HeaderFooter texts;
        // The ampersand serves twice: &L and &P are layout codes, and in XML it has to be escaped.
        // Quotes, angle brackets and the line break in the footer must come back unchanged as
        // well.
        texts.oddHeader = u"&L&\"Tahoma,Bold\"Ремонт & сервис <ООО \"Корвель\">"_s;
        texts.oddFooter = u"&CСтраница &P из &N\nвторая строка"_s;
        texts.firstFooter = u"&Cпервая"_s;
        // The first page's own footer takes effect only with this flag set.
        texts.differentFirst = true;
        sheet.setHeaderFooter(texts);
        sheet.setPageSetup(PageSetup());
        sheet.setDocumentName(u"Список устройств"_s);
        QString file = path(u"titled.xlsx"_s);
        // A presenter takes over from show(): it saves the file itself and returns the path, which
        // show() passes on. The lambda holds the path by reference, so the variable has to outlive
        // the call.
        sheet.setPresenter([&file](OoxmlSpreadsheet& s) {
            s.saveAs(file);
            return file;
        });
        QCOMPARE(sheet.show(), file);

        XlsxWorkbook back;
        back.open(file);
        QCOMPARE(back.printTitleRows(), (std::optional<std::pair<int, int>>{{5, 6}}));
        const HeaderFooter read = back.sheet().headerFooter();
        QCOMPARE(read.oddHeader, texts.oddHeader);
        QCOMPARE(read.oddFooter, texts.oddFooter);
        QCOMPARE(read.firstFooter, texts.firstFooter);
        QVERIFY(read.differentFirst);
        QVERIFY(!read.differentOddEven);
        QVERIFY(read.evenHeader.isEmpty());
        // The document name becomes the title in the properties and does not rename the sheet.
        QCOMPARE(back.title(), u"Список устройств"_s);
        QCOMPARE(back.sheetName(), u"Лист1"_s);
        const QByteArray xml = back.package().part(back.sheetPartName());
        QVERIFY(xml.indexOf("<pageSetup ") < xml.indexOf("<headerFooter"));
        QVERIFY(back.package().part(u"xl/workbook.xml"_s).contains("'Лист1'!$5:$6"));

        // Without texts the element goes; without titles the name goes.
        back.sheet().setHeaderFooter({});
        back.setPrintTitleRows(0, 0);
        back.save(path(u"untitled.xlsx"_s));
        XlsxWorkbook bare;
        bare.open(path(u"untitled.xlsx"_s));
        QVERIFY(!bare.package().part(bare.sheetPartName()).contains("headerFooter"));
        QVERIFY(!bare.package().part(u"xl/workbook.xml"_s).contains("Print_Titles"));
        QVERIFY(!bare.printTitleRows());
        QCOMPARE(bare.title(), u"Список устройств"_s);
    }

    // As another program writes them: titles of columns and rows in one name, a sheet name
    // with a blank, properties with more than the title.
    void printTitlesAndTitleOfAnotherProgram()
    {
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path(u"other.xltx"_s));
        // Putting the new name in front of the closing tag leaves the template's print area in the
        // list, so both names stand side by side.
        parts[u"xl/workbook.xml"_s].replace(
            "</definedNames>", "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">"
                               "'Квитанция'!$A:$B,'Квитанция'!$2:$3</definedName></definedNames>");
        parts[u"docProps/core.xml"_s] = OtherCoreProperties;
        // The properties count only if the package refers to them, so the part and its
        // relationship are added together.
        parts[u"_rels/.rels"_s].replace("</Relationships>", CorePropertiesRelationship);
        WorkbookFixture::writeParts(path(u"other.xltx"_s), parts);

        XlsxWorkbook book;
        book.open(path(u"other.xltx"_s));
        // The name holds columns A:B and rows 2:3 separated by a comma; only the rows are asked
        // for, and the columns before them must not confuse the reading.
        QCOMPARE(book.printTitleRows(), (std::optional<std::pair<int, int>>{{2, 3}}));
        QCOMPARE(book.title(), u"Старое"_s);
        book.setTitle(u"Квитанция № 154"_s);
        book.save(path(u"other.xlsx"_s));
        XlsxWorkbook back;
        back.open(path(u"other.xlsx"_s));
        QCOMPARE(back.title(), u"Квитанция № 154"_s);
        const QByteArray core = back.package().part(u"docProps/core.xml"_s);
        QVERIFY(core.contains("<dc:creator>Мастер</dc:creator>"));
        // Exactly one title: the old text is replaced, not joined by a second element, and the
        // creator beside it stays.
        QCOMPARE(core.count("<dc:title>"), 1);
        // The print area beside the titles is kept.
        QCOMPARE(back.printArea(), std::optional<CellRange>(CellRange::parse(u"A1:D7"_s)));
    }

    // Tells three states apart: no workbook, where reading a cell throws; an empty sheet, which
    // has no range; and a sheet with one cell.
    void anEmptySheetHasNoUsedRange()
    {
        OoxmlSpreadsheet sheet(path(u"out"_s));
        QVERIFY_THROWS_EXCEPTION(DocumentError, sheet.cellText(1, 1));
        sheet.addWorkbook();
        QVERIFY(!sheet.usedRange());
        sheet.setCellText(4, 3, u"x"_s);
        // The range begins at the first used cell and is not stretched to A1.
        QCOMPARE(sheet.usedRange()->address(), u"C4"_s);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it.
KORVEL_TEST_MAIN(WorkbookTest)
#include "WorkbookTest.moc"
