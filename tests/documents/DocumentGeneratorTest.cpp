/*
 * Generates receipts from small templates written on the spot and checks the saved workbook, the
 * progress calls and what the user is shown. Each test puts a template under Documents in a
 * temporary program folder, runs a Generation over it, then opens the returned file or looks at
 * the error. Messages and opened files are recorded in the shared scripted() object, which is
 * emptied before each test. Orders come either from a database fixture or from fakeOrder, whose
 * values are fixed texts.
 */
#include "documents/DocumentGenerator.h"
#include "core/Exception.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "documents/ZipPackage.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::OrderFixture;
using korvel::test::scripted;

namespace {

// A template cell to be written, with row and column counted from 1.
struct Cell
{
    int row;
    int column;
    QVariant value;
};

// Saves a workbook holding just the given cells at path, making its folder first, since a new
// temporary program folder has no Documents in it. With no cells the sheet has no used range,
// which the empty template test relies on.
void writeTemplate(const QString& path, const QList<Cell>& cells)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    OoxmlSpreadsheet sheet(QFileInfo(path).absolutePath());
    sheet.addWorkbook();
    for (const Cell& c : cells)
        sheet.setCellValue(c.row, c.column, c.value);
    sheet.saveAs(path);
}

// A generator writing into a temporary program folder, recording what it reports.
struct Generation
{
    // The generator gets a factory for its spreadsheet rather than a spreadsheet, and the factory
    // keeps its own copy of the folder. The callbacks set below capture this, so a Generation has
    // to stay where it was built and must not be copied or moved.
    explicit Generation(const QString& programFolder)
        : folder(programFolder), generator(programFolder, [programFolder] {
              return std::make_unique<OoxmlSpreadsheet>(OoxmlSpreadsheet::defaultOutputFolder(programFolder));
          })
    {
        generator.setBusy([this](bool busy) { busyCalls << busy; });
        generator.setProgress([this](int percent, const QString& caption) {
            percents << percent;
            captions << caption;
        });
        // A fixed day keeps the results independent of the clock.
        generator.setToday([] { return QDate(2026, 3, 8); });
    }

    QString folder;
    DocumentGenerator generator;
    QList<bool> busyCalls;
    QList<int> percents;
    QStringList captions;
};

// An order without a database: the intake date is left at its default, and each name in partNames
// becomes a part at 10.0.
DocumentGenerator::Order fakeOrder(const QStringList& partNames = {})
{
    DocumentGenerator::Order order;
    order.attributes = [](int code) {
        // Code 21 is the one [DocNum] reads, as the tests expect "154" in its place. Other codes
        // give a text with their own number, so code 5 gives "знач5" and a mix-up shows in the
        // result.
        return code == 21 ? u"154"_s : code == 0 ? u"7"_s : u"знач%1"_s.arg(code);
    };
    order.parts = [partNames] {
        QList<MacroExpander::Part> parts;
        for (const QString& n : partNames)
            parts.append({n, 10.0});
        return parts;
    };
    order.currencySuffix = u" руб."_s;
    return order;
}

// The bytes of a package as they would lie on disk, by way of a temporary file because the package
// writes to a path. The result is empty if that file can't be opened.
QByteArray packed(const ZipPackage& package)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.zip"_s);
    package.write(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DocumentGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its data rows, so messages and
    // opened files recorded by one can't be counted in the next.
    void init() { scripted().clear(); }

    void theScanObeysTheControlCommands()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        // The used range is 11 rows, the number the progress is reckoned from. Row 9 is empty here
        // and is filled by the part list that starts in row 7; row 10 ends the scan, so the token
        // in row 11 has to survive.
        writeTemplate(program.filePath(u"Documents/Getting.xltx"_s), {
                                                                         {1, 1, u"Квитанция №"_s},
                                                                         {1, 2, u"[DocNum]"_s},
                                                                         {1, 3, 12},
                                                                         {2, 1, u"[StopString]"_s},
                                                                         {2, 2, u"[DocNum]"_s},
                                                                         {3, 1, u"[ClientName]"_s},
                                                                         {3, 2, u"[SkipStrings]=2"_s},
                                                                         {3, 3, u"[DocNum]"_s},
                                                                         {4, 1, u"[DocNum]"_s},
                                                                         {5, 1, u"[DocNum]"_s},
                                                                         {6, 1, u"[skipstrings]"_s},
                                                                         {6, 2, u"[SkipStrings]=x"_s},
                                                                         {6, 3, u"[GetDate]"_s},
                                                                         {7, 2, u"[DropDownDetailList]"_s},
                                                                         {7, 3, u"[DropDownDetailPrice]"_s},
                                                                         {8, 1, u"[HardwareType]"_s},
                                                                         {10, 1, u"[stopdocument]"_s},
                                                                         {10, 2, u"[DocNum]"_s},
                                                                         {11, 1, u"[DocNum]"_s},
                                                                     });
        Generation g(program.path());
        const QString shown =
            g.generator.generate(DocumentGenerator::Getting, {f.attributes(f.full), f.parts(f.full),
                                                              f.currencySuffix(), f.intakeDate(f.full)});
        // Exactly one file is opened, and it is the one whose path generate returned.
        QCOMPARE(scripted().openedUrls, QList<QUrl>{QUrl::fromLocalFile(shown)});
        QCOMPARE(QFileInfo(shown).absolutePath(), QDir(program.filePath(u"Output"_s)).absolutePath());
        // Only the beginning of the name is compared, up to the order number and the space after
        // it.
        QVERIFY(
            QFileInfo(shown).fileName().startsWith(u"Квитанция о получении в ремонт № %1 "_s.arg(f.full)));

        XlsxWorkbook doc;
        doc.open(shown);
        // Tokens that are still in brackets are as much a result as the replaced ones: they mark
        // the cells the scan must not reach. The malformed commands in row 6 stay as plain text
        // and stop nothing, so the date to their right is still filled in. The three parts run
        // down from row 7 to row 9, with their prices in column 3.
        const QList<std::tuple<int, int, QString>> expected = {
            {1, 1, u"Квитанция №"_s},
            {1, 2, u"154"_s},
            {1, 3, u"12"_s},
            {2, 1, QString()},
            {2, 2, u"[DocNum]"_s}, // right of [StopString]
            {3, 1, u"Сидорова Анна Павловна"_s},
            {3, 2, QString()},
            {3, 3, u"[DocNum]"_s}, // right of [SkipStrings]
            {4, 1, u"[DocNum]"_s}, // skipped
            {5, 1, u"[DocNum]"_s}, // skipped
            {6, 1, u"[skipstrings]"_s},
            {6, 2, u"[SkipStrings]=x"_s},
            {6, 3, u"03.02.2026"_s},
            {7, 2, u"Блок питания"_s},
            {8, 2, u"Кабель"_s},
            {9, 2, u"Транзистор"_s},
            {9, 3, u"45"_s},
            {8, 1, u"Телевизор"_s},
            {10, 1, QString()},
            {10, 2, u"[DocNum]"_s}, // after [StopDocument]
            {11, 1, u"[DocNum]"_s},
        };
        for (const auto& [r, c, text] : expected)
            QVERIFY2(doc.cellText(r, c) == text,
                     qPrintable(u"%1: %2"_s.arg(CellRange::cellName(r, c), doc.cellText(r, c))));

        // Busy once, freed once; the progress starts and ends at zero with a blank caption.
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
        // Row 3 skips to row 5 (5 of 11 rows: 45 %); row 10 stops before its report.
        QCOMPARE(g.percents, (QList<int>{0, 9, 18, 45, 55, 64, 73, 82, 0, 0}));
        QVERIFY(
            std::all_of(g.captions.cbegin(), g.captions.cend(), [](const QString& c) { return c == u" "; }));
        // The template is left as it was.
        XlsxWorkbook original;
        // Reads the template again from disk, where the token must still stand although the
        // document has "154" in that cell.
        original.open(program.filePath(u"Documents/Getting.xltx"_s));
        QCOMPARE(original.cellText(1, 2), u"[DocNum]"_s);
    }

    void rowsAListWritesBelowTheUsedRangeAreNotScanned()
    {
        QTemporaryDir program;
        // The text in row 3 is there to stretch the used range to rows 1 to 3. The list starts in
        // row 2 and has four parts, so it runs to row 5, two rows past that range.
        writeTemplate(program.filePath(u"Documents/Sending.xltx"_s),
                      {{1, 1, u"Детали"_s}, {2, 1, u"[DropDownDetailList]"_s}, {3, 2, u"итог"_s}});
        Generation g(program.path());
        // The part names are tokens themselves, so a cell that was scanned after the list was
        // written reads "154" and one that was not still reads "[DocNum]".
        const QString shown =
            g.generator.generate(DocumentGenerator::Sending,
                                 fakeOrder({u"[DocNum]"_s, u"[DocNum]"_s, u"[DocNum]"_s, u"[DocNum]"_s}));
        XlsxWorkbook doc;
        doc.open(shown);
        QCOMPARE(doc.cellText(2, 1), u"[DocNum]"_s); // written over the token's own, scanned cell
        QCOMPARE(doc.cellText(3, 1), u"154"_s);      // within the used range: scanned
        QCOMPARE(doc.cellText(4, 1), u"[DocNum]"_s); // below it: left
        QCOMPARE(doc.cellText(5, 1), u"[DocNum]"_s);
    }

    void anEmptyTemplateIsShownAsItIs()
    {
        QTemporaryDir program;
        writeTemplate(program.filePath(u"Documents/Success.xltx"_s), {});
        Generation g(program.path());
        // Counts the attribute lookups, to show that a sheet without cells leads to none for its
        // contents.
        int asked = 0;
        DocumentGenerator::Order order = fakeOrder();
        order.attributes = [&asked](int) {
            ++asked;
            return QString();
        };
        const QString shown = g.generator.generate(DocumentGenerator::Success, order);
        QVERIFY(QFileInfo::exists(shown));
        XlsxWorkbook doc;
        doc.open(shown);
        QVERIFY(!doc.sheet().usedRange());
        QCOMPARE(asked, 1); // only the order number, for the file's name
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
    }

    // Ties each receipt tag to its template's file name; the tags run from 1 to 4.
    void aMissingTemplateIsReportedWithItsFullPath_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("file");
        QTest::newRow("acceptance") << 1 << u"Getting.xltx"_s;
        QTest::newRow("issue") << 2 << u"Sending.xltx"_s;
        QTest::newRow("warning") << 3 << u"Attention.xltx"_s;
        QTest::newRow("ready") << 4 << u"Success.xltx"_s;
    }
    void aMissingTemplateIsReportedWithItsFullPath()
    {
        QFETCH(int, tag);
        QFETCH(QString, file);
        QTemporaryDir program;
        Generation g(program.path());
        // A missing template is not an exception: generate returns an empty path and the user gets
        // one warning.
        QCOMPARE(g.generator.generate(tag, fakeOrder()), QString());
        const QString path = QDir::toNativeSeparators(program.path() + u"/Documents/"_s + file);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, u"Файл шаблона квитанции ("_s + path + u") не обнаружен."_s);
        QCOMPARE(scripted().messages[0].caption, u"Печать квитанции"_s);
        QVERIFY(scripted().messages[0].warning);
        // The file is looked for before the window is made busy, so there is nothing to free, and
        // no Output folder is left behind either.
        QVERIFY(g.busyCalls.isEmpty());
        QVERIFY(scripted().openedUrls.isEmpty());
        QVERIFY(!QDir(program.filePath(u"Output"_s)).exists());
    }

    // Tests the numbers on either side of the known tags 1 to 4. They give an empty path without a
    // message, unlike a known tag whose file is missing.
    void anUnknownTagDoesNothing()
    {
        QTemporaryDir program;
        Generation g(program.path());
        QCOMPARE(g.generator.generate(5, fakeOrder()), QString());
        QCOMPARE(g.generator.generate(0, fakeOrder()), QString());
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(g.busyCalls.isEmpty());
    }

    // Spreadsheets of other formats saved under a template's name, files that are none, and
    // damaged books: the desk is told which file, what it is and how to mend it.
    void aTemplateThatDoesNotOpenIsExplained_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("what");
        // The length is given because the bytes are data and not text. The zeros added below bring
        // the content to 512 bytes, so the opening bytes are all there is to recognise the format
        // by.
        QByteArray xls("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        xls += QByteArray(504, '\0');
        QTest::newRow("Excel 97-2003") << xls << u"это книга старого формата Excel 97–2003 (.xls)"_s;
        // A package with no more than a type entry and an empty content part, enough to be named
        // as OpenDocument without being a usable document.
        ZipPackage ods;
        ods.setPart(u"mimetype"_s, "application/vnd.oasis.opendocument.spreadsheet");
        ods.setPart(u"content.xml"_s, "<office:document-content/>");
        QTest::newRow("OpenDocument") << packed(ods) << u"это документ OpenDocument (.ods)"_s;
        QTest::newRow("text") << QByteArray("Квитанция\r\n")
                              << u"файл не является книгой электронной таблицы"_s;
        QTest::newRow("empty") << QByteArray() << u"файл пуст"_s;
        // The first 40 bytes keep the beginning of a ZIP file but lose the directory at its end,
        // so the start looks right and the package can't be read.
        QTest::newRow("cut short") << packed(ods).left(40)
                                   << u"\nФайл \"%1\" не является книгой электронной таблицы или поврежден"_s;
        // A whole, readable ZIP with the general parts of an Office package but no workbook, so
        // the failure comes from its contents and not from the archive.
        ZipPackage partless;
        partless.setPart(u"[Content_Types].xml"_s, "<Types/>");
        partless.setPart(u"_rels/.rels"_s, "<Relationships/>");
        QTest::newRow("parts missing")
            << packed(partless) << u"\nФайл \"%1\" не является книгой электронной таблицы."_s;
    }

    void aTemplateThatDoesNotOpenIsExplained()
    {
        QFETCH(QByteArray, content);
        // Comes in two shapes. A plain reason follows a colon, so the empty file reads "не
        // открывается: файл пуст"; a text with %1 is the reader's own sentence, gets the path
        // filled in and follows a full stop.
        QFETCH(QString, what);
        QTemporaryDir program;
        QDir().mkpath(program.filePath(u"Documents"_s));
        QFile file(program.filePath(u"Documents/Sending.xltx"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Generation g(program.path());
        try {
            g.generator.generate(DocumentGenerator::Sending, fakeOrder());
            // Reached only if generate returned normally. Without it a template that opened by
            // mistake would pass, since the checks on the message are in the catch block.
            QFAIL("the template opened");
        } catch (const TemplateError& e) {
            const QString path = QDir::toNativeSeparators(file.fileName());
            // A reason of its own, or the reader's account on a line of its own.
            const QString told = what.contains(u"%1"_s) ? u"."_s + what.arg(path) : u": "_s + what;
            // Compares the beginning only, because the advice on how to save the file, checked
            // next, comes later in the same message.
            QVERIFY2(e.message().startsWith(u"Шаблон документа \""_s + path + u"\" не открывается"_s + told),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(u"сохраните как шаблон Excel (.xltx)"_s));
            QVERIFY(!e.cause().isEmpty());
        }
        // Unlike a missing file, a template that won't open is found out after the window is made
        // busy, so it has to be freed on the way out of the exception.
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
        QVERIFY(scripted().openedUrls.isEmpty());
    }

    // Fails twice with the same generator, first on opening the template and then during the scan.
    // Both times the error must reach the caller, with the window freed, the progress back at zero
    // and no document opened.
    void theWindowIsFreedAgainAfterAnError()
    {
        QTemporaryDir program;
        QDir().mkpath(program.filePath(u"Documents"_s));
        QFile damaged(program.filePath(u"Documents/Attention.xltx"_s));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("не книга");
        damaged.close();
        Generation g(program.path());
        QVERIFY_THROWS_EXCEPTION(DocumentError,
                                 g.generator.generate(DocumentGenerator::Attention, fakeOrder()));
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
        QCOMPARE(g.percents.last(), 0);

        // A database error in the middle of the scan.
        writeTemplate(program.filePath(u"Documents/Getting.xltx"_s),
                      {{1, 1, u"[OrgName]"_s}, {2, 1, u"[ClientName]"_s}});
        // Stands in for an order whose database fails: the lookup of code 16 throws and other
        // codes give "x". The test depends on the template having a token that asks for code 16;
        // without one nothing would be thrown.
        DocumentGenerator::Order order = fakeOrder();
        order.attributes = [](int code) -> QString {
            if (code == 16)
                throw DatabaseError(u"связь с базой потеряна"_s);
            return u"x"_s;
        };
        // Drops the calls of the first failure, so the comparison below sees the second run alone.
        g.busyCalls.clear();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, g.generator.generate(DocumentGenerator::Getting, order));
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
        QCOMPARE(g.percents.last(), 0);
        QVERIFY(scripted().openedUrls.isEmpty());
    }
};

KORVEL_TEST_MAIN(DocumentGeneratorTest)
#include "DocumentGeneratorTest.moc"
