// The counter printers' templates filled for an order and drawn at 203 dpi: every macro is
// expanded, the barcode scans from the dots, a label stays one label, a roll is as long as
// its content, and the templates in Documents are what the tool writes.

#include "core/Exception.h"
#include "counterprint/CounterDocument.h"
#include "counterprint/PageRaster.h"
#include "documents/XlsxWorkbook.h"
#include "documents/templatemaker/CounterTemplateMaker.h"
#include "tests/counterprint/PrinterBytes.h"
#include "tests/documents/BarcodeReader.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/OrderFixture.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::BarcodeReader;
using korvel::test::LibreOffice;
using korvel::test::OrderFixture;

namespace {

// Fills the counter templates through CounterDocument and looks at the outcome in three forms: the
// cell texts of the workbook, the dots drawn at 203 dpi, and the PDFs LibreOffice makes of the
// saved files. A label is drawn by label() and a receipt by roll(), both cut to the head's width;
// PageRaster draws the same workbook as whole pages, to show what lies outside. The cell texts,
// gathered row by row without the empty ones, also serve to compare the templates in Documents
// with freshly made ones.
QStringList cellTexts(const XlsxWorkbook& book)
{
    QStringList texts;
    const std::optional<CellRange> used = book.sheet().usedRange();
    // A sheet with nothing in it has no used range; the test of used then ends the loop at once
    // and the list stays empty. Rows and columns count from 1.
    for (int r = 1; used && r <= used->lastRow; ++r)
        for (int c = 1; c <= used->lastColumn; ++c)
            if (const QString text = book.cellText(r, c); !text.isEmpty())
                texts << text;
    return texts;
}

} // namespace

class CounterTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void filledAndDrawnAt203Dpi_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("paperMm");
        // Less than the paper for a roll, 384 dots for 58 mm, and all of it for a label, 464 dots
        // for the same 58 mm.
        QTest::addColumn<int>("dots"); // the head's width
        QTest::addColumn<QString>("file");
        QTest::newRow("acceptance 58")
            << int(CounterDocument::ReceiptOnAcceptance) << 58 << 384 << u"GettingRoll58.xltx"_s;
        QTest::newRow("acceptance 80")
            << int(CounterDocument::ReceiptOnAcceptance) << 80 << 576 << u"GettingRoll80.xltx"_s;
        QTest::newRow("issue 58") << int(CounterDocument::ReceiptOnIssue) << 58 << 384
                                  << u"SendingRoll58.xltx"_s;
        QTest::newRow("issue 80") << int(CounterDocument::ReceiptOnIssue) << 80 << 576
                                  << u"SendingRoll80.xltx"_s;
        QTest::newRow("label 58x40") << int(CounterDocument::Label) << 58 << 464 << u"Label58x40.xltx"_s;
        QTest::newRow("label 40x30") << int(CounterDocument::Label) << 40 << 320 << u"Label40x30.xltx"_s;
    }
    void filledAndDrawnAt203Dpi()
    {
        QFETCH(int, kind);
        QFETCH(int, paperMm);
        QFETCH(int, dots);
        QFETCH(QString, file);
        OrderFixture f(u"sqlite"_s);
        const QString path = CounterDocument::templatePath(OrderFixture::sourceDocuments(),
                                                           CounterDocument::Kind(kind), paperMm);
        QCOMPARE(QFileInfo(path).fileName(), file);
        CounterDocument doc(path,
                            {f.attributes(f.full), f.parts(f.full), f.currencySuffix(), f.intakeDate(f.full)},
                            QDate(2026, 3, 8), CounterDocument::title(CounterDocument::Kind(kind)));
        QVERIFY(doc.name().endsWith(u" № 154"_s));

        const QStringList texts = cellTexts(doc.sheet().workbook());
        // A macro left unexpanded is Latin letters in square brackets; Russian text in brackets
        // does not match and may stay.
        static const QRegularExpression token(u"\\[[A-Za-z]+\\]"_s);
        for (const QString& text : texts)
            QVERIFY2(!token.match(text).hasMatch(), qPrintable(text));
        // The receipt number, the client and the device. The list's contains compares whole cells,
        // so each value must fill a cell of its own; being part of a longer text is not enough.
        for (const QString& value : {u"154"_s, u"Сидорова Анна Павловна"_s, u"Телевизор Рубин 714"_s})
            QVERIFY2(texts.contains(value), qPrintable(value + u" not in "_s + texts.join(u" | "_s)));

        const bool label = kind == CounterDocument::Label;
        const MonoRaster raster = label ? doc.label(203, dots) : doc.roll(203, dots);
        QCOMPARE(raster.width(), dots);
        QTemporaryDir dir;
        // Set this variable to a folder to keep the drawings for looking at; otherwise they vanish
        // with the temporary one. The folder must exist, as saving an image does not create it.
        const QString shot = qEnvironmentVariable("KORVEL_COUNTER_SHOTS");
        const QString image =
            QDir(shot.isEmpty() ? dir.path() : shot).filePath(QFileInfo(file).baseName() + u".png"_s);
        QVERIFY(raster.toImage().save(image));
        if (label) {
            QCOMPARE(raster.height(), paperMm == 58 ? 320 : 240);
            // The last four rows must be white: on a label 320 dots high, ink may reach row 315.
            // Content cut off by the label's edge would leave ink right up to it.
            QVERIFY(raster.lastInkedRow() < raster.height() - 4); // nothing runs off the label
        } else {
            // The template's page is 297 mm long, which is 2373 dots at 203 dpi; a roll of that
            // height would feed blank paper after the text.
            QVERIFY(raster.height() < int(297 / 25.4 * 203)); // as long as the content, not the page
            QVERIFY(raster.height() > 600);
        }
        // Nothing is drawn where the head does not reach: the paper's dots outside it are white.
        const PageRaster pages(doc.sheet().workbook(), 203);
        for (int p = 0; p < pages.pageCount(); ++p) {
            const MonoRaster paper = pages.page(p);
            // The head sits in the middle of the paper. On paper 464 dots wide with a head of 384,
            // left is 40, and only columns 40 to 423 may hold ink.
            const int left = (paper.width() - dots) / 2;
            for (int y = 0; y < paper.height(); ++y)
                for (int x = 0; x < paper.width(); ++x)
                    if (x < left || x >= left + dots)
                        QVERIFY2(!paper.dot(x, y), qPrintable(u"page %1 dot %2,%3"_s.arg(p).arg(x).arg(y)));
        }
        if (label)
            QCOMPARE(pages.pageCount(), 1);
        // The large label also carries the number as a QR code.
        const QStringList codes =
            file == u"Label58x40.xltx"_s ? QStringList{u"154"_s, u"154"_s} : QStringList{u"154"_s};
        QCOMPARE(BarcodeReader::read(image), codes);
    }

    // The bare order (no client, no master, no parts) still gives a document; with no receipt
    // number there is no barcode, and no token is left.
    void bareOrderGivesALabelWithoutBarcode()
    {
        OrderFixture f(u"sqlite"_s);
        CounterDocument doc(
            CounterDocument::templatePath(OrderFixture::sourceDocuments(), CounterDocument::Label, 58),
            {f.attributes(f.bare), f.parts(f.bare), f.currencySuffix(), f.intakeDate(f.bare)},
            QDate(2026, 3, 8), CounterDocument::title(CounterDocument::Label));
        // Stricter than the pattern used for the full order: no cell may even begin with a
        // bracket.
        for (const QString& text : cellTexts(doc.sheet().workbook()))
            QVERIFY2(!text.startsWith(u'['), qPrintable(text));
        // The barcode is a picture in the workbook, so without a number the workbook must have no
        // picture at all, not an empty or broken one.
        QVERIFY(doc.sheet().workbook().pictures().isEmpty());
    }

    void aMissingTemplateNamesItsPath()
    {
        try {
            // The constructor itself has to throw, with the path in the message so that the desk
            // can tell which file to put back. Only DocumentError counts; another type of
            // exception is not taken for it.
            CounterDocument doc(u"/nonexistent/Documents/Label58x40.xltx"_s, {}, QDate(2026, 3, 8), u"x"_s);
            QFAIL("no error");
        } catch (const DocumentError& e) {
            QVERIFY2(e.message().contains(u"/nonexistent/Documents/Label58x40.xltx"_s),
                     qPrintable(e.message()));
        }
    }

    // Editable like the sheet templates: filled and opened in LibreOffice, each prints on its
    // own paper, a label on one label, with the client on it.
    void libreOfficePrintsThemOnTheirPaper()
    {
        // Fails rather than skips, so a machine without LibreOffice does not pass as if the papers
        // had been checked.
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not installed");
        OrderFixture f(u"sqlite"_s);
        QTemporaryDir dir;
        const DocumentGenerator::Order order{f.attributes(f.full), f.parts(f.full), f.currencySuffix(),
                                             f.intakeDate(f.full)};
        struct Paper
        {
            CounterDocument::Kind kind;
            int widthMm;
            double heightMm; // 0: the roll's page
        };
        // In LibreOffice the roll keeps its template's page of 297 mm; only the program's own
        // drawing cuts it to the content.
        const Paper papers[] = {{CounterDocument::Label, 58, 40},
                                {CounterDocument::Label, 40, 30},
                                {CounterDocument::ReceiptOnIssue, 80, 297}};
        QStringList files;
        for (const Paper& p : papers) {
            CounterDocument doc(
                CounterDocument::templatePath(OrderFixture::sourceDocuments(), p.kind, p.widthMm), order,
                QDate(2026, 3, 8), CounterDocument::title(p.kind));
            // The name takes the list's size before the new entry is added: doc0.xlsx, doc1.xlsx,
            // doc2.xlsx.
            files << dir.filePath(u"doc%1.xlsx"_s.arg(files.size()));
            doc.sheet().saveAs(files.last());
        }
        QStringList pdfs;
        try {
            // Reports trouble by throwing a plain QString, which the catch below turns into a
            // failed test with that text.
            pdfs = LibreOffice::convertAllToPdf(files, dir.path());
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        QCOMPARE(pdfs.size(), 3);
        // Relies on the PDFs coming back in the order of the files, since each is held against the
        // paper with the same index.
        for (int i = 0; i < pdfs.size(); ++i) {
            QProcess info;
            info.start(u"pdfinfo"_s, {pdfs[i]});
            QVERIFY(info.waitForFinished(30000));
            const QString facts = QString::fromUtf8(info.readAllStandardOutput());
            const QRegularExpressionMatch size =
                QRegularExpression(u"Page size: +([\\d.]+) x ([\\d.]+)"_s).match(facts);
            QVERIFY2(size.hasMatch(), qPrintable(facts));
            // In points, 58 x 40 mm is 164.4 x 113.4 and 80 x 297 mm is 226.8 x 841.9. The 1.5
            // points allowed are about half a millimetre.
            QVERIFY2(std::abs(size.captured(1).toDouble() - papers[i].widthMm / 25.4 * 72) < 1.5 &&
                         std::abs(size.captured(2).toDouble() - papers[i].heightMm / 25.4 * 72) < 1.5,
                     qPrintable(facts));
            // The line end after the 1 keeps 10 or more pages from passing for one.
            QVERIFY2(facts.contains(QRegularExpression(u"Pages: +1\\n"_s)), qPrintable(facts));
            QProcess text;
            text.start(u"pdftotext"_s, {pdfs[i], u"-"_s});
            QVERIFY(text.waitForFinished(30000));
            QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(u"Сидорова"_s));
        }
    }

    // Fails when the tool or a template in Documents is changed without the other, so the two have
    // to be changed together.
    void theDeliveredTemplatesAreWhatTheToolWrites()
    {
        QTemporaryDir made;
        CounterTemplateMaker::makeAll(made.path());
        for (const QString& name : CounterTemplateMaker::names()) {
            XlsxWorkbook delivered;
            delivered.open(QDir(OrderFixture::sourceDocuments()).filePath(name));
            XlsxWorkbook fresh;
            fresh.open(QDir(made.path()).filePath(name));
            // The contents are compared, not the files' bytes: the cell texts in their order and
            // the width of the paper.
            QCOMPARE(cellTexts(delivered), cellTexts(fresh));
            QCOMPARE(delivered.sheet().pageSetup().paperWidthMm, fresh.sheet().pageSetup().paperWidthMm);
            // Two widths that are both unset would be equal as well, so the width must also be a
            // real one.
            QVERIFY(delivered.sheet().pageSetup().paperWidthMm > 0);
        }
    }
};

KORVEL_TEST_MAIN(CounterTemplateTest)
#include "CounterTemplateTest.moc"
