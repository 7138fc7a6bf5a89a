// A template's formulas computed when its document is filled: the values as LibreOffice
// computes them on opening, what cannot be computed refused by cell and template, and a
// filled document drawn by the program beside LibreOffice's print of it.

#include "documents/TemplateFormulas.h"
#include "core/Exception.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "documents/XlsxWorkbook.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/OrderFixture.h"
#include "tests/documents/PdfWords.h"
#include "tests/documents/WorkbookFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::LibreOffice;
using korvel::test::OrderFixture;
using korvel::test::PdfWord;
using korvel::test::PdfWords;
using korvel::test::scripted;
using korvel::test::WorkbookFixture;

namespace {

// The values the formulas read: A1 12, A2 3.5, A3 the text "154", A4 the text "руб.",
// A5 TRUE, A6 empty, A7 the error #N/A, A8 8 March 2026 as a date.
const char ValuesSheet[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                           R"(<sheetData>)"
                           R"(<row r="1"><c r="A1"><v>12</v></c></row>)"
                           R"(<row r="2"><c r="A2"><v>3.5</v></c></row>)"
                           R"(<row r="3"><c r="A3" t="inlineStr"><is><t>154</t></is></c></row>)"
                           R"(<row r="4"><c r="A4" t="inlineStr"><is><t>руб.</t></is></c></row>)"
                           R"(<row r="5"><c r="A5" t="b"><v>1</v></c></row>)"
                           R"(<row r="7"><c r="A7" t="e"><v>#N/A</v></c></row>)"
                           R"(<row r="8"><c r="A8" s="2"><v>46089</v></c></row>)"
                           R"(%1)"
                           R"(</sheetData></worksheet>)";

// The fixture's template with that sheet and the formulas given as cells' XML.
QString templateWith(const QString& path, const QString& formulaRows)
{
    // The fixture writes a whole workbook and hands back its parts by name, so the sheet can be
    // swapped and the rest of the package kept.
    QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(path);
    // The rows land after row 8 of the values, so callers number theirs from 10 up to keep the
    // sheet's rows in ascending order.
    parts[u"xl/worksheets/sheet1.xml"_s] = QString::fromUtf8(ValuesSheet).arg(formulaRows).toUtf8();
    // The new sheet's XML holds no relationship ids, so the relationships of the sheet it replaces
    // would point to things it doesn't use.
    parts.remove(u"xl/worksheets/_rels/sheet1.xml.rels"_s);
    WorkbookFixture::writeParts(path, parts);
    return path;
}

// The ampersand goes first: A1>2 becomes A1&gt;2, whereas replacing it last would turn that into
// A1&amp;gt;2. Quotes can stay, since the formula is put in as element text and not in an
// attribute.
QString escaped(QString formula)
{
    return formula.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
}

} // namespace

// The table tests put one formula at a time into C10 of a sheet with known values and look at the
// result or the refusal. The later tests build their own template, and the last two send it
// through the document generator, so they also cover the order of filling first and computing
// after.
class TemplateFormulasTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder lives as long as the test object, so the rows of a table reuse the same file
    // names and overwrite the file of the row before.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test calls this before every test function and every data row, so the opened addresses
    // checked at the end of a test are its own.
    void init() { scripted().clear(); }

    void formulasComputeAsLibreOfficeDoes_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shown");
        // A date's number is its count of days from 30 December 1899. 8 March 2026 is thus 46089,
        // the number that A8 holds.
        const QString today = QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        QTest::newRow("product") << u"A1*2"_s << u"24"_s;
        QTest::newRow("sum of two") << u"A1+A2"_s << u"15,5"_s;
        QTest::newRow("absolute") << u"$A$1+A$2"_s << u"15,5"_s;
        // -12 + 2*2 = -8: the parentheses come first, then the product, then the sum.
        QTest::newRow("precedence") << u"-A1+2*(3-1)"_s << u"-8"_s;
        // The leading minus binds tighter than the power, as in spreadsheets: (-2)^2 + 2^3 = 4 + 8
        // = 12. The usual mathematical reading would give 4.
        QTest::newRow("power and minus") << u"-2^2+2^3"_s << u"12"_s;
        // The formula is written with a decimal point whatever the language, while the shown value
        // has a decimal comma.
        QTest::newRow("exponent") << u"1E3+0.5"_s << u"1000,5"_s;
        // 12 + 3.5 + 1 = 16.5: TRUE counts as 1, and the texts in A3 and A4 and the empty A6 add
        // nothing, even though A3 looks like a number.
        QTest::newRow("range counts numbers and booleans") << u"SUM(A1:A6)"_s << u"16,5"_s;
        QTest::newRow("a referenced text is passed over") << u"SUM(A1,A3)"_s << u"12"_s;
        // The same text that is skipped when SUM meets it through a reference is an error when it
        // is written as an argument.
        QTest::newRow("a text given to SUM") << u"SUM(A1,\"154\")"_s << u"#VALUE!"_s;
        QTest::newRow("a number's text in arithmetic") << u"A3+1"_s << u"155"_s;
        QTest::newRow("other text in arithmetic") << u"A4+1"_s << u"#VALUE!"_s;
        QTest::newRow("division by zero") << u"A1/0"_s << u"#DIV/0!"_s;
        QTest::newRow("an error goes on") << u"A7+1"_s << u"#N/A"_s;
        QTest::newRow("an error in a range") << u"SUM(A1:A7)"_s << u"#N/A"_s;
        QTest::newRow("joined") << u"\"Квитанция № \"&A3"_s << u"Квитанция № 154"_s;
        // A doubled quote inside a quoted text stands for one quote.
        QTest::newRow("quote in a text") << u"\"ab\"\"c\""_s << u"ab\"c"_s;
        // An empty cell depends on its use: alone it gives 0, while joined to a text, in the next
        // row, it gives an empty text.
        QTest::newRow("empty is 0") << u"A6"_s << u"0"_s;
        QTest::newRow("empty joined is nothing") << u"A6&\"x\""_s << u"x"_s;
        // C10 has no date format of its own, so the sum shows as a plain number although A8 is
        // styled as a date.
        QTest::newRow("a date is its day number") << u"A8+1"_s << u"46090"_s;
        // The sheet's own name is accepted both in apostrophes and bare; a name of some other
        // sheet is refused, as the refusal table shows.
        QTest::newRow("this sheet by name") << u"'Квитанция'!A1+Квитанция!A2"_s << u"15,5"_s;
        QTest::newRow("today") << u"TODAY()"_s << today;
        // The column takes in A7, whose error becomes the result. The formula itself stands in
        // column C, so it doesn't read itself.
        QTest::newRow("whole column") << u"SUM(A:A)"_s << u"#N/A"_s;
    }
    void formulasComputeAsLibreOfficeDoes()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shown);
        XlsxWorkbook book;
        // The cell comes with an old value of 999, which no row expects, so a result that was
        // merely left over from the file can't pass.
        book.open(templateWith(
            path(u"values.xltx"_s),
            u"<row r=\"10\"><c r=\"C10\"><f>%1</f><v>999</v></c></row>"_s.arg(escaped(formula))));
        // The moment is passed in from outside; the expected value of TODAY() was taken from the
        // same system clock.
        TemplateFormulas::calculate(book, QDateTime::currentDateTime());
        QCOMPARE(book.shownText(10, 3), shown);
        // The formula stays beside its value.
        book.save(path(u"computed.xlsx"_s));
        // A second workbook reads the saved file, so these checks concern what was written and not
        // what the first one still holds in memory.
        XlsxWorkbook back;
        back.open(path(u"computed.xlsx"_s));
        QCOMPARE(back.shownText(10, 3), shown);
        // The XML reader has already turned entities back into characters, so the text is compared
        // with the formula as it was before escaping.
        QCOMPARE(QString::fromUtf8(back.sheet().findCell(10, 3).child("f").text().get()), formula);
        // The attribute asks a spreadsheet program to compute the formulas again on opening, so
        // the stored values serve readers that don't compute.
        QVERIFY(back.package().part(u"xl/workbook.xml"_s).contains("fullCalcOnLoad=\"1\""));
    }

    // Shared formulas are taken apart by their offsets; formulas read each other in any order.
    void sharedAndChainedFormulas()
    {
        XlsxWorkbook book;
        // B10 reads B11, B11 reads D10, and D10 reads C10:C12 below and beside it, so going
        // through the cells row by row would meet formulas whose inputs aren't ready. C11 and C12
        // hold no formula text, just the index 0 of the one in C10, and C12 has no stored value
        // either.
        book.open(templateWith(
            path(u"shared.xltx"_s),
            u"<row r=\"10\"><c r=\"B10\"><f>B11+1</f></c><c r=\"C10\"><f t=\"shared\" ref=\"C10:C12\" "
            u"si=\"0\">A1*2</f>"
            u"<v>0</v></c><c r=\"D10\"><f>SUM(C10:C12)</f></c></row>"
            u"<row r=\"11\"><c r=\"B11\"><f>D10&amp;\" руб.\"</f></c><c r=\"C11\"><f t=\"shared\" "
            u"si=\"0\"/><v>0</v></c></row>"
            u"<row r=\"12\"><c r=\"C12\"><f t=\"shared\" si=\"0\"/></c><c r=\"D12\"><f t=\"array\" ref=\"D12\">C12*10</f></c></row>"_s));
        TemplateFormulas::calculate(book, QDateTime::currentDateTime());
        QCOMPARE(book.shownText(10, 3), u"24"_s);  // A1*2
        QCOMPARE(book.shownText(11, 3), u"7"_s);   // A2*2
        QCOMPARE(book.shownText(12, 3), u"308"_s); // A3*2, the text read as a number
        QCOMPARE(book.shownText(10, 4), u"339"_s); // their sum
        QCOMPARE(book.shownText(11, 2), u"339 руб."_s);
        // A joined result stays a text in the cell's value as well, even though it begins with
        // digits.
        QCOMPARE(book.cellValue(11, 2).typeId(), QMetaType::QString);
        QCOMPARE(book.shownText(12, 4), u"3080"_s);
        // B11 is text to B10's arithmetic.
        QCOMPARE(book.shownText(10, 2), u"#VALUE!"_s);
    }

    void whatCannotBeComputedIsRefusedByCellAndTemplate_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown function")
            << u"VLOOKUP(A1,A1:B2,2)"_s << u"функция VLOOKUP программе неизвестна"_s;
        // The function is named as the reason, although the comparison inside its parentheses is
        // refused too when it stands alone, as two rows below.
        QTest::newRow("condition") << u"IF(A1>1,1,2)"_s << u"функция IF программе неизвестна"_s;
        QTest::newRow("newer function") << u"_xlfn.CONCAT(A1,A2)"_s << u"функция _xlfn.CONCAT"_s;
        // The message quotes the formula from the point where reading stopped: A1 was understood,
        // and >2 is what is left.
        QTest::newRow("comparison") << u"A1>2"_s << u"непонятная запись «>2»"_s;
        QTest::newRow("another sheet") << u"Лист2!A1"_s << u"ссылка на другой лист или книгу"_s;
        QTest::newRow("another book") << u"[1]Лист1!A1"_s << u"ссылка на другой лист или книгу"_s;
        QTest::newRow("a range as the value") << u"A1:A3"_s << u"диапазон"_s;
        QTest::newRow("a name") << u"Итого*2"_s << u"неизвестное имя «Итого»"_s;
        QTest::newRow("a latin name") << u"TOTAL*2"_s << u"неизвестное имя «TOTAL»"_s;
        // The formula is placed in C10, so this is the shortest possible circle.
        QTest::newRow("itself") << u"C10+1"_s << u"сама на себя"_s;
        QTest::newRow("unclosed") << u"SUM(A1"_s << u"не закрыта скобка"_s;
        QTest::newRow("today with a value") << u"TODAY(1)"_s << u"не бывает значений"_s;
        QTest::newRow("cut short") << u"A1+"_s << u"формула обрывается"_s;
        QTest::newRow("unclosed text") << u"\"abc"_s << u"не закрыты кавычки"_s;
    }
    void whatCannotBeComputedIsRefusedByCellAndTemplate()
    {
        QFETCH(QString, formula);
        QFETCH(QString, reason);
        // The path is kept because the message has to name the template by it.
        const QString file =
            templateWith(path(u"refused.xltx"_s),
                         u"<row r=\"10\"><c r=\"C10\"><f>%1</f></c></row>"_s.arg(escaped(formula)));
        XlsxWorkbook book;
        book.open(file);
        try {
            TemplateFormulas::calculate(book, QDateTime::currentDateTime());
            QFAIL("computed");
        } catch (const DocumentError& e) {
            // The desk must be able to find the fault, so the message is checked for three things:
            // the template's file, the cell with its formula as typed, and the reason.
            const QString& message = e.message();
            QVERIFY2(message.contains(u"Шаблон \""_s + file + u'"'), qPrintable(message));
            QVERIFY2(message.contains(u"в ячейке C10 (="_s + formula + u')'), qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
    }

    // A document whose template reads the filled cells and today's date: the program draws
    // what LibreOffice prints of the shown workbook, and the workbook holds those values.
    void aFilledDocumentShowsWhatLibreOfficeComputes()
    {
        // A missing program fails the test instead of skipping it, so the comparison can't drop
        // out unnoticed.
        if (LibreOffice::program().isEmpty() || PdfWords::program().isEmpty())
            QFAIL("libreoffice or pdftotext is not on PATH");
        QTemporaryDir program;
        QDir().mkpath(program.filePath(u"Documents"_s));
        XlsxWorkbook made;
        made.createNew();
        // Wide columns leave room for the joined text and the date, which would otherwise be cut
        // or replaced by hash marks in print.
        made.sheet().setColumnWidth(1, 3, XlsxSheet::widthForCharacters(24));
        made.setText(1, 1, u"Квитанция"_s);
        made.setText(1, 2, u"[DocNum]"_s);
        // Each with the value it had when the template was saved, long ago.
        const auto formula = [&made](int row, int column, const char* text) {
            // The cell's XML is written directly, the formula before its value as the format
            // orders them. Because this goes past the workbook's own setters, the sheet has to be
            // told that it changed.
            pugi::xml_node cell = made.sheet().ensureCell(row, column);
            cell.append_child("f").text() = text;
            cell.append_child("v").text() = "45000";
            made.sheet().markModified();
        };
        // B1 still holds the token [DocNum] here, so this formula gives the right text only if it
        // is computed after the tokens are filled.
        formula(2, 1, "\"Заказ № \"&B1");
        formula(2, 2, "TODAY()");
        // TODAY() gives a day number; the format is what makes it show as a date.
        made.applyStyle(CellRange::cell(2, 2), {StyleChange::NumberFormat, u"dd.mm.yyyy"_s});
        // The receipt number is text: arithmetic reads it as a number, SUM passes it over.
        formula(3, 1, "B1*2+SUM(B1:B2)-B2");
        made.setTemplate(true);
        made.save(program.filePath(u"Documents/Getting.xltx"_s));

        // Today as the desk's clock has it, which is what LibreOffice takes on opening.
        OrderFixture f(u"sqlite"_s);
        // The generator is put together by hand with a factory for the spreadsheet, which writes
        // its documents to the default output folder under the temporary program folder.
        DocumentGenerator generator(program.path(), [&program] {
            return std::make_unique<OoxmlSpreadsheet>(OoxmlSpreadsheet::defaultOutputFolder(program.path()));
        });
        generator.setProcessEvents({});
        const QString shown =
            generator.generate(DocumentGenerator::Getting, {f.attributes(f.full), f.parts(f.full),
                                                            f.currencySuffix(), f.intakeDate(f.full)});
        QVERIFY(QFileInfo::exists(shown));
        XlsxWorkbook book;
        book.open(shown);
        // The number is read from the document itself, and the other cells are then checked
        // against it.
        const QString number = book.cellText(1, 2);
        QVERIFY(!number.isEmpty());
        const QString today = QDate::currentDate().toString(u"dd.MM.yyyy"_s);
        QCOMPARE(book.shownText(2, 1), u"Заказ № "_s + number);
        QCOMPARE(book.shownText(2, 2), today);
        // With receipt 154: B1*2 is 308, SUM passes over the text in B1 and gives B2's day number,
        // and subtracting B2 takes that away again, leaving 308. Had SUM counted the text, the
        // result would be 462.
        QCOMPARE(book.cellValue(3, 1), QVariant(number.toDouble() * 2));

        const QString ours = program.filePath(u"ours.pdf"_s);
        SheetRenderer(book).writePdf(ours);
        QStringList mine;
        QStringList theirs;
        try {
            // The first page is enough for this small sheet. If nothing was read, value(0) gives
            // an empty page, and the word checks below fail with a message.
            mine = PdfWords::texts(PdfWords::read(ours).value(0));
            theirs = PdfWords::texts(
                PdfWords::read(LibreOffice::convertToPdf(shown, program.filePath(u"lo"_s))).value(0));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // The PDF's text is compared word by word, so the joined text in A2 is looked for as three
        // separate words.
        const QStringList expected{u"Заказ"_s, u"№"_s, number, today, QString::number(number.toInt() * 2)};
        for (const QString& word : expected) {
            // LibreOffice's print is checked first: if it lacks the word, the expectation is at
            // fault and not the program's drawing.
            QVERIFY2(theirs.contains(word),
                     qPrintable(u"LibreOffice lacks "_s + word + u": "_s + theirs.join(u' ')));
            QVERIFY2(mine.contains(word), qPrintable(u"we lack "_s + word + u": "_s + mine.join(u' ')));
        }
    }

    void aDocumentWithAFormulaItCannotComputeIsNotShown()
    {
        QTemporaryDir program;
        QDir().mkpath(program.filePath(u"Documents"_s));
        XlsxWorkbook made;
        made.createNew();
        made.setText(1, 1, u"[DocNum]"_s);
        // The formula goes into B4, row 4 and column 2, which the message must name.
        made.sheet().ensureCell(4, 2).append_child("f").text() = "VLOOKUP(A1,A1:A3,1)";
        made.sheet().markModified();
        made.setTemplate(true);
        const QString file = program.filePath(u"Documents/Sending.xltx"_s);
        made.save(file);
        OrderFixture f(u"sqlite"_s);
        try {
            f.generate(program.path(), DocumentGenerator::Sending, f.full);
            QFAIL("generated");
        } catch (const TemplateError& e) { // told to the desk as it is, as a template's fault
            // The message shows the path with the platform's own separators, so the expected path
            // is converted before the search.
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(u"в ячейке B4 (=VLOOKUP(A1,A1:A3,1))"_s), qPrintable(e.message()));
        }
        // A refused document must leave no trace: nothing was opened for the desk, and no file is
        // in the output folder. The listing is also empty if the folder was never made.
        QVERIFY(scripted().openedUrls.isEmpty());
        QVERIFY(QDir(program.filePath(u"Output"_s)).entryList(QDir::Files).isEmpty());
    }
};

KORVEL_TEST_MAIN(TemplateFormulasTest)
#include "TemplateFormulasTest.moc"
