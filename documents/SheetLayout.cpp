/*
 * Turns a filled sheet into pages of positioned cells, in paper points. The constructor does all
 * the work in a fixed order: it settles the printed area, the paper and the width of a digit,
 * measures columns and rows, derives the scale, splits the area into runs of columns and rows, and
 * only then places the cells. Row heights, column widths and their running sums stay unscaled in
 * sheet points; the scale comes in where positions are turned into paper points. After
 * construction the object is only read, by cell pages and by picture lookup. The static font and
 * text measures stand apart from this and serve other code without a layout.
 */
#include "documents/SheetLayout.h"

#include "core/Exception.h"
#include "documents/CellText.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// What a row grows by beyond its tallest line of text.
constexpr double RowPadding = 0.6;

// Text is measured on an image of 720 dots per inch, so a point is ten dots and hinting at
// screen sizes does not creep into the layout.
constexpr double MeasureDotsPerPoint = 10;

// The one-pixel image is never drawn on: it only lends its resolution to QFontMetricsF. Whoever
// measures with it must divide the result by MeasureDotsPerPoint to get points.
const QImage& measuringDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // QImage keeps its resolution in whole dots per metre: 720 / 0.0254 = 28346.46, rounded to
        // 28346.
        const int dotsPerMeter = int(std::lround(72 * MeasureDotsPerPoint / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

void substituteFonts()
{
    // The initializer of a local static runs once per process, so the table, which Qt shares among
    // all fonts, is filled by the first call and later calls cost nothing.
    static const bool done = [] {
        // The metric twins: text set in them takes the room the original would.
        QFont::insertSubstitution(u"Calibri"_s, u"Carlito"_s);
        QFont::insertSubstitution(u"Cambria"_s, u"Caladea"_s);
        QFont::insertSubstitution(u"Arial"_s, u"Liberation Sans"_s);
        QFont::insertSubstitution(u"Helvetica"_s, u"Liberation Sans"_s);
        QFont::insertSubstitution(u"Times New Roman"_s, u"Liberation Serif"_s);
        QFont::insertSubstitution(u"Courier New"_s, u"Liberation Mono"_s);
        return true;
    }();
    Q_UNUSED(done);
}

// The paper for a page setup's numeric code. A code not listed here, an absent one included, gives
// A4.
QPageSize paperOf(int code)
{
    switch (code) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 3:
        return QPageSize(QPageSize::Tabloid);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 12:
        return QPageSize(QPageSize::B4);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// The runs of sizes that fit into room each, breaking also after the listed indexes.
QList<std::pair<int, int>> runs(const QList<double>& sizes, double room, const QList<int>& breaksAfter,
                                int first)
{
    // Greedy: an item joins the current run until the next one would pass the room. With sizes 40,
    // 50, 30, room 100 and first 3, the third item would make 120, so the runs are (3, 4) and (5,
    // 5). No sizes give no runs.
    QList<std::pair<int, int>> result;
    int start = 0;
    double used = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // The test i > start lets an item wider than the room have a run of its own; without it an
        // empty run would be added before it. The 0.01 absorbs rounding in the sums, so that
        // content scaled to fit exactly does not spill over.
        if (i > start && used + sizes.at(i) > room + 0.01) {
            result.append({first + start, first + i - 1});
            start = i;
            used = 0;
        }
        used += sizes.at(i);
        // breaksAfter holds sheet indexes, hence first + i. A break after the last item is passed
        // over, as the closing run ends there anyway.
        if (breaksAfter.contains(first + i) && i + 1 < sizes.size()) {
            result.append({first + start, first + i});
            start = i + 1;
            used = 0;
        }
    }
    if (start < sizes.size())
        result.append({first + start, first + int(sizes.size()) - 1});
    return result;
}

// Turns the format's alignment names into Qt flags, one horizontal and one vertical. Horizontal
// names not handled here fall to the left, vertical ones to the bottom.
Qt::Alignment alignmentOf(const CellFormat& format, const QVariant& value)
{
    Qt::Alignment a;
    const QString& h = format.horizontal;
    if (h == u"center"_s || h == u"centerContinuous"_s)
        a = Qt::AlignHCenter;
    else if (h == u"right"_s)
        a = Qt::AlignRight;
    else if (h == u"justify"_s || h == u"distributed"_s)
        a = Qt::AlignJustify;
    else if (h.isEmpty() || h == u"general"_s) {
        // Without an explicit alignment the type of the value decides: booleans are centred,
        // numbers and dates go right, the rest goes left. It must be the typed value, since the
        // shown text of a number is a string too.
        const int type = value.typeId();
        if (type == QMetaType::Bool)
            a = Qt::AlignHCenter;
        else if (type == QMetaType::Double || type == QMetaType::QDate || type == QMetaType::QDateTime)
            a = Qt::AlignRight;
        else
            a = Qt::AlignLeft;
    } else
        a = Qt::AlignLeft;
    const QString& v = format.vertical;
    if (v == u"top"_s)
        a |= Qt::AlignTop;
    else if (v == u"center"_s || v == u"justify"_s || v == u"distributed"_s)
        a |= Qt::AlignVCenter;
    else
        a |= Qt::AlignBottom;
    return a;
}

} // namespace

QFont SheetLayout::fontOf(const CellFormat& format)
{
    // The substitutions have to be in place before the font is resolved for measuring or painting,
    // or a missing family would be replaced by one with other widths.
    substituteFonts();
    QFont font(format.fontName.isEmpty() ? u"Calibri"_s : format.fontName);
    // setPointSizeF() needs a size above zero, so a format without one gets 11 points, as one
    // without a name gets Calibri.
    font.setPointSizeF(format.fontSize > 0 ? format.fontSize : 11);
    font.setBold(format.bold);
    font.setItalic(format.italic);
    font.setUnderline(format.underline);
    font.setKerning(false);
    return font;
}

double SheetLayout::textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font, &measuringDevice()).horizontalAdvance(text) / MeasureDotsPerPoint;
}

double SheetLayout::lineHeight(const QFont& font)
{
    return QFontMetricsF(font, &measuringDevice()).lineSpacing() / MeasureDotsPerPoint;
}

SheetLayout::SheetLayout(const XlsxWorkbook& book, int pageLimit)
{
    const XlsxSheet& sheet = book.sheet();
    // Read first, because the search for the printed area below, measure() and place() all consult
    // it.
    m_merged = sheet.mergedRanges();
    if (const std::optional<CellRange> printArea = book.printArea()) {
        m_area = *printArea;
        // Whole columns or rows print as far as the sheet has cells.
        const std::optional<CellRange> used = sheet.usedRange();
        // A print area of whole columns ends at the last possible row. It is cut back to the last
        // used row, but never above its own first row, so at least one row is left. The same goes
        // for whole rows below.
        if (m_area.coversWholeColumns())
            m_area.lastRow = used ? std::max(m_area.firstRow, used->lastRow) : m_area.firstRow;
        if (m_area.coversWholeRows())
            m_area.lastColumn = used ? std::max(m_area.firstColumn, used->lastColumn) : m_area.firstColumn;
    } else if (const std::optional<CellRange> used = sheet.usedRange()) {
        // Up to the last cell that shows something: cells with a style alone (a template's
        // alignment for rows still to come) print as nothing and take no page.
        m_area = CellRange::cell(1, 1);
        // The area starts as A1 and grows with each cell that shows a text, a fill or a border.
        // Cells already inside it are skipped before their format and text are looked up, as they
        // cannot enlarge it.
        sheet.forEachCell(*used, [&](int r, int c, pugi::xml_node) {
            if (r <= m_area.lastRow && c <= m_area.lastColumn)
                return;
            const CellFormat f = book.cellFormat(r, c);
            if (f.fillRgb.isEmpty() && f.borderLeft.isEmpty() && f.borderRight.isEmpty() &&
                f.borderTop.isEmpty() && f.borderBottom.isEmpty() && book.shownText(r, c).isEmpty())
                return;
            m_area.lastRow = std::max(m_area.lastRow, r);
            m_area.lastColumn = std::max(m_area.lastColumn, c);
        });
        // A merged area that starts inside is taken in whole: with B2 as the last shown cell and
        // B2:D4 merged, the area becomes A1:D4.
        for (const CellRange& m : m_merged)
            if (m_area.contains(m.firstRow, m.firstColumn)) {
                m_area.lastRow = std::max(m_area.lastRow, m.lastRow);
                m_area.lastColumn = std::max(m_area.lastColumn, m.lastColumn);
            }
    } else
        m_area = CellRange::cell(1, 1);

    const PageSetup setup = sheet.pageSetup();
    // A size in millimetres outranks the paper code, but only when both of its sides are given.
    const QPageSize paper =
        setup.paperWidthMm > 0 && setup.paperHeightMm > 0
            ? QPageSize(QSizeF(setup.paperWidthMm, setup.paperHeightMm), QPageSize::Millimeter)
            : paperOf(setup.paperSize);
    const QPageLayout::Orientation orientation =
        setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The setup's margins are in inches: 0.5 becomes 36 points.
    const QMarginsF margins(setup.left * 72, setup.top * 72, setup.right * 72, setup.bottom * 72);
    m_pageLayout = QPageLayout(paper, orientation, margins, QPageLayout::Point);
    // fullRect() already has the orientation applied, so width and height here are those of the
    // turned sheet of paper.
    m_paper = m_pageLayout.fullRect(QPageLayout::Point).size();

    // Must precede measure(), which multiplies every column width by it.
    m_digitWidth = textWidth(fontOf(book.styles().format(0)), u"0"_s);
    measure(book);

    // Kept at one point or more, so that margins larger than the paper cannot make the room zero
    // or negative.
    const double roomWidth = std::max(1.0, m_paper.width() - margins.left() - margins.right());
    const double roomHeight = std::max(1.0, m_paper.height() - margins.top() - margins.bottom());
    const double totalWidth = m_columnX.last();
    const double totalHeight = m_rowY.last();
    if (setup.fitToPage) {
        // Starting from 1, fitting only ever shrinks. A page count of 0 leaves that direction
        // unlimited, and a total of 0 is skipped to avoid dividing by it. A room of 500 points for
        // one page and 800 points of columns give 0.625. The scale does not go below 0.1, even if
        // the sheet then takes more pages than asked for.
        double s = 1;
        if (setup.fitWidth > 0 && totalWidth > 0)
            s = std::min(s, roomWidth * setup.fitWidth / totalWidth);
        if (setup.fitHeight > 0 && totalHeight > 0)
            s = std::min(s, roomHeight * setup.fitHeight / totalHeight);
        m_scale = std::max(0.1, s);
    } else
        m_scale = setup.scale / 100.0;

    // The widths are unscaled, so the room is divided by the scale instead: 500 points at 0.625
    // hold 800 points of columns.
    const QList<std::pair<int, int>> columnRuns =
        runs(m_columnWidths, roomWidth / m_scale, sheet.columnBreaks(), m_area.firstColumn);
    if (const std::optional<std::pair<int, int>> titles = book.printTitleRows()) {
        // Title rows are cut to the printed area; when none of them lie in it, m_titleRows stays
        // empty.
        const int first = std::max(titles->first, m_area.firstRow);
        const int last = std::min(titles->second, m_area.lastRow);
        if (first <= last)
            m_titleRows = std::pair{first, last};
    }
    // Comes after m_titleRows is set, because rowRuns() takes the height of the repeated titles
    // off each page's room.
    const QList<std::pair<int, int>> rowRuns = this->rowRuns(roomHeight / m_scale, sheet.rowBreaks());
    // Multiplied as 64-bit, since the product of two large run counts could overflow an int before
    // it is compared with the limit.
    const qint64 pages = qint64(columnRuns.size()) * rowRuns.size();
    if (pageLimit > 0 && pages > pageLimit)
        throw TemplateError(
            u"Документ занял бы %1 стр. при пределе %2 стр. и не выведен. Вероятно, в шаблоне \"%3\" "
            u"заполнена "
            u"ячейка далеко за пределами документа (последняя печатаемая ячейка %4) или область печати "
            u"задана "
            u"слишком большой: очистите лишние ячейки или задайте область печати."_s.arg(pages)
                .arg(pageLimit)
                .arg(QDir::toNativeSeparators(book.fileName()),
                     CellRange::cellName(m_area.lastRow, m_area.lastColumn)),
            u"%1 x %2 pages"_s.arg(columnRuns.size()).arg(rowRuns.size()));
    // Down, then over, as the spreadsheets number pages.
    for (const auto& [firstColumn, lastColumn] : columnRuns)
        for (const auto& [firstRow, lastRow] : rowRuns) {
            Page page;
            page.firstRow = firstRow;
            page.lastRow = lastRow;
            page.firstColumn = firstColumn;
            page.lastColumn = lastColumn;
            const double titles = titleHeight(firstRow) * m_scale;
            if (titles > 0) {
                page.titleFirstRow = m_titleRows->first;
                // A page may start within the title rows; only those above it are repeated. With
                // titles 1 to 3 and a page starting at row 3, rows 1 and 2 are printed above it.
                page.titleLastRow = std::min(m_titleRows->second, firstRow - 1);
            }
            double x = margins.left();
            double y = margins.top();
            const double width = (columnX(lastColumn + 1) - columnX(firstColumn)) * m_scale;
            const double height = (rowY(lastRow + 1) - rowY(firstRow)) * m_scale + titles;
            // Centring shares out the room left over, with the repeated titles counted in the
            // height. Content larger than the room stays at the margin instead of moving off the
            // paper.
            if (setup.centerHorizontally)
                x += std::max(0.0, (roomWidth - width) / 2);
            if (setup.centerVertically)
                y += std::max(0.0, (roomHeight - height) / 2);
            // Appended together with the page, so both lists keep the same index. The origin is
            // that of the page's own first row, which is why the titles' height is added.
            m_pageOrigins << QPointF(x, y + titles);
            m_pages << page;
        }
    for (int i = 0; i < m_pages.size(); ++i) {
        const QPointF origin = m_pageOrigins.at(i);
        // The page's own cells go first; placeTitles() then puts the title cells in front of them,
        // starting higher by the scaled height of the titles.
        place(book, m_pages[i], origin);
        if (m_pages[i].titleFirstRow > 0)
            placeTitles(book, m_pages[i], origin - QPointF(0, titleHeight(m_pages[i].firstRow) * m_scale));
    }
}

double SheetLayout::titleHeight(int row) const
{
    // The first page that holds the titles as ordinary rows, and pages above them, repeat nothing.
    if (!m_titleRows || row <= m_titleRows->first)
        return 0;
    // For titles 2 to 4 and a page starting at row 4 this is rowY(4) - rowY(2), the heights of
    // rows 2 and 3.
    return rowY(std::min(m_titleRows->second, row - 1) + 1) - rowY(m_titleRows->first);
}

QList<std::pair<int, int>> SheetLayout::rowRuns(double room, const QList<int>& breaksAfter) const
{
    QList<std::pair<int, int>> result;
    int start = m_area.firstRow;
    // Works as runs() does, except that each run starts with the height of the titles repeated
    // above it. With room 100, a title row 1 of 20 and further rows of 30, the runs are 1 to 3 (80
    // used) and 4 to 5 (20 + 60 used).
    double used = titleHeight(start);
    for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
        const double height = rowHeight(r);
        if (r > start && used + height > room + 0.01) {
            result.append({start, r - 1});
            start = r;
            used = titleHeight(start);
        }
        used += height;
        if (breaksAfter.contains(r) && r < m_area.lastRow) {
            result.append({start, r});
            start = r + 1;
            used = titleHeight(start);
        }
    }
    if (start <= m_area.lastRow)
        result.append({start, m_area.lastRow});
    return result;
}

void SheetLayout::placeTitles(const XlsxWorkbook& book, Page& page, QPointF origin)
{
    // A copy of the page narrowed to the title rows: place() takes its row range and its zero
    // point from firstRow, so the band is laid out like a page of its own with the same columns.
    Page titles = page;
    titles.firstRow = page.titleFirstRow;
    titles.lastRow = page.titleLastRow;
    titles.cells.clear();
    place(book, titles, origin);
    page.cells = titles.cells + page.cells;
}

double SheetLayout::columnWidth(int column) const
{
    const int i = column - m_area.firstColumn;
    return i >= 0 && i < m_columnWidths.size() ? m_columnWidths.at(i) : 0;
}

double SheetLayout::rowHeight(int row) const
{
    const int i = row - m_area.firstRow;
    return i >= 0 && i < m_rowHeights.size() ? m_rowHeights.at(i) : 0;
}

double SheetLayout::columnX(int column) const
{
    // Clamped, unlike columnWidth(): a column left of the area gives 0, one past its end gives the
    // total width. The list has one entry more than there are columns, so columnX(last + 1) is the
    // right edge of the last one. measure() must have filled it.
    return m_columnX.at(std::clamp(column - m_area.firstColumn, 0, int(m_columnX.size()) - 1));
}

double SheetLayout::rowY(int row) const
{
    return m_rowY.at(std::clamp(row - m_area.firstRow, 0, int(m_rowY.size()) - 1));
}

void SheetLayout::measure(const XlsxWorkbook& book)
{
    const XlsxSheet& sheet = book.sheet();
    for (int c = m_area.firstColumn; c <= m_area.lastColumn; ++c)
        m_columnWidths << sheet.shownColumnWidth(c) * m_digitWidth;

    // Texts that set a row's height: those not merged over several rows.
    std::map<int, double> tallest;
    sheet.forEachCell(m_area, [&](int r, int c, pugi::xml_node) {
        // A row with a height of its own ignores its texts, which spares measuring them.
        if (sheet.rowHeight(r) > 0)
            return;
        for (const CellRange& m : m_merged)
            if (m.contains(r, c) && m.rowCount() > 1)
                return;
        const QString text = book.shownText(r, c);
        if (text.isEmpty())
            return;
        const CellFormat format = book.cellFormat(r, c);
        const QFont font = fontOf(format);
        double height = lineHeight(font);
        if (format.wrapText) {
            // Starts below zero by the padding of both sides and gains the columns of the merged
            // area, if any. Still being negative below normally means that no area was found, and
            // the cell's own column is added: a column of 30 points leaves 27 for the text.
            double width = -2 * Padding;
            for (const CellRange& m : m_merged)
                if (m.contains(r, c))
                    for (int mc = m.firstColumn; mc <= m.lastColumn; ++mc)
                        width += sheet.shownColumnWidth(mc) * m_digitWidth;
            if (width < 0)
                width += sheet.shownColumnWidth(c) * m_digitWidth;
            // Text is wrapped at one point at least, and the row never gets less than a single
            // line.
            height = std::max(height, CellText::wrappedHeight(font, text, std::max(1.0, width)));
        }
        double& t = tallest[r];
        t = std::max(t, height + RowPadding);
    });
    const double fallback = sheet.defaultRowHeight();
    for (int r = m_area.firstRow; r <= m_area.lastRow; ++r) {
        // A hidden row counts as 0 whatever its height; then comes the row's own height, and last
        // the larger of the default and the tallest text. With a default of 12.75 and a text of
        // 12.1 the row is 12.75.
        double h = sheet.rowHeight(r);
        if (sheet.isRowHidden(r))
            h = 0;
        else if (h <= 0) {
            const auto t = tallest.find(r);
            h = std::max(fallback, t == tallest.end() ? 0 : t->second);
        }
        m_rowHeights << h;
    }
    // Running sums from 0: widths 50 and 30 give 0, 50, 80. The last entry is the total used for
    // fitting to pages.
    m_columnX << 0;
    for (double w : m_columnWidths)
        m_columnX << m_columnX.last() + w;
    m_rowY << 0;
    for (double h : m_rowHeights)
        m_rowY << m_rowY.last() + h;
}

QPointF SheetLayout::onPaper(const Page& page, QPointF origin, double sheetX, double sheetY) const
{
    return {origin.x() + (sheetX - columnX(page.firstColumn)) * m_scale,
            origin.y() + (sheetY - rowY(page.firstRow)) * m_scale};
}

void SheetLayout::place(const XlsxWorkbook& book, Page& page, QPointF origin)
{
    const XlsxSheet& sheet = book.sheet();
    const CellRange range{page.firstRow, page.firstColumn, page.lastRow, page.lastColumn};
    // The edges are taken from the running sums rather than from added widths, so neighbouring
    // cells meet exactly.
    const auto rectOf = [&](int firstRow, int firstColumn, int lastRow, int lastColumn) {
        return QRectF(onPaper(page, origin, columnX(firstColumn), rowY(firstRow)),
                      onPaper(page, origin, columnX(lastColumn + 1), rowY(lastRow + 1)));
    };
    const auto mergeOf = [&](int r, int c) -> const CellRange* {
        for (const CellRange& m : m_merged)
            if (m.contains(r, c))
                return &m;
        return nullptr;
    };
    // A cell of a merged area never counts as empty, even when it shows nothing, so running text
    // stops in front of it.
    const auto isEmpty = [&](int r, int c) { return !mergeOf(r, c) && book.shownText(r, c).isEmpty(); };

    // Merged areas whose top-left cell lies on this page, drawn whole.
    for (const CellRange& m : m_merged) {
        if (!range.contains(m.firstRow, m.firstColumn))
            continue;
        Cell cell;
        cell.row = m.firstRow;
        cell.column = m.firstColumn;
        // The area is cut at the page's last row and column, and its right and bottom borders are
        // read along that cut.
        const int lastRow = std::min(m.lastRow, page.lastRow);
        const int lastColumn = std::min(m.lastColumn, page.lastColumn);
        cell.rect = rectOf(m.firstRow, m.firstColumn, lastRow, lastColumn);
        cell.clip = cell.rect;
        cell.format = book.cellFormat(m.firstRow, m.firstColumn);
        cell.text = book.shownText(m.firstRow, m.firstColumn);
        cell.value = book.cellValue(m.firstRow, m.firstColumn);
        cell.alignment = alignmentOf(cell.format, cell.value);
        // Each side takes the first border style found along it, since the file keeps borders by
        // cell and the corner cell may lack some of them.
        for (int r = m.firstRow; r <= lastRow; ++r) {
            if (cell.borderLeft.isEmpty())
                cell.borderLeft = book.cellFormat(r, m.firstColumn).borderLeft;
            if (cell.borderRight.isEmpty())
                cell.borderRight = book.cellFormat(r, lastColumn).borderRight;
        }
        for (int c = m.firstColumn; c <= lastColumn; ++c) {
            if (cell.borderTop.isEmpty())
                cell.borderTop = book.cellFormat(m.firstRow, c).borderTop;
            if (cell.borderBottom.isEmpty())
                cell.borderBottom = book.cellFormat(lastRow, c).borderBottom;
        }
        page.cells << cell;
    }

    sheet.forEachCell(range, [&](int r, int c, pugi::xml_node) {
        // These were added by the loop above; without this test their cells would be drawn a
        // second time.
        if (mergeOf(r, c))
            return;
        Cell cell;
        cell.row = r;
        cell.column = c;
        cell.rect = rectOf(r, c, r, c);
        cell.clip = cell.rect;
        cell.format = book.cellFormat(r, c);
        cell.text = book.shownText(r, c);
        const QVariant value = book.cellValue(r, c);
        cell.value = value;
        cell.alignment = alignmentOf(cell.format, value);
        cell.borderLeft = cell.format.borderLeft;
        cell.borderRight = cell.format.borderRight;
        cell.borderTop = cell.format.borderTop;
        cell.borderBottom = cell.format.borderBottom;
        // A cell with nothing to paint is left out, so callers cannot expect an entry for every
        // cell of the page.
        if (cell.text.isEmpty() && cell.format.fillRgb.isEmpty() && cell.borderLeft.isEmpty() &&
            cell.borderRight.isEmpty() && cell.borderTop.isEmpty() && cell.borderBottom.isEmpty())
            return;
        // Text runs on over empty neighbours on the side it is aligned away from; numbers
        // stay in their cell.
        if (!cell.text.isEmpty() && !cell.format.wrapText && value.typeId() == QMetaType::QString) {
            const double needed = textWidth(fontOf(cell.format), cell.text) + 2 * Padding;
            if (needed > cell.rect.width()) {
                int left = c;
                int right = c;
                const bool toRight = !(cell.alignment & Qt::AlignRight);
                const bool toLeft = cell.alignment & (Qt::AlignRight | Qt::AlignHCenter);
                // The clip grows column by column and stops at the page's edge, a merged area or a
                // cell with text. Only clip is widened: rect keeps the cell's own bounds, which
                // fills, borders and alignment go by.
                while (toRight && right < page.lastColumn && isEmpty(r, right + 1) &&
                       rectOf(r, left, r, right).width() < needed)
                    ++right;
                while (toLeft && left > page.firstColumn && isEmpty(r, left - 1) &&
                       rectOf(r, left, r, right).width() < needed)
                    --left;
                cell.clip = rectOf(r, left, r, right);
            }
        }
        page.cells << cell;
    });
}

// A picture belongs to the page whose own rows and columns hold its top-left cell, so one in the
// title rows is not repeated on later pages. The offsets are sheet points and are scaled with the
// position, as the size is. With -1 rect is left untouched.
int SheetLayout::pictureRect(const SheetPicture& picture, QRectF& rect) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        const Page& page = m_pages.at(i);
        if (picture.row < page.firstRow || picture.row > page.lastRow || picture.column < page.firstColumn ||
            picture.column > page.lastColumn)
            continue;
        const QPointF topLeft = onPaper(page, m_pageOrigins.at(i), columnX(picture.column) + picture.offsetX,
                                        rowY(picture.row) + picture.offsetY);
        rect = QRectF(topLeft, QSizeF(picture.width * m_scale, picture.height * m_scale));
        return i;
    }
    return -1;
}

} // namespace korvel
