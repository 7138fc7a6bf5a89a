// The main grid's export on paper: a list of many pages keeps its heading row on every page
// and numbers its pages, as LibreOffice prints the saved workbook and as the program's own
// renderer draws it; the PDF the program writes is titled and carries font subsets.

#include "data/Schema.h"
#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "register/MainTableQuery.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/PdfFacts.h"
#include "tests/documents/PdfWords.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::LibreOffice;
using korvel::test::PdfFacts;
using korvel::test::PdfFont;
using korvel::test::PdfWord;
using korvel::test::PdfWords;

namespace {

constexpr int Rows = 150;
constexpr double Tolerance = 3 / 25.4 * 72; // 3 mm

// The main grid with every one of its columns shown, as the register's captions give them.
struct Grid
{
    Grid() : model(Rows, int(Schema::captions().size()))
    {
        for (const CaptionDef& c : Schema::captions()) {
            titles << c.fieldCaption;
            widths << c.width;
            types << MainTableQuery::columnType(c.fieldName);
        }
        for (int r = 0; r < Rows; ++r) {
            const QVariantList values{qlonglong(1000 + r),
                                      QDate(2025, 1, 1).addDays(r).toString(u"dd.MM.yyyy"_s),
                                      u"Телевизор Рубин %1"_s.arg(r),
                                      u"Клиент %1"_s.arg(r),
                                      u"Петров"_s,
                                      qlonglong(5000 + r),
                                      u"Телевизор"_s,
                                      u"Рубин"_s,
                                      u"714"_s,
                                      u"SN%1"_s.arg(r),
                                      u"ул. Ленина, %1"_s.arg(r),
                                      u"22-50-33"_s,
                                      QString(),
                                      u"пульт"_s,
                                      u"нет звука"_s,
                                      QString(),
                                      u"срочно"_s};
            for (int c = 0; c < model.columnCount(); ++c)
                model.setItem(r, c, new QStandardItem(values.value(c).toString()));
        }
    }
    QStandardItemModel model;
    QStringList titles;
    QList<int> widths;
    QList<ColumnType> types;
};

// The words of one line: those whose middle lies within half a line of the first's.
QList<PdfWord> lineOf(const QList<PdfWord>& words, const PdfWord& first)
{
    QList<PdfWord> line;
    for (const PdfWord& w : words)
        if (std::abs(w.box.center().y() - first.box.center().y()) < first.box.height() / 2)
            line << w;
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.box.x() < b.box.x(); });
    return line;
}

const PdfWord* find(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// What a page shows of the list: the heading's words and the page's number line.
struct PrintedPage
{
    const PdfWord* heading = nullptr;   // "Аппарат" of the heading row
    const PdfWord* firstItem = nullptr; // the topmost serial number: the page's first order
    QString numberLine;
    QRectF numberBox;
};

PrintedPage readPage(const QList<PdfWord>& words)
{
    PrintedPage page;
    page.heading = find(words, u"Аппарат"_s);
    for (const PdfWord& w : words)
        if (w.text.startsWith(u"SN"_s) && (!page.firstItem || w.box.y() < page.firstItem->box.y()))
            page.firstItem = &w;
    if (const PdfWord* number = find(words, u"Страница"_s)) {
        const QList<PdfWord> line = lineOf(words, *number);
        page.numberLine = PdfWords::line(line);
        page.numberBox = number->box;
    }
    return page;
}

} // namespace

class PrintedExportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_shown;
    QString m_ours;
    QList<double> m_drawn; // the progress told while m_ours was drawn
    QString m_theirs;

    void keep(const QString& file, const QString& name)
    {
        if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(file, QDir(keep).filePath(name));
        }
    }

private slots:
    void initTestCase()
    {
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not on PATH");
        if (PdfWords::program().isEmpty())
            QFAIL("pdftotext (poppler-utils) is not on PATH");
        Grid grid;
        MainTableExport exporter(
            [this] { return std::make_unique<OoxmlSpreadsheet>(m_dir.filePath(u"out"_s)); });
        exporter.setProcessEvents({});
        m_shown = exporter.exportTable(grid.model, grid.titles, grid.widths, grid.types, 1);
        QVERIFY(QFileInfo::exists(m_shown));

        // As the program draws the shown workbook into a PDF.
        XlsxWorkbook book;
        book.open(m_shown);
        m_ours = m_dir.filePath(u"ours.pdf"_s);
        SheetRenderer(book).writePdf(m_ours, [this](double drawn) { m_drawn << drawn; });
        try {
            m_theirs = LibreOffice::convertToPdf(m_shown, m_dir.filePath(u"lo"_s));
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        keep(m_shown, u"export.xlsx"_s);
        keep(m_ours, u"export-ours.pdf"_s);
        keep(m_theirs, u"export-lo.pdf"_s);
    }

    // A long list drawn into a PDF tells how far it is after each page.
    void theDrawingToldItsProgressPageByPage()
    {
        QList<QList<PdfWord>> pages;
        try {
            pages = PdfWords::read(m_ours);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        QCOMPARE(m_drawn.size(), pages.size());
        for (int i = 0; i < m_drawn.size(); ++i)
            QVERIFY2(qFuzzyCompare(m_drawn[i], double(i + 1) / double(pages.size())),
                     qPrintable(QString::number(i)));
    }

    void everyPageShowsTheHeadingAndItsNumber_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::newRow("LibreOffice") << false;
        QTest::newRow("renderer") << true;
    }
    void everyPageShowsTheHeadingAndItsNumber()
    {
        QFETCH(bool, ours);
        QList<QList<PdfWord>> pages;
        try {
            pages = PdfWords::read(ours ? m_ours : m_theirs);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        const QString total = QString::number(pages.size());
        for (int p = 0; p < pages.size(); ++p) {
            const PrintedPage page = readPage(pages[p]);
            const QString where = u"page %1: "_s.arg(p + 1);
            QVERIFY2(page.heading, qPrintable(where + u"no heading"_s));
            QVERIFY2(page.firstItem, qPrintable(where + u"no order"_s));
            QVERIFY2(page.heading->box.bottom() <= page.firstItem->box.top(),
                     qPrintable(where + u"the heading is not above the list"_s));
            QCOMPARE(page.numberLine, u"Страница %1 из %2"_s.arg(p + 1).arg(total));
            // In the bottom margin, below every word of the list.
            for (const PdfWord& w : pages[p])
                if (w.text != u"Страница"_s && std::abs(w.box.center().y() - page.numberBox.center().y()) > 2)
                    QVERIFY2(w.box.bottom() < page.numberBox.top(),
                             qPrintable(where + w.text + u" is below the page number"_s));
        }
    }

    // With every column shown, each column's share of the page is narrow: the orders' numbers,
    // receipt numbers and dates still print whole, not as "###".
    void numbersAndDatesReadWhole_data() { everyPageShowsTheHeadingAndItsNumber_data(); }
    void numbersAndDatesReadWhole()
    {
        QFETCH(bool, ours);
        QString printed; // a cut neighbour may touch a value, which then reads as one word with it
        try {
            for (const QList<PdfWord>& page : PdfWords::read(ours ? m_ours : m_theirs))
                printed += PdfWords::line(page) + u' ';
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        for (int r = 0; r < Rows; ++r)
            for (const QString& value : {QString::number(1000 + r), QString::number(5000 + r),
                                         QDate(2025, 1, 1).addDays(r).toString(u"dd.MM.yyyy"_s)})
                QVERIFY2(printed.contains(value), qPrintable(value + u" is not printed whole"_s));
    }

    void theRendererPlacesThemWhereLibreOfficeDoes()
    {
        QList<QList<PdfWord>> ourPages;
        QList<QList<PdfWord>> theirPages;
        try {
            ourPages = PdfWords::read(m_ours);
            theirPages = PdfWords::read(m_theirs);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        QCOMPARE(ourPages.size(), theirPages.size());
        for (int p : {1, int(ourPages.size()) - 1}) {
            const PrintedPage mine = readPage(ourPages[p]);
            const PrintedPage theirs = readPage(theirPages[p]);
            QVERIFY(mine.heading && theirs.heading && mine.firstItem && theirs.firstItem);
            const auto near = [](const QRectF& a, const QRectF& b) {
                return std::abs(a.center().x() - b.center().x()) <= Tolerance &&
                       std::abs(a.center().y() - b.center().y()) <= Tolerance;
            };
            QVERIFY2(near(mine.heading->box, theirs.heading->box),
                     qPrintable(u"heading, page %1"_s.arg(p + 1)));
            QVERIFY2(near(mine.firstItem->box, theirs.firstItem->box),
                     qPrintable(u"first device, page %1"_s.arg(p + 1)));
            QCOMPARE(mine.firstItem->text, theirs.firstItem->text);
            QVERIFY2(near(mine.numberBox, theirs.numberBox),
                     qPrintable(u"page number, page %1"_s.arg(p + 1)));
        }
    }

    void thePdfIsTitledAndCarriesFontSubsets()
    {
        try {
            QCOMPARE(PdfFacts::complaints(m_ours), QString());
            // The name the shown file goes by, which LibreOffice takes from the workbook too.
            QCOMPARE(PdfFacts::title(m_ours), u"Список устройств"_s);
            QCOMPARE(PdfFacts::title(m_theirs), u"Список устройств"_s);
            const QList<PdfFont> fonts = PdfFacts::fonts(m_ours);
            QVERIFY(!fonts.isEmpty());
            for (const PdfFont& f : fonts) {
                QVERIFY2(f.embedded && f.subset, qPrintable(f.name + u" ("_s + f.type + u')'));
                QVERIFY2(f.name.size() > 7 && f.name[6] == u'+', qPrintable(f.name));
            }
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        const qint64 ourSize = QFileInfo(m_ours).size();
        const qint64 theirSize = QFileInfo(m_theirs).size();
        qInfo("the export's PDF: ours %lld bytes, LibreOffice's %lld bytes", ourSize, theirSize);
        QVERIFY2(ourSize < theirSize * 3 / 2, qPrintable(u"%1 against %2"_s.arg(ourSize).arg(theirSize)));
    }
};

KORVEL_TEST_MAIN(PrintedExportTest)
#include "PrintedExportTest.moc"
