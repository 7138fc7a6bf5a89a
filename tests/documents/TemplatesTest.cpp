/*
 * Checks the delivered document templates from their making to the printed page. The templates are
 * first compared with what the template maker writes, then copied into a temporary program folder,
 * where an order fixture fills them through the document generator. The filled workbook is
 * reopened and compared with its template for texts, layout, print settings and barcode. Further
 * tests pass templates or documents through LibreOffice and read back its workbook, CSV or PDF.
 * The tests share no state, since each builds its own order and folder, but the templates must be
 * installed before a document is generated.
 */
#include "data/OrderRow.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "documents/templatemaker/TemplateMaker.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::LibreOffice;
using korvel::test::OrderFixture;

namespace {

// Reads the sheet row by row from A1 to the last used cell, so callers can ask whether a value
// stands anywhere without knowing its cell. A sheet with no used range gives an empty list.
QStringList allTexts(const XlsxWorkbook& book)
{
    QStringList texts;
    const std::optional<CellRange> used = book.sheet().usedRange();
    if (!used)
        return texts;
    // The bounds are the last used row and column themselves, so both loops include them.
    for (int r = 1; r <= used->lastRow; ++r)
        for (int c = 1; c <= used->lastColumn; ++c)
            texts << book.cellText(r, c);
    return texts;
}

// The two receipts carry the receipt number's barcode under the number, in B7.
bool hasBarcode(int tag)
{
    // These two tags decide in several tests whether exactly one barcode or none is expected.
    return tag == DocumentGenerator::Getting || tag == DocumentGenerator::Sending;
}

// The receipt on issue lists the parts in B:E from row 31; each part after the first takes
// the span of the first.
QList<CellRange> listSpans(int tag, int parts)
{
    // For three parts this gives B32:E32 and B33:E33. The span of the first part, in row 31, is
    // already in the template, so one part or none adds nothing.
    QList<CellRange> spans;
    if (tag == DocumentGenerator::Sending)
        for (int k = 1; k < parts; ++k)
            spans << CellRange{31 + k, 2, 31 + k, 5};
    return spans;
}

} // namespace

// Tests with a _data function run once for each document tag or table row. Helpers that run
// outside programs report failure by throwing a QString, which is caught in each test and turned
// into a test failure with its text.
class TemplatesTest : public QObject
{
    Q_OBJECT

private slots:
    // Guards against a template that was changed by hand, or a maker that was changed without its
    // templates being written again.
    void theDeliveredTemplatesAreWhatTheToolWrites()
    {
        QTemporaryDir made;
        TemplateMaker::makeAll(made.path());
        // Both listings are sorted by name, so they can be compared as lists.
        const QStringList names = QDir(made.path()).entryList({u"*.xltx"_s}, QDir::Files, QDir::Name);
        // Two empty folders would also compare equal; naming two known templates rules that out.
        QVERIFY(names.contains(u"Getting.xltx"_s) && names.contains(u"Label58x40.xltx"_s));
        QCOMPARE(QDir(OrderFixture::sourceDocuments()).entryList({u"*.xltx"_s}, QDir::Files, QDir::Name),
                 names);
        for (const QString& name : names) {
            // The packages are compared by their unpacked parts, not as files, so differences in
            // how the archive was packed don't count.
            const ZipPackage delivered =
                ZipPackage::read(QDir(OrderFixture::sourceDocuments()).filePath(name));
            const ZipPackage fresh = ZipPackage::read(QDir(made.path()).filePath(name));
            // With the names equal, going through the parts of one package covers both.
            QCOMPARE(delivered.names(), fresh.names());
            for (const QString& part : fresh.names())
                QVERIFY2(delivered.part(part) == fresh.part(part), qPrintable(name + u": "_s + part));
            // The content type is what marks the file as a template; a filled document must carry
            // the one for a plain workbook, which the next test checks.
            QVERIFY(delivered.part(u"[Content_Types].xml"_s).contains("spreadsheetml.template.main+xml"));
        }
    }

    void everyTemplateIsFilledForAnOrder_data() { OrderFixture::addDocumentTags(); }
    void everyTemplateIsFilledForAnOrder()
    {
        QFETCH(int, tag);
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        // The returned path is that of the finished document, which is opened again from disk for
        // the checks.
        const QString shown = f.generate(program.path(), tag, f.full);
        QVERIFY(QFileInfo::exists(shown));

        XlsxWorkbook doc;
        doc.open(shown);
        XlsxWorkbook original;
        // This generator is made without a spreadsheet factory because it is asked for nothing but
        // the template's path.
        original.open(DocumentGenerator(program.path(), {}).templatePath(tag));

        // A token is a name of Latin letters in square brackets. The pattern is anchored at the
        // start, so it catches cells that begin with a token left unfilled.
        const QStringList texts = allTexts(doc);
        static const QRegularExpression token(u"^\\[[A-Za-z]+\\]"_s);
        for (const QString& text : texts)
            QVERIFY2(!token.match(text).hasMatch(), qPrintable(text));
        // Every template names the client, the receipt and the workshop.
        for (const QString& value : {u"Сидорова Анна Павловна"_s, u"154"_s, u"Мастерская \"Корвель\""_s,
                                     u"33-44-55"_s, u"Телевизор Рубин 714"_s})
            QVERIFY2(texts.contains(value), qPrintable(value));
        // Shows that the template did hold a token, so its absence from the document means that it
        // was replaced.
        QVERIFY(allTexts(original).contains(u"[ClientName]"_s));

        // The layout of the template is kept; the parts' list adds its rows' spans.
        QCOMPARE(doc.sheet().mergedRanges(), original.sheet().mergedRanges() + listSpans(tag, 3));
        // Without this, two sheets that had both lost their merged cells would pass the comparison
        // above.
        QVERIFY(!doc.sheet().mergedRanges().isEmpty());
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(doc.sheet().columnWidth(c), original.sheet().columnWidth(c));
        // Printed at full size whatever the program: no fit to the page, no scale.
        const QByteArray sheetXml = doc.package().part(doc.sheetPartName());
        QVERIFY(sheetXml.contains(R"(<pageSetUpPr fitToPage="0"/>)"));
        QVERIFY(!sheetXml.contains("scale="));
        QVERIFY(sheetXml.contains(R"(paperSize="9")"));
        const std::optional<CellRange> printed = doc.printArea();
        QVERIFY(printed.has_value());
        // The list of three parts is printed whole.
        CellRange expected = *original.printArea();
        // The list starts in row 31, so three parts end in row 33. The other documents keep the
        // print area of their template.
        if (tag == DocumentGenerator::Sending)
            expected.lastRow = 33;
        QCOMPARE(printed->address(), expected.address());
        // The title's font and the line under row 4 stand as samples that the cell styles survived
        // filling.
        QCOMPARE(doc.cellFormat(1, 1).fontSize, 14.0);
        QVERIFY(doc.cellFormat(1, 1).bold);
        QCOMPARE(doc.cellFormat(4, 1).borderBottom, u"thin"_s);
        QVERIFY(doc.package().part(u"[Content_Types].xml"_s).contains("spreadsheetml.sheet.main+xml"));

        const QList<SheetPicture> pictures = doc.pictures();
        // A document without a barcode must have no picture at all; the checks after the return
        // below concern the two receipts.
        QCOMPARE(pictures.size(), hasBarcode(tag) ? 1 : 0);
        if (!hasBarcode(tag))
            return;
        // scripts/install-deps.sh --test installs it: a missing reader is a fault of the set-up.
        if (BarcodeReader::zbarimg().isEmpty())
            QFAIL("zbarimg is not on PATH");
        // The number stands in B6 and its barcode in B7, directly beneath.
        QCOMPARE(doc.cellText(6, 2), u"154"_s);
        QCOMPARE(pictures[0].row, 7);
        QCOMPARE(pictures[0].column, 2);
        // Within its row and column, so it covers no text.
        QVERIFY(pictures[0].height <= doc.sheet().rowPoints(7));
        QVERIFY(pictures[0].width <= doc.sheet().columnPoints(2));
        try {
            // The image is taken from the workbook itself, so this tests the drawn barcode before
            // any printing or scaling. Comparing with a list of one also fails if the reader finds
            // a second code.
            QCOMPARE(BarcodeReader::readBytes(pictures[0].image, program.path()), QStringList{u"154"_s});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

    void theReceiptOnIssueListsThePartsAndTheSumsInWords()
    {
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        XlsxWorkbook doc;
        // The order used here has three parts, which the rows below rely on.
        doc.open(f.generate(program.path(), DocumentGenerator::Sending, f.full));
        QCOMPARE(doc.cellText(30, 2), u"Наименование"_s);
        const QStringList names{u"Блок питания"_s, u"Кабель"_s, u"Транзистор"_s};
        const QStringList prices{u"350"_s, u"20,5"_s, u"45"_s};
        // The parts take rows 31, 32 and 33, with the name in column B and the price in column F.
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(doc.cellText(31 + k, 2), names[k]);
            QCOMPARE(doc.cellText(31 + k, 6), prices[k]);
            QCOMPARE(doc.cellFormat(31 + k, 6).horizontal, u"right"_s);
            // The name wraps within its span B:E, so a long one isn't cut at the price.
            QVERIFY(doc.cellFormat(31 + k, 2).wrapText);
        }
        const QStringList texts = allTexts(doc);
        // The parts make 350 + 20.5 + 45 = 415.5, and with the work at 1200 the total is 1615.5.
        // The texts are compared whole, so the double space and the trailing space in the sums in
        // words count.
        for (const QString& value :
             {u"1200 руб."_s, u"Тысяча двести  руб.00 коп. "_s, u"415,5 руб."_s,
              u"Четыреста пятнадцать  руб.50 коп. "_s, u"1615,5 руб."_s, u"6 мес."_s, u"12.08.2026"_s,
              u"08.03.2026"_s, u"замена строчного трансформатора"_s, u"Орлова Е.Б."_s})
            QVERIFY2(texts.contains(value), qPrintable(value));
    }

    // A template edited and saved in LibreOffice is still a template the program fills.
    void aTemplateSavedByLibreOfficeIsFilledToo_data() { OrderFixture::addDocumentTags(); }
    void aTemplateSavedByLibreOfficeIsFilledToo()
    {
        // scripts/install-deps.sh --test installs it: a missing reader is a fault of the set-up.
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not on PATH");
        QFETCH(int, tag);
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        // The template is resaved and put back under the same path, so the generator finds it just
        // as it finds a delivered one.
        const QString templatePath = DocumentGenerator(program.path(), {}).templatePath(tag);
        QString resaved;
        try {
            resaved = LibreOffice::resaveAsXlsx(templatePath, program.filePath(u"resaved"_s));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // QFile::copy doesn't overwrite an existing file, so the old template has to go first.
        QFile::remove(templatePath);
        QVERIFY(QFile::copy(resaved, templatePath));

        XlsxWorkbook original;
        // This is LibreOffice's version of the template, so the layout below is compared with what
        // LibreOffice wrote and not with the delivered file.
        original.open(templatePath);
        // If the resaving had lost the tokens, the search for leftover ones would pass without
        // anything having been filled.
        QVERIFY(allTexts(original).contains(u"[ClientName]"_s));
        XlsxWorkbook doc;
        doc.open(f.generate(program.path(), tag, f.full));
        static const QRegularExpression token(u"^\\[[A-Za-z]+\\]"_s);
        const QStringList texts = allTexts(doc);
        for (const QString& text : texts)
            QVERIFY2(!token.match(text).hasMatch(), qPrintable(text));
        QVERIFY(texts.contains(u"Сидорова Анна Павловна"_s));
        QVERIFY(texts.contains(u"Мастерская \"Корвель\""_s));
        QCOMPARE(doc.sheet().mergedRanges(), original.sheet().mergedRanges() + listSpans(tag, 3));
        QCOMPARE(doc.cellFormat(1, 1).fontSize, 14.0);
        QVERIFY(doc.cellFormat(1, 1).bold);
        // The barcode goes into LibreOffice's sheet as into ours.
        const QList<SheetPicture> pictures = doc.pictures();
        // The position is checked in the workbook first; the scan below then shows that
        // LibreOffice draws the picture readably.
        QCOMPARE(pictures.size(), hasBarcode(tag) ? 1 : 0);
        if (hasBarcode(tag)) {
            QCOMPARE(pictures[0].row, 7);
            QCOMPARE(pictures[0].column, 2);
            if (BarcodeReader::zbarimg().isEmpty() || BarcodeReader::pdftoppm().isEmpty())
                QFAIL("zbarimg or pdftoppm is not on PATH");
            try {
                // The filled document goes through a PDF and an image of its first page at 300
                // dots per inch, so the code is read as it would be from paper.
                const QString pdf = LibreOffice::convertToPdf(doc.fileName(), program.filePath(u"pdf"_s));
                const QString page = BarcodeReader::firstPage(pdf, 300, program.filePath(u"pdf"_s));
                QCOMPARE(BarcodeReader::read(page), QStringList{u"154"_s});
            } catch (const QString& why) {
                QFAIL(qPrintable(why));
            }
        }
        // LibreOffice's own parts come through.
        QVERIFY(doc.package().contains(u"docProps/app.xml"_s));
        // The part is compared with the resaved template byte for byte: the program must carry
        // over parts that it doesn't write itself.
        QCOMPARE(doc.package().part(u"docProps/app.xml"_s),
                 ZipPackage::read(resaved).part(u"docProps/app.xml"_s));
    }

    // Work with kopecks, a twelve-month guarantee, no parts: every figure reads right in
    // LibreOffice, and no token is left on paper.
    void aKopeckOrderReadsRightInLibreOffice_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QStringList>("expected");
        // The sum is expected with a decimal comma and both kopeck digits.
        const QString full = u"1234,56 руб."_s;
        QTest::newRow("acceptance") << int(DocumentGenerator::Getting) << QStringList{u"Смирнов Олег"_s};
        // With no parts recorded, their sum must read as zero in figures and in words, not stay
        // blank. The guarantee runs from 12 February 2026 for twelve months, hence 12.02.2027.
        QTest::newRow("issue") << int(DocumentGenerator::Sending)
                               << QStringList{full,         u"Тысяча двести тридцать четыре  руб.56 коп. "_s,
                                              u"0 руб."_s,  u"Ноль  руб.00 коп. "_s,
                                              u"12 мес."_s, u"12.02.2027"_s};
        QTest::newRow("warning") << int(DocumentGenerator::Attention) << QStringList{full};
        QTest::newRow("ready") << int(DocumentGenerator::Success) << QStringList{full};
    }
    void aKopeckOrderReadsRightInLibreOffice()
    {
        if (LibreOffice::program().isEmpty())
            QSKIP("libreoffice is not on PATH");
        QFETCH(int, tag);
        QFETCH(QStringList, expected);
        OrderFixture f(u"sqlite"_s);
        Database& db = f.t.db();
        const qint64 client =
            db.append(u"Clients"_s, {u"Смирнов Олег"_s, u"ул. Мира 3"_s, QString(), QString(), false, false});
        // The fields given as an empty QVariant are stored without a value, so the test also
        // covers tokens that have nothing to put in their place.
        const qint64 order = db.append(u"MainTable"_s, OrderRow()
                                                           .clientId(client)
                                                           .status(3)
                                                           .getDate(QDate(2026, 2, 1))
                                                           .model(u"М1"_s)
                                                           .number(QVariant())
                                                           .complection(QVariant())
                                                           .diagnose(QVariant())
                                                           .docNum(300)
                                                           .values());
        // 1234.56 has no exact binary form, which makes it a good probe for rounding in the
        // figures and in the words.
        db.append(u"Repaired"_s, {order, QDate(2026, 2, 10), 1234.56, u"пайка"_s});
        // The end of the guarantee is stored as a date, so the twelve months on the receipt have
        // to be worked out from the two dates.
        db.append(u"Sended"_s, {order, QDate(2026, 2, 12), QDate(2026, 2, 12).addMonths(12)});
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        const QString shown = f.generate(program.path(), tag, order);
        QString csv;
        try {
            // The CSV holds the values as LibreOffice shows them, so number formats are tested
            // along with the contents.
            csv = LibreOffice::sheetAsCsv(shown, program.filePath(u"csv"_s));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // The pattern isn't anchored here, because the CSV is one long text and a token could
        // stand anywhere in it.
        static const QRegularExpression token(u"\\[[A-Za-z]+\\]"_s);
        QVERIFY2(!token.match(csv).hasMatch(), qPrintable(token.match(csv).captured()));
        for (const QString& text : expected)
            QVERIFY2(csv.contains(text), qPrintable(text + u"\n"_s + csv));
        // 11 months would mean that the guarantee was counted one short. Runs of nines or zeros
        // would be the tail of a binary fraction, such as 1234.5599999 in place of 1234.56.
        for (const QString& wrong : {u"11 мес."_s, u"99999"_s, u"00000"_s})
            QVERIFY2(!csv.contains(wrong), qPrintable(wrong));
    }

    void generatedDocumentsOpenInLibreOffice_data() { OrderFixture::addDocumentTags(); }
    void generatedDocumentsOpenInLibreOffice()
    {
        // scripts/install-deps.sh --test installs it: a missing reader is a fault of the set-up.
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not on PATH");
        QFETCH(int, tag);
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir program;
        OrderFixture::installTemplates(program.path());
        const QString shown = f.generate(program.path(), tag, f.full);
        QString pdf;
        try {
            pdf = LibreOffice::convertToPdf(shown, program.filePath(u"pdf"_s));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        // One A4 page each.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The PDF is binary, and Latin-1 maps each byte to one character, so the pattern can
        // search it without decoding errors.
        const QByteArray bytes = file.readAll();
        // The last character class keeps out /Type /Pages, the node that groups the pages, so the
        // count is that of the pages themselves.
        static const QRegularExpression page(u"/Type\\s*/Page[^s]"_s);
        QCOMPARE(QString::fromLatin1(bytes).count(page), 1);

        // The barcode scans from the printed page, right under the receipt number.
        if (BarcodeReader::zbarimg().isEmpty() || BarcodeReader::pdftoppm().isEmpty())
            QFAIL("zbarimg or pdftoppm is not on PATH");
        try {
            constexpr int Dpi = 300;
            const QString image = BarcodeReader::firstPage(pdf, Dpi, program.filePath(u"pdf"_s));
            // Documents without a barcode are scanned too and must give an empty list, so nothing
            // else on the page may read as a code.
            QCOMPARE(BarcodeReader::read(image), hasBarcode(tag) ? QStringList{u"154"_s} : QStringList{});
            if (!hasBarcode(tag))
                return;
            // The rectangle is in points, as the conversion below assumes. The first 154 on the
            // page is taken for the printed receipt number, and the barcode is looked for relative
            // to it.
            const QRectF number = BarcodeReader::firstWord(pdf, u"154"_s, program.filePath(u"pdf"_s));
            QVERIFY(!number.isEmpty());
            // From the number's left edge less a little, down one row of 38 pt and as wide as
            // column B (130 pt).
            const auto pixels = [](double points) { return int(points * Dpi / 72); };
            // At 300 dots per inch a point is 300/72 pixels, so the 140 by 44 points become 583 by
            // 183 pixels. That is the column and row with some points to spare, small enough that
            // a code placed elsewhere would be missed.
            const QRect under(pixels(number.left() - 6), pixels(number.bottom()), pixels(140), pixels(44));
            QCOMPARE(BarcodeReader::read(BarcodeReader::crop(image, under)), QStringList{u"154"_s});
            // 600 points cover the width of an A4 page, about 595. The strip from the top of the
            // page down to the number must hold no code, so the barcode isn't above it.
            const QRect above(0, 0, pixels(600), pixels(number.top()));
            QCOMPARE(BarcodeReader::read(BarcodeReader::crop(image, above)), QStringList{});
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }
};

KORVEL_TEST_MAIN(TemplatesTest)
#include "TemplatesTest.moc"
