// How the renderer sets a cell's text in its cell, on a small sheet made here and drawn by
// the program and by LibreOffice: a number too wide for its column (a General number
// shortened, anything else a row of "#"), text wrapped over lines in rows fitted to it, and
// text shrunk to its cell.

#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "tests/documents/LibreOffice.h"
#include "tests/documents/PdfWords.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::LibreOffice;
using korvel::test::PdfWord;
using korvel::test::PdfWords;

namespace {

constexpr double Tolerance = 3 / 25.4 * 72;
// How near a cell's edge a number's form may come before the two programs may differ on it.
constexpr double Borderline = 1.5;

// The column widths, in characters, the numbers are tried in: columns B, D, F, H and J, with a
// narrow empty column between them so no two cells' texts read as one word.
constexpr double NumberWidths[] = {3, 5, 7, 9, 11};
constexpr int NumberColumns[] = {2, 4, 6, 8, 10};

struct NumberCase
{
    const char* name;
    QVariant value;
    QString format; // empty: General
};

const QList<NumberCase>& numberCases()
{
    static const QList<NumberCase> cases{
        {"decimals", 1234567.89, {}},           {"fourteen digits", 12345678901234.0, {}},
        {"negative", -98765.4321, {}},          {"small", 0.000123456, {}},
        {"grouped", 1234567.89, u"#,##0.00"_s}, {"date", QDate(2026, 3, 8), u"dd.mm.yyyy"_s},
    };
    return cases;
}

const QString LongText =
    u"Константинопольский-Преображенский Вячеслав Александрович, Самарская область, г. Новокуйбышевск"_s;

// The words of a page that lie within rect, grown by tolerance, in reading order.
QList<PdfWord> wordsIn(const QList<PdfWord>& page, const QRectF& rect, double tolerance)
{
    QList<PdfWord> found;
    const QRectF area = rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    for (const PdfWord& w : page)
        if (area.contains(w.box.center()))
            found << w;
    return found;
}

// A number's form without its separators, which the locales LibreOffice runs under differ in.
QString digits(QString text)
{
    static const QRegularExpression separators(u"[^0-9E+-]"_s);
    return text.remove(separators);
}

bool onlyHashes(const QString& text)
{
    static const QRegularExpression hashes(u"^#+$"_s);
    return hashes.match(text).hasMatch();
}

} // namespace

class CellTextTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // scripts/install-deps.sh --test installs both: a missing one is a fault of the set-up.
        if (LibreOffice::program().isEmpty())
            QFAIL("libreoffice is not on PATH");
        if (PdfWords::program().isEmpty())
            QFAIL("pdftotext (poppler-utils) is not on PATH");
        QVERIFY(m_dir.isValid());

        OoxmlSpreadsheet sheet(m_dir.path());
        sheet.addWorkbook();
        XlsxWorkbook& book = sheet.workbook();
        PageSetup page;
        page.fitToPage = false;
        page.centerHorizontally = false;
        book.sheet().setPageSetup(page);
        book.sheet().setColumnWidth(1, 11, XlsxSheet::widthForCharacters(1));
        for (int i = 0; i < 5; ++i)
            book.sheet().setColumnWidth(NumberColumns[i], NumberColumns[i],
                                        XlsxSheet::widthForCharacters(NumberWidths[i]));

        // Numbers: one row each, in the five widths.
        for (int k = 0; k < numberCases().size(); ++k) {
            const NumberCase& n = numberCases().at(k);
            for (const int c : NumberColumns) {
                sheet.setCellValue(2 * k + 1, c, n.value);
                if (!n.format.isEmpty())
                    book.applyStyle(CellRange::cell(2 * k + 1, c), {StyleChange::NumberFormat, n.format});
            }
        }
        // Text: wrapped over B:J and within one narrow cell, shrunk over B:F and within one cell.
        const auto text = [&](const QString& address, const StyleChange& style) {
            const CellRange range = CellRange::parse(address);
            sheet.selectRange(address);
            if (!range.isSingleCell())
                sheet.mergeSelection();
            book.applyStyle(range, style);
            sheet.setCellText(range.firstRow, range.firstColumn, LongText);
        };
        text(u"B14:J14"_s, {StyleChange::WrapText, true});
        text(u"H16"_s, {StyleChange::WrapText, true});
        text(u"B18:F18"_s, {StyleChange::ShrinkToFit, true});
        text(u"J20"_s, {StyleChange::ShrinkToFit, true});
        m_file = m_dir.filePath(u"cells.xlsx"_s);
        sheet.saveAs(m_file);

        m_book.open(m_file);
        const SheetRenderer renderer(m_book);
        const QString ours = m_dir.filePath(u"ours.pdf"_s);
        renderer.writePdf(ours);
        m_layout = std::make_unique<SheetLayout>(m_book);
        if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty()) {
            QFile::remove(QDir(keep).filePath(u"cells-ours.pdf"_s));
            QFile::copy(ours, QDir(keep).filePath(u"cells-ours.pdf"_s));
        }
        try {
            m_ours = PdfWords::read(ours).value(0);
            const QString theirs = LibreOffice::convertToPdf(m_file, m_dir.filePath(u"lo"_s));
            m_theirs = PdfWords::read(theirs).value(0);
            if (const QString keep = qEnvironmentVariable("KORVEL_KEEP_RENDERED"); !keep.isEmpty()) {
                QFile::remove(QDir(keep).filePath(u"cells-lo.pdf"_s));
                QFile::copy(theirs, QDir(keep).filePath(u"cells-lo.pdf"_s));
            }
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
        QCOMPARE(m_layout->pages().size(), 1);
    }

    // As LibreOffice shows it: the same shorter form of a General number, and "#" where it
    // shows "#"; ours fills the cell with them.
    void aNumberTooWideShowsShorterOrAsHashes_data()
    {
        QTest::addColumn<int>("row");
        for (int k = 0; k < numberCases().size(); ++k)
            QTest::newRow(numberCases().at(k).name) << 2 * k + 1;
    }
    void aNumberTooWideShowsShorterOrAsHashes()
    {
        QFETCH(int, row);
        for (const int c : NumberColumns) {
            const QRectF rect = cellRect(row, c);
            const QString mine = PdfWords::line(wordsIn(m_ours, rect, 0.5));
            const QString theirs = PdfWords::line(wordsIn(m_theirs, rect, 1));
            const QString where =
                u"%1: ours \"%2\", LibreOffice's \"%3\""_s.arg(CellRange::cellName(row, c), mine, theirs);
            QVERIFY2(!mine.isEmpty() && !theirs.isEmpty(), qPrintable(where));
            if (onlyHashes(mine)) {
                const PdfWord word = wordsIn(m_ours, rect, 0.5).first();
                QVERIFY2(word.box.width() > 0.6 * rect.width() || mine.size() == 1, qPrintable(where));
            }
            // LibreOffice writes three "#" whatever the width.
            if ((onlyHashes(mine) && onlyHashes(theirs)) || digits(mine) == digits(theirs))
                continue;
            // Otherwise only where LibreOffice lets a form wider than its cell stand, or where
            // the form one of them takes all but touches the cell's edges.
            const QFont font = SheetLayout::fontOf(m_book.cellFormat(row, c));
            const auto width = [&](const QString& text) {
                return onlyHashes(text) ? 0.0 : SheetLayout::textWidth(font, text);
            };
            const double room = rect.width() - 2 * SheetLayout::Padding;
            QVERIFY2(width(theirs) > room + Borderline ||
                         std::abs(std::max(width(mine), width(theirs)) - room) < Borderline,
                     qPrintable(where));
        }
        QVERIFY(!onlyHashes(PdfWords::line(wordsIn(m_ours, cellRect(row, 10), 0.5))));
    }

    void shorterFormsOfAGeneralNumber()
    {
        // Ours, in the spreadsheets' forms: fewer decimals, then fewer digits of the
        // scientific form, then "#".
        QCOMPARE(shown(1, 8), u"1234567,9"_s);
        QCOMPARE(shown(1, 6), u"1234568"_s);
        QCOMPARE(shown(1, 4), u"1E+06"_s);
        QVERIFY(onlyHashes(shown(1, 2)));
        QCOMPARE(shown(3, 8), u"1,235E+13"_s);
        QCOMPARE(shown(7, 4), u"0"_s);
        // A format of its own is not shortened.
        QVERIFY(onlyHashes(shown(9, 8)));
        QVERIFY(!onlyHashes(shown(9, 10)));
    }

    // Wrapped and shrunk texts read whole, within their cells, in both.
    void textWrapsOrShrinksWithinItsCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wrapped over B:J") << 14 << 2 << false;
        QTest::newRow("wrapped in one cell") << 16 << 8 << false;
        QTest::newRow("shrunk over B:F") << 18 << 2 << true;
        QTest::newRow("shrunk in one cell") << 20 << 10 << true;
    }
    void textWrapsOrShrinksWithinItsCell()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, oneLine);
        const QRectF rect = cellRect(row, column);
        // The row was fitted to its lines; a shrunk one keeps its height.
        QCOMPARE(m_book.sheet().rowHeight(row) > 0, !oneLine);
        // Every letter, in order: a word wider than the cell is broken between letters.
        const QString letters = QString(LongText).remove(u' ');
        for (const bool ours : {true, false}) {
            const QList<PdfWord> words = wordsIn(ours ? m_ours : m_theirs, rect, ours ? 0.5 : Tolerance);
            QVERIFY2(PdfWords::line(words).remove(u' ') == letters,
                     qPrintable((ours ? u"ours: "_s : u"LibreOffice's: "_s) + PdfWords::line(words)));
            double top = words.first().box.top();
            double bottom = words.first().box.bottom();
            for (const PdfWord& w : words) {
                top = std::min(top, w.box.top());
                bottom = std::max(bottom, w.box.bottom());
            }
            if (oneLine)
                QVERIFY2(bottom - top < 0.8 * (words.first().box.height() * 2),
                         qPrintable(PdfWords::line(words)));
            else
                QVERIFY2(bottom - top > 2 * words.first().box.height(), qPrintable(PdfWords::line(words)));
        }
        if (oneLine) {
            // Smaller than the font, to fit.
            const QList<PdfWord> words = wordsIn(m_ours, rect, 0.5);
            QVERIFY(words.first().box.height() <
                    0.9 * SheetLayout::lineHeight(SheetLayout::fontOf(m_book.cellFormat(row, column))));
        }
    }

private:
    QRectF cellRect(int row, int column) const
    {
        for (const SheetLayout::Cell& cell : m_layout->pages().first().cells)
            if (cell.row == row && cell.column == column)
                return cell.rect;
        return {};
    }
    QString shown(int row, int column) const
    {
        return PdfWords::line(wordsIn(m_ours, cellRect(row, column), 0.5));
    }

    QTemporaryDir m_dir;
    QString m_file;
    XlsxWorkbook m_book;
    std::unique_ptr<SheetLayout> m_layout;
    QList<PdfWord> m_ours;
    QList<PdfWord> m_theirs;
};

KORVEL_TEST_MAIN(CellTextTest)
#include "CellTextTest.moc"
