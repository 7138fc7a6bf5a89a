// The renderer's layout and painting on sheets made here: the page setup read back, values
// through their number formats, page splits, print titles, merged areas, pictures, the
// header's and footer's codes.

#include "core/Exception.h"
#include "documents/HeaderFooterText.h"
#include "documents/NumberFormat.h"
#include "documents/SheetLayout.h"
#include "documents/SheetRenderer.h"
#include "tests/documents/PdfFacts.h"
#include "tests/documents/PdfWords.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::PdfFacts;
using korvel::test::PdfFont;
using korvel::test::PdfWords;

namespace {

// A sheet of rows 1..rows with a text in column A, one column of 20 characters.
void fillRows(XlsxWorkbook& book, int rows)
{
    book.createNew();
    // A fixed width keeps the column's size independent of the texts put into it.
    book.sheet().setColumnWidth(1, 1, XlsxSheet::widthForCharacters(20));
    for (int r = 1; r <= rows; ++r)
        book.setText(r, 1, u"строка "_s + QString::number(r));
}

PageSetup unscaled()
{
    // A PageSetup starts out fitted and centred, as thePageSetupReadsBackAsWritten shows. With
    // both off, one point of row height is one point on paper and column A begins right at the
    // left margin, so tests can expect exact positions. The left margin keeps its default of 0.6
    // inch, or 43.2 points.
    PageSetup page;
    page.fitToPage = false;
    page.centerHorizontally = false;
    page.top = page.bottom = 1; // 842 - 144 points of room on A4
    return page;
}

// Sets the C library's number locale for one scope, as Qt does from the desktop's LANG.
class NumericLocale
{
public:
    // Called with a null pointer, setlocale just reports the current name. The text it returns may
    // be overwritten by the next call, so it is copied into a QByteArray before the locale is
    // changed.
    explicit NumericLocale(const char* name) : m_before(std::setlocale(LC_NUMERIC, nullptr))
    {
        // setlocale returns null when the machine lacks that locale and then leaves the old one in
        // force. Callers ask ok(), or they would be testing under the wrong locale.
        m_ok = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // The number locale belongs to the whole process, so later tests would inherit it if it were
    // not put back.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_before.constData()); }
    bool ok() const { return m_ok; }

private:
    QByteArray m_before;
    bool m_ok = false;
};

// Plain copies of the figures a layout yields, so that one taken under the first locale can be
// compared with another taken under the second.
struct LaidOut
{
    QMarginsF margins;
    double scale = 0;
    QList<double> widths;
    qsizetype pages = 0;
};

// The layout is built inside this call, under whatever number locale is in force at that moment.
// The caller must therefore set the locale first.
LaidOut layOut(const XlsxWorkbook& book)
{
    const SheetLayout layout(book);
    LaidOut out;
    out.margins = layout.pageLayout().margins(QPageLayout::Point);
    out.scale = layout.scale();
    // The area's last column is included. These widths are in points before scaling; the scale is
    // recorded by itself.
    for (int c = layout.area().firstColumn; c <= layout.area().lastColumn; ++c)
        out.widths << layout.columnWidth(c);
    out.pages = layout.pages().size();
    return out;
}

} // namespace

class RenderTest : public QObject
{
    Q_OBJECT

private slots:
    void numbersAndDatesShowThroughTheirFormat_data()
    {
        // Rows with a built-in format id leave the code empty and the id alone decides. Id 164 is
        // the first that a workbook may give to a format of its own, and there the code decides.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        // The decimal sign is a comma whatever the format code writes, since codes always use the
        // point.
        QTest::newRow("general") << QVariant(1500.25) << 0 << QString() << u"1500,25"_s;
        QTest::newRow("two decimals") << QVariant(1500.5) << 2 << QString() << u"1500,50"_s;
        // Thousands are parted by a no-break space, U+00A0, so a number cannot be wrapped in the
        // middle. An ordinary space in the expected text would not match.
        QTest::newRow("grouped") << QVariant(1234567.0) << 3 << QString() << u"1\u00A0234\u00A0567"_s;
        QTest::newRow("rounded") << QVariant(2.675) << 1 << QString() << u"3"_s;
        QTest::newRow("percent") << QVariant(0.125) << 10 << QString() << u"12,50%"_s;
        // A second section takes negative numbers without their sign, as it brings its own marks:
        // -5 becomes "(5,0)", not "(-5,0)".
        QTest::newRow("negative section") << QVariant(-5.0) << 164 << u"0.0;(0.0)"_s << u"(5,0)"_s;
        // With a single section nothing else marks the number as negative, so the minus is added.
        QTest::newRow("minus kept") << QVariant(-5.0) << 164 << u"0.0"_s << u"-5,0"_s;
        // With three sections zero takes the third, and the quoted text there replaces the number
        // altogether.
        QTest::newRow("zero section") << QVariant(0.0) << 164 << u"0;-0;\"нет\""_s << u"нет"_s;
        // The backslash makes the space after it a literal, and the quotes do the same for the
        // currency's name.
        QTest::newRow("currency literal")
            << QVariant(300.0) << 164 << u"#,##0.00\\ \"руб.\""_s << u"300,00 руб."_s;
        // Of the bracketed tag just the sign before the hyphen is shown; the locale number behind
        // it is dropped.
        QTest::newRow("currency tag") << QVariant(300.0) << 164 << u"#,##0 [$₽-419]"_s << u"300 ₽"_s;
        // A # prints no digit that is not needed: 7.5 gives "7,5", where 0.00 would give "7,50".
        QTest::newRow("optional decimals") << QVariant(7.5) << 164 << u"0.##"_s << u"7,5"_s;
        QTest::newRow("date built in") << QVariant(QDate(2026, 3, 8)) << 14 << QString() << u"08.03.2026"_s;
        // A single d or m has no leading zero, and yy keeps the last two digits of the year.
        QTest::newRow("date code") << QVariant(QDate(2026, 3, 8)) << 164 << u"d/m/yy"_s << u"8/3/26"_s;
        // The month stands in the nominative, "март", even after a day number.
        QTest::newRow("month name") << QVariant(QDate(2026, 3, 8)) << 164 << u"d mmmm yyyy"_s
                                    << u"8 март 2026"_s;
        // The same letters mean the month in "dd.mm" and the minutes after "hh". Read as a month,
        // the second mm would show 03 instead of 05.
        QTest::newRow("minutes not months") << QVariant(QDateTime(QDate(2026, 3, 8), QTime(9, 5))) << 164
                                            << u"dd.mm.yyyy hh:mm"_s << u"08.03.2026 09:05"_s;
        // The fourth section is for texts, and @ stands for the cell's own text, here between two
        // quoted brackets.
        QTest::newRow("text section") << QVariant(u"ТВ"_s) << 164 << u"0;0;0;\"[\"@\"]\""_s << u"[ТВ]"_s;
        QTest::newRow("boolean") << QVariant(true) << 0 << QString() << u"ИСТИНА"_s;
    }
    void numbersAndDatesShowThroughTheirFormat()
    {
        QFETCH(QVariant, value);
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(NumberFormat::format(value, id, code), shown);
    }

    // Both renderers must measure text alike: the templates' fonts or their metric twins.
    void theTemplatesFontsResolveToTheirMetricTwins_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("drawnWith");
        QTest::newRow("Calibri") << u"Calibri"_s << u"Carlito"_s;
        QTest::newRow("Arial") << u"Arial"_s << u"Liberation Sans"_s;
        QTest::newRow("Times New Roman") << u"Times New Roman"_s << u"Liberation Serif"_s;
        // A cell format without a font name has to end in a definite font too, the same one as
        // Calibri.
        QTest::newRow("no name") << QString() << u"Carlito"_s;
    }
    void theTemplatesFontsResolveToTheirMetricTwins()
    {
        QFETCH(QString, name);
        QFETCH(QString, drawnWith);
        CellFormat format;
        format.fontName = name;
        format.fontSize = 10;
        format.bold = true;
        const QFont font = SheetLayout::fontOf(format);
        // QFont repeats what was asked for, while QFontInfo tells which font was really found. The
        // family and weight are therefore read from the latter.
        const QFontInfo info(font);
        QCOMPARE(info.family(), drawnWith);
        QVERIFY(info.bold());
        QCOMPARE(font.pointSizeF(), 10.0);
    }

    void theShippedTemplatesLayOutAlikeUnderEveryLocale_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Getting", "Sending", "Attention", "Success"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // Their margins and widths are fractions ("0.6", "18.71"), which a Russian desk's C
    // library would read as whole numbers.
    void theShippedTemplatesLayOutAlikeUnderEveryLocale()
    {
        QFETCH(QString, name);
        XlsxWorkbook book;
        // The templates are read from the source tree, so KORVEL_SOURCE_DIR must be set when the
        // test runs.
        book.open(qEnvironmentVariable("KORVEL_SOURCE_DIR") + u"/Documents/"_s + name + u".xltx"_s);
        LaidOut plain;
        {
            // The inner scope puts the earlier locale back before the Russian one is set, so the
            // two never overlap.
            const NumericLocale c("C");
            plain = layOut(book);
        }
        // This one stays in force to the end of the slot, so the second layout is built under it.
        // There "18.71" read by the C library would stop at the point and give 18.
        const NumericLocale russian(test::RussianCLocale);
        QVERIFY2(russian.ok(), "the Russian locale is not generated on this machine");
        const LaidOut onTheDesk = layOut(book);
        // Two layouts that both failed to read their margins would compare equal. More than 10
        // points shows that real values were read.
        QVERIFY(plain.margins.left() > 10 && plain.margins.top() > 10);
        QCOMPARE(onTheDesk.margins, plain.margins);
        QCOMPARE(onTheDesk.scale, plain.scale);
        QCOMPARE(onTheDesk.widths, plain.widths);
        QCOMPARE(onTheDesk.pages, plain.pages);
        // Some width of each template has a fraction of a point, which is what is at stake.
        QVERIFY(std::any_of(plain.widths.cbegin(), plain.widths.cend(),
                            [](double w) { return w != std::floor(w); }));
    }

    void theCellShowsItsFormattedValue()
    {
        XlsxWorkbook book;
        book.createNew();
        book.setNumber(2, 2, 1234.5);
        // The code is written with a comma for grouping and a point for decimals; the text shown
        // has a no-break space and a comma instead.
        book.applyStyle(CellRange::cell(2, 2), {StyleChange::NumberFormat, u"#,##0.00"_s});
        // No number format is applied here: setDate alone is enough for the cell to show as a
        // date.
        book.setDate(3, 2, QDate(2026, 1, 31));
        QCOMPARE(book.shownText(2, 2), u"1\u00A0234,50"_s);
        QCOMPARE(book.shownText(3, 2), u"31.01.2026"_s);
        // A cell that was never written shows an empty text.
        QCOMPARE(book.shownText(4, 2), QString());
    }

    void thePageSetupReadsBackAsWritten()
    {
        XlsxWorkbook book;
        book.createNew();
        // What a new sheet carries: A4 upright, the spreadsheet's margins, no fitting.
        PageSetup fresh = book.sheet().pageSetup();
        // These are checked on an untouched sheet, whose values differ from a PageSetup made in
        // code: this one is not fitted, while the one below is.
        QCOMPARE(fresh.paperSize, 9);
        QVERIFY(!fresh.landscape);
        QVERIFY(!fresh.fitToPage);
        QCOMPARE(fresh.left, 0.7);
        QCOMPARE(fresh.top, 0.75);
        QCOMPARE(fresh.scale, 100);

        // The fields set here differ from a new sheet's, so a value lost on the way to the file
        // cannot pass unnoticed. Fitting and centring are left alone and must come back as true,
        // the struct's defaults.
        PageSetup page;
        page.paperSize = 11;
        page.landscape = true;
        page.fitWidth = 1;
        page.fitHeight = 0;
        page.left = 0.25;
        page.bottom = 1.5;
        page.scale = 80;
        book.sheet().setPageSetup(page);
        // The breaks are handed over out of order on purpose: they read back ascending, as 12 and
        // 40.
        book.sheet().setRowBreaks({40, 12});
        book.setPrintArea(CellRange::parse(u"B2:F60"_s));

        QTemporaryDir dir;
        const QString path = dir.filePath(u"page.xlsx"_s);
        book.save(path);
        // A second workbook reads the file, so the values checked come from what was saved and not
        // from the first book's memory.
        XlsxWorkbook read;
        read.open(path);
        const PageSetup back = read.sheet().pageSetup();
        QCOMPARE(back.paperSize, 11);
        QVERIFY(back.landscape);
        QVERIFY(back.fitToPage);
        QCOMPARE(back.fitWidth, 1);
        QCOMPARE(back.fitHeight, 0);
        QCOMPARE(back.left, 0.25);
        QCOMPARE(back.bottom, 1.5);
        QCOMPARE(back.scale, 80);
        QVERIFY(back.centerHorizontally);
        QCOMPARE(read.sheet().rowBreaks(), QList<int>({12, 40}));
        QCOMPARE(read.printArea(), std::optional<CellRange>(CellRange::parse(u"B2:F60"_s)));
    }

    void rowsThatOverflowGoOnTheNextPage()
    {
        XlsxWorkbook book;
        fillRows(book, 100);
        // Fixed heights take the font out of the reckoning, so the page splits can be worked out
        // by hand.
        for (int r = 1; r <= 100; ++r)
            book.sheet().setRowHeight(r, 20);
        book.sheet().setPageSetup(unscaled());
        const SheetLayout layout(book);
        QCOMPARE(layout.scale(), 1.0);
        // (841.89 - 144) / 20 = 34.9: 34 rows a page.
        QCOMPARE(layout.pages().size(), 3);
        // The pages hold rows 1 to 34, 35 to 68 and 69 to 100. The 17.89 points left under row 34
        // are too few for another row of 20.
        QCOMPARE(layout.pages().at(0).lastRow, 34);
        QCOMPARE(layout.pages().at(1).firstRow, 35);
        QCOMPARE(layout.pages().at(2).lastRow, 100);
        // Each page starts at the top margin.
        const SheetLayout::Cell& first = layout.pages().at(1).cells.first();
        QCOMPARE(first.row, 35);
        QCOMPARE(first.rect.top(), 72.0);
        QCOMPARE(first.rect.height(), 20.0);
        // The default left margin of 0.6 inch puts column A at 43.2 points, as nothing is centred.
        QCOMPARE(first.rect.left(), 0.6 * 72);
        QCOMPARE(first.text, u"строка 35"_s);
    }

    void manualBreaksAndThePrintAreaDecidePages()
    {
        XlsxWorkbook book;
        fillRows(book, 30);
        book.sheet().setPageSetup(unscaled());
        // A break at row 5 means that row 5 is the last on its page. Within A3:A20 this gives rows
        // 3 to 5, 6 to 12 and 13 to 20.
        book.sheet().setRowBreaks({5, 12});
        book.setPrintArea(CellRange::parse(u"A3:A20"_s));
        const SheetLayout layout(book);
        QCOMPARE(layout.pages().size(), 3);
        QCOMPARE(layout.pages().at(0).firstRow, 3);
        QCOMPARE(layout.pages().at(0).lastRow, 5);
        QCOMPARE(layout.pages().at(1).firstRow, 6);
        QCOMPARE(layout.pages().at(1).lastRow, 12);
        QCOMPARE(layout.pages().at(2).lastRow, 20);
        for (const SheetLayout::Page& page : layout.pages())
            for (const SheetLayout::Cell& cell : page.cells)
                QVERIFY(cell.row >= 3 && cell.row <= 20);

        // Whole columns print down to the last row with cells.
        book.sheet().setRowBreaks({});
        // The open range ends at row 30, the last with text. Column B is empty but stays in the
        // area because it was asked for. With the manual breaks cleared, the 30 rows go on one
        // page.
        book.setPrintArea(CellRange::parse(u"A:B"_s));
        const SheetLayout columns(book);
        QCOMPARE(columns.area(), CellRange::parse(u"A1:B30"_s));
        QCOMPARE(columns.pages().size(), 1);
    }

    void fittingScalesToOnePageWideAndCentres()
    {
        XlsxWorkbook book;
        fillRows(book, 10);
        // A width of 200 makes the sheet wider than the paper, which the check of width against
        // room below confirms before the scale is judged.
        book.sheet().setColumnWidth(2, 2, 200);
        book.setText(1, 2, u"широкий столбец"_s);
        PageSetup page;
        page.fitToPage = true;
        page.fitWidth = 1;
        // A height of 0 sets no limit on the number of pages downwards, so the width alone decides
        // the scale.
        page.fitHeight = 0;
        book.sheet().setPageSetup(page);
        const SheetLayout layout(book);
        // The room is the paper's width less both side margins, which are kept in inches and so
        // multiplied by 72.
        const double room = layout.paperSize().width() - (page.left + page.right) * 72;
        const double width = layout.columnWidth(1) + layout.columnWidth(2);
        QVERIFY(width > room);
        QCOMPARE(layout.pages().size(), 1);
        QVERIFY(qAbs(layout.scale() - room / width) < 1e-9);
        const SheetLayout::Cell& a1 = layout.pages().first().cells.first();
        // columnWidth gives the width before scaling, while the cell's rectangle is already
        // scaled.
        QVERIFY(qAbs(a1.rect.width() - layout.columnWidth(1) * layout.scale()) < 1e-6);

        // A narrow sheet is not enlarged and stands in the middle of the paper.
        XlsxWorkbook narrow;
        fillRows(narrow, 3);
        narrow.sheet().setPageSetup(page);
        const SheetLayout small(narrow);
        // The scale stops at 1: a column of 20 characters is not stretched to fill the width.
        QCOMPARE(small.scale(), 1.0);
        const QRectF r = small.pages().first().cells.first().rect;
        // The middle is that of the space between the margins. The sheet has just column A, so the
        // centre of its first cell is the centre of the whole sheet.
        const double middle =
            page.left * 72 + (small.paperSize().width() - (page.left + page.right) * 72) / 2;
        QVERIFY(qAbs(r.center().x() - middle) < 1e-6);
    }

    void mergedAreasAndAutomaticRowHeights()
    {
        XlsxWorkbook book;
        book.createNew();
        book.sheet().setPageSetup(unscaled());
        for (int c = 1; c <= 3; ++c)
            book.sheet().setColumnWidth(c, c, XlsxSheet::widthForCharacters(10));
        book.setText(1, 1, u"Заголовок"_s);
        book.sheet().merge(CellRange::parse(u"A1:C2"_s));
        book.applyStyle(CellRange::parse(u"A1:C2"_s), {StyleChange::Border, u"box"_s});
        book.setText(3, 1, u"Крупно"_s);
        book.applyStyle(CellRange::cell(3, 1), {StyleChange::FontSize, 28});
        // The text has 59 characters in a column made for 10, so wrapping must give it more than
        // three lines.
        book.setText(4, 2, u"длинный текст, который переносится по словам в узкой ячейке"_s);
        book.applyStyle(CellRange::cell(4, 2), {StyleChange::WrapText, true});
        const SheetLayout layout(book);

        // Row 1 keeps the default height of 15 points, while rows 3 and 4 grow with a large font
        // and with wrapped lines. No height is set by hand in this test.
        QCOMPARE(layout.rowHeight(1), 15.0);
        QVERIFY(layout.rowHeight(3) > 28);
        QVERIFY(layout.rowHeight(4) >
                3 * SheetLayout::lineHeight(SheetLayout::fontOf(book.cellFormat(4, 2))));
        const QList<SheetLayout::Cell>& cells = layout.pages().first().cells;
        // The merged area is looked up by its first row. The iterator is checked before use, since
        // a missing cell would leave it at the end.
        const auto merged =
            std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.row == 1; });
        QVERIFY(merged != cells.end());
        QCOMPARE(merged->text, u"Заголовок"_s);
        // Three columns of equal width and two rows of 15 points make the rectangle, which is
        // unscaled here.
        QVERIFY(qAbs(merged->rect.width() - 3 * layout.columnWidth(1)) < 1e-6);
        QVERIFY(qAbs(merged->rect.height() - 30) < 1e-6);
        // The merged area's outline comes from the cells along it.
        QCOMPARE(merged->borderTop, u"thin"_s);
        // The bottom line belongs to the cells of row 2 and the right one to those of column C,
        // yet both are found on the single merged cell.
        QCOMPARE(merged->borderBottom, u"thin"_s);
        QCOMPARE(merged->borderRight, u"thin"_s);
        // The cells covered by the merge get no entry of their own; otherwise their empty boxes
        // would be laid out on top of the title.
        QCOMPARE(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.row <= 2; }), 1);
    }

    void cellsWithAStyleAloneTakeNoPage()
    {
        XlsxWorkbook book;
        fillRows(book, 3);
        // Alignment shows nothing on an empty cell, so the 197 rows styled here must not lengthen
        // the printout.
        book.applyStyle(CellRange::parse(u"A4:D200"_s), {StyleChange::Horizontal, u"right"_s});
        // A border is visible without any text, so it does widen the area: to column B and down to
        // row 6, but not to D200.
        book.applyStyle(CellRange::cell(6, 2), {StyleChange::Border, u"bottom"_s});
        book.sheet().setPageSetup(unscaled());
        const SheetLayout layout(book);
        QCOMPARE(layout.area(), CellRange::parse(u"A1:B6"_s));
        QCOMPARE(layout.pages().size(), 1);
    }

    void aTextRunsOnOverEmptyNeighboursOnly()
    {
        XlsxWorkbook book;
        book.createNew();
        book.sheet().setPageSetup(unscaled());
        book.setText(1, 1, u"Текст длиннее своей ячейки в несколько раз"_s);
        book.setText(2, 1, u"Текст длиннее своей ячейки в несколько раз"_s);
        book.setText(2, 2, u"сосед"_s);
        const SheetLayout layout(book);
        const QList<SheetLayout::Cell>& cells = layout.pages().first().cells;
        // rect is the cell itself and clip is how far its text may be painted. With B1 empty, the
        // clip reaches beyond the cell.
        QVERIFY(cells.at(0).clip.width() > cells.at(0).rect.width());
        // In row 2 the same text has a neighbour in B2, so it is cut at its own cell's edge.
        QCOMPARE(cells.at(1).clip, cells.at(1).rect);
    }

    void picturesAreDrawnWhereTheyAreAnchored()
    {
        XlsxWorkbook book;
        fillRows(book, 60);
        for (int r = 1; r <= 60; ++r)
            book.sheet().setRowHeight(r, 20);
        book.sheet().setPageSetup(unscaled());
        QImage red(10, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        // The picture is handed over as encoded PNG bytes, so the red square is first written into
        // memory through a buffer.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");

        SheetRenderer renderer(book);
        // On the second page: row 40, 10 points in and down, 40 by 20 points.
        renderer.setPictures({{40, 1, 10, 10, 40, 20, png}});
        QRectF where;
        // The result is the page's index counted from 0, so 1 is the second page; the rectangle
        // comes back through the last argument.
        QCOMPARE(renderer.layout().pictureRect({40, 1, 10, 10, 40, 20, png}, where), 1);
        // Page two starts with row 35, so five rows of 20 points lie above row 40. With the
        // margins and the offset of 10, the corner is at 53.2 across and 72 + 100 + 10 = 182 down.
        QCOMPARE(where, QRectF(0.6 * 72 + 10, 72 + 5 * 20 + 10, 40, 20));

        const QSizeF paper = renderer.layout().paperSize();
        for (int page : {0, 1}) {
            // The image has two pixels to the point, matching the painter's scale, so a position
            // in points is doubled before its pixel is read.
            QImage sheet(paper.toSize() * 2, QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter painter(&sheet);
            painter.scale(2, 2);
            renderer.paintPage(painter, page);
            // Painting has to be finished before the image's pixels are read.
            painter.end();
            const QColor inside = sheet.pixelColor((where.center() * 2).toPoint());
            // The red must appear on the second page and be absent from the first, so a picture
            // drawn on both would fail.
            QCOMPARE(inside == QColor(Qt::red), page == 1);
            // A spot 3 points up and left of the corner stays white, which shows that the picture
            // does not begin too early.
            QCOMPARE(sheet.pixelColor(((where.topLeft() - QPointF(3, 3)) * 2).toPoint()), QColor(Qt::white));
        }
    }

    void titleRowsRepeatAtTheTopOfEveryLaterPage()
    {
        XlsxWorkbook book;
        fillRows(book, 100);
        for (int r = 1; r <= 100; ++r)
            book.sheet().setRowHeight(r, 20);
        book.sheet().setPageSetup(unscaled());
        book.setPrintTitleRows(2, 3);
        const SheetLayout layout(book);
        QCOMPARE(layout.titleRows(), (std::optional<std::pair<int, int>>{{2, 3}}));
        // Page 1 holds its titles in place; the later ones hold two rows less than 34.
        const QList<std::pair<int, int>> expected{{1, 34}, {35, 66}, {67, 98}, {99, 100}};
        QCOMPARE(layout.pages().size(), expected.size());
        for (int p = 0; p < expected.size(); ++p) {
            const SheetLayout::Page& page = layout.pages().at(p);
            QCOMPARE(page.firstRow, expected[p].first);
            QCOMPARE(page.lastRow, expected[p].second);
            // A titleFirstRow of 0 means that nothing is repeated on the page.
            QCOMPARE(page.titleFirstRow, p == 0 ? 0 : 2);
            const QList<SheetLayout::Cell>& cells = page.cells;
            if (p == 0) {
                QCOMPARE(cells.first().row, 1);
                continue;
            }
            // The titles at the top margin, the page's own rows right below them.
            QCOMPARE(cells.at(0).row, 2);
            QCOMPARE(cells.at(0).text, u"строка 2"_s);
            QCOMPARE(cells.at(0).rect.top(), 72.0);
            QCOMPARE(cells.at(1).row, 3);
            QCOMPARE(cells.at(2).row, page.firstRow);
            // Two title rows of 20 points below the margin of 72 put the page's own first row at
            // 112.
            QCOMPARE(cells.at(2).rect.top(), 112.0);
            // The last page has rows 99 and 100, so its cells must end at 112 + 2 * 20 = 152.
            QCOMPARE(cells.last().rect.bottom(), 112.0 + 20 * (page.lastRow - page.firstRow + 1));
        }

        // A page that starts among the titles repeats those above it only; a manual break
        // still ends a page.
        book.sheet().setRowBreaks({2, 50});
        const SheetLayout broken(book);
        // The break after row 2 makes page two start with row 3, itself a title. Just row 2 is
        // repeated above it, or row 3 would print twice.
        QCOMPARE(broken.pages().at(1).firstRow, 3);
        QCOMPARE(broken.pages().at(1).titleFirstRow, 2);
        QCOMPARE(broken.pages().at(1).titleLastRow, 2);
        // One repeated row leaves room for 33 of the 34, which are rows 3 to 35.
        QCOMPARE(broken.pages().at(1).lastRow, 35);
        QCOMPARE(broken.pages().at(2).firstRow, 36);
        // The page could go on to row 67, but the break after row 50 ends it sooner.
        QCOMPARE(broken.pages().at(2).lastRow, 50);
        QCOMPARE(broken.pages().at(3).firstRow, 51);
        // From row 51 on the page lies below both titles, so the repeat runs through row 3 again.
        QCOMPARE(broken.pages().at(3).titleLastRow, 3);

        // Titles beyond the printed area print nowhere; removed, they are gone.
        book.sheet().setRowBreaks({});
        book.setPrintArea(CellRange::parse(u"A10:A100"_s));
        // Titles in rows 2 and 3 lie above the printed area's first row, 10, so the layout reports
        // none although the book still has them.
        QVERIFY(!SheetLayout(book).titleRows());
        book.setPrintArea(CellRange::parse(u"A1:A100"_s));
        // A pair of zeros removes the titles. The three pages counted below are the split of 34
        // rows a page again.
        book.setPrintTitleRows(0, 0);
        QVERIFY(!book.printTitleRows());
        QCOMPARE(SheetLayout(book).pages().size(), 3);
    }

    void headerAndFooterCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("parts"); // left, centre, right; lines joined by "|"
        QTest::newRow("page of pages")
            << u"&CСтраница &P из &N"_s << QStringList{{}, u"Страница 2 из 5"_s, {}};
        QTest::newRow("no part code is the centre")
            << u"Просто текст"_s << QStringList{{}, u"Просто текст"_s, {}};
        QTest::newRow("three parts") << u"&Lслева&Cпосередине&Rсправа"_s
                                     << QStringList{u"слева"_s, u"посередине"_s, u"справа"_s};
        // The number after &P is added to the page: for page 2, +10 gives 12 and -1 gives 1.
        QTest::newRow("page shifted") << u"&R&P+10 и &P-1"_s << QStringList{{}, {}, u"12 и 1"_s};
        // A doubled ampersand is one literal ampersand. In "&&P" the P that follows is therefore
        // plain text and not the page number.
        QTest::newRow("ampersand") << u"Ремонт && сервис &&P"_s
                                   << QStringList{{}, u"Ремонт & сервис &P"_s, {}};
        QTest::newRow("date and time") << u"&L&D&R&T"_s << QStringList{u"08.03.2026"_s, {}, u"09:05"_s};
        QTest::newRow("file, folder, sheet")
            << u"&L&F&C&Z&R&A"_s << QStringList{u"список.xlsx"_s, u"/tmp/документы"_s, u"Лист1"_s};
        QTest::newRow("two lines") << u"&Cпервая\nвторая"_s << QStringList{{}, u"первая|вторая"_s, {}};
        // The colour code takes exactly the six digits after &K, and the text starts right behind
        // them. The space between &G and &B is text as well and stays.
        QTest::newRow("fonts, sizes, colours and pictures leave no text")
            << u"&L&\"Tahoma,Bold\"&14&KFF0000Итого&G &B&I&U&S&X&Yконец"_s
            << QStringList{u"Итого конец"_s, {}, {}};
        // An ampersand at the very end has no letter to form a code with, so it is kept as text.
        QTest::newRow("a code cut short") << u"&Cтекст&"_s << QStringList{{}, u"текст&"_s, {}};
        // A font name without its closing quote takes in everything to the end, so "Arial" is not
        // printed.
        QTest::newRow("a font never closed") << u"&Cтекст&\"Arial"_s << QStringList{{}, u"текст"_s, {}};
        QTest::newRow("empty") << QString() << QStringList{{}, {}, {}};
    }
    void headerAndFooterCodes()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, parts);
        // The fields are fixed, the clock included, so the date and time rows give the same text
        // on any day.
        HeaderFooterText::Fields fields;
        fields.page = 2;
        fields.pages = 5;
        fields.now = QDateTime(QDate(2026, 3, 8), QTime(9, 5));
        fields.fileName = u"список.xlsx"_s;
        fields.folder = u"/tmp/документы"_s;
        fields.sheetName = u"Лист1"_s;
        const HeaderFooterText text(code, QFont(u"Carlito"_s, 11));
        QStringList shown;
        // The order left, centre, right must match the order of the expected parts in the data.
        for (const HeaderFooterText::Part part :
             {HeaderFooterText::Left, HeaderFooterText::Centre, HeaderFooterText::Right}) {
            QStringList lines;
            // A part is a list of lines and a line a list of runs, each with a font of its own.
            // Joining the runs leaves just the text, which is what this test compares.
            for (const HeaderFooterText::Line& line : text.lines(part, fields)) {
                QString joined;
                for (const HeaderFooterText::Run& run : line)
                    joined += run.text;
                lines << joined;
            }
            shown << lines.join(u'|');
        }
        QCOMPARE(shown, parts);
        // A header counts as empty when its code is empty, not when one of its parts has no text.
        QCOMPARE(text.isEmpty(), code.isEmpty());
    }

    void headerAndFooterFontsAndColours()
    {
        const HeaderFooterText text(
            u"&L&\"Tahoma,Bold Italic\"&14&KFF0000Итого&B &\"-,Regular\"&Kzz+000конец"_s,
            QFont(u"Carlito"_s, 11));
        const QList<HeaderFooterText::Line> lines = text.lines(HeaderFooterText::Left, {});
        QCOMPARE(lines.size(), 1);
        const HeaderFooterText::Line& line = lines.first();
        // A new run begins where the font changes: "Итого", then the space after &B, then "конец".
        QCOMPARE(line.size(), 3);
        QCOMPARE(line[0].text, u"Итого"_s);
        QCOMPARE(line[0].font.family(), u"Tahoma"_s);
        QCOMPARE(line[0].font.pointSizeF(), 14.0);
        QVERIFY(line[0].font.bold() && line[0].font.italic());
        QCOMPARE(line[0].color, QColor(Qt::red));
        // &B turns bold off again; "-" keeps the family, the style resets; a theme colour
        // keeps the colour.
        QCOMPARE(line[1].text, u" "_s);
        QVERIFY(!line[1].font.bold() && line[1].font.italic());
        QCOMPARE(line[2].text, u"конец"_s);
        QCOMPARE(line[2].font.family(), u"Tahoma"_s);
        QVERIFY(!line[2].font.bold() && !line[2].font.italic());
        QCOMPARE(line[2].font.pointSizeF(), 14.0);
        QCOMPARE(line[2].color, QColor(Qt::red));
        // A new part starts in the sheet's font.
        const HeaderFooterText parts(u"&L&B&20жирно&Rобычно"_s, QFont(u"Carlito"_s, 11));
        const HeaderFooterText::Run right = parts.lines(HeaderFooterText::Right, {}).first().first();
        QVERIFY(!right.font.bold());
        QCOMPARE(right.font.pointSizeF(), 11.0);
    }

    void aPdfIsTitledAndNamesItsFontSubsets()
    {
        QTemporaryDir dir;
        XlsxWorkbook book;
        fillRows(book, 80);
        // Ten bold rows bring in a second font next to the regular one, so the PDF must carry two
        // subsets.
        book.applyStyle(CellRange::parse(u"A1:A10"_s), {StyleChange::Bold, true});
        book.setTitle(u"Квитанция о получении в ремонт № 154"_s);
        const QString titled = dir.filePath(u"titled.pdf"_s);
        SheetRenderer(book).writePdf(titled);
        // A workbook without a title is named by its file.
        book.save(dir.filePath(u"Список фирм.xlsx"_s));
        XlsxWorkbook untitled;
        untitled.open(dir.filePath(u"Список фирм.xlsx"_s));
        // The file was saved from a book with a title, so the title is cleared here to make the
        // file's name count. It is taken without its suffix.
        untitled.setTitle(QString());
        const QString named = dir.filePath(u"named.pdf"_s);
        SheetRenderer(untitled).writePdf(named);
        try {
            QCOMPARE(PdfFacts::title(titled), u"Квитанция о получении в ремонт № 154"_s);
            QCOMPARE(PdfFacts::title(named), u"Список фирм"_s);
            // The names are rewritten and the objects moved: poppler reads it all without a word.
            QCOMPARE(PdfFacts::complaints(titled), QString());
            const QList<PdfFont> fonts = PdfFacts::fonts(titled);
            // The exact count also keeps the loop below from passing on an empty list.
            QCOMPARE(fonts.size(), 2); // regular and bold
            for (const PdfFont& f : fonts) {
                QVERIFY2(f.embedded && f.subset, qPrintable(f.name));
                // A subset's name starts with a tag of six letters and a plus sign, so the plus is
                // at index 6 and the font's own name must follow it.
                QVERIFY2(f.name.size() > 7 && f.name[6] == u'+', qPrintable(f.name));
            }
            const auto pages = PdfWords::read(titled);
            // The first word of the first page and the last of the last one show that the text
            // still reads after the fonts were renamed.
            QCOMPARE(pages.size(), 2);
            QCOMPARE(pages.first().first().text, u"строка"_s);
            QCOMPARE(pages.last().last().text, u"80"_s);
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

    // As the print dialog prints into a file: named after the document, the subsets tagged.
    void printingIntoAPdfFileIsTitledAndNamesItsSubsets()
    {
        QTemporaryDir dir;
        XlsxWorkbook book;
        fillRows(book, 30);
        book.setTitle(u"Список устройств"_s);
        const SheetRenderer renderer(book);
        // The document name is set before rendering, as render is where the title has to be
        // settled. The lambda returns the written file's path.
        const auto print = [&](const QString& name, const QString& docName) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath(name));
            printer.setDocName(docName);
            renderer.render(printer);
            return dir.filePath(name);
        };
        const QString untitled = print(u"untitled.pdf"_s, QString());
        const QString named = print(u"named.pdf"_s, u"Квитанция о выдаче аппарата № 154"_s);
        try {
            // An empty document name falls back to the workbook's title, while a name given to the
            // printer wins over it.
            QCOMPARE(PdfFacts::title(untitled), u"Список устройств"_s);
            QCOMPARE(PdfFacts::title(named), u"Квитанция о выдаче аппарата № 154"_s);
            for (const QString& pdf : {untitled, named}) {
                QCOMPARE(PdfFacts::complaints(pdf), QString());
                const QList<PdfFont> fonts = PdfFacts::fonts(pdf);
                // The loop would pass without checking anything if no fonts were listed.
                QVERIFY(!fonts.isEmpty());
                for (const PdfFont& f : fonts)
                    QVERIFY2(f.subset && f.name[6] == u'+', qPrintable(f.name));
                QCOMPARE(PdfWords::read(pdf).first().first().text, u"строка"_s);
            }
        } catch (const QString& why) {
            QFAIL(qPrintable(why));
        }
    }

    void aPdfHasThePagesOfTheLayout()
    {
        XlsxWorkbook book;
        fillRows(book, 100);
        for (int r = 1; r <= 100; ++r)
            book.sheet().setRowHeight(r, 20);
        book.sheet().setPageSetup(unscaled());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.pdf"_s);
        SheetRenderer(book).writePdf(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The character after "/Page" is part of each pattern so that the page tree's "/Type
        // /Pages" is not counted. The three pages are those of 100 rows of 20 points at 34 a page.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
                 3);

        // The folders in this path do not exist. The renderer has to report that by throwing
        // FileError, so that a caller does not take the PDF for written.
        QVERIFY_THROWS_EXCEPTION(FileError, SheetRenderer(book).writePdf(dir.filePath(u"no/such/out.pdf"_s)));
    }
};

KORVEL_TEST_MAIN(RenderTest)
#include "RenderTest.moc"
