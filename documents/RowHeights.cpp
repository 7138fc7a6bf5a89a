#include "documents/RowHeights.h"

#include "documents/CellText.h"
#include "documents/SheetLayout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A row fitted here is printed by spreadsheets that break and space lines by their own
// measures; a line more there than here would be cut off at the bottom. So lines are broken
// a little narrower than the cell, and spaced as Excel spaces them, the widest of them: the
// face's height rounded up to whole pixels of 96 dots per inch, and two pixels more (12.75
// points for Arial 10, 15 for Calibri 11).
constexpr double WrapMargin = 3;
constexpr double Pixel = 0.75;

double lineSpacing(const QFont& font)
{
    return std::max(CellText::linePitch(font),
                    (std::ceil(CellText::faceHeight(font) / Pixel - 0.01) + 2) * Pixel);
}

} // namespace

double RowHeights::needed(const XlsxWorkbook& book, int row)
{
    const XlsxSheet& sheet = book.sheet();
    const double digit = SheetLayout::textWidth(SheetLayout::fontOf(book.styles().format(0)), u"0"_s);
    const QList<CellRange> merged = sheet.mergedRanges();
    double tallest = 0;
    sheet.forEachCell(CellRange{row, 1, row, CellRange::MaxColumn}, [&](int r, int c, pugi::xml_node) {
        const auto area =
            std::find_if(merged.begin(), merged.end(), [&](const CellRange& m) { return m.contains(r, c); });
        if (area != merged.end() && (area->rowCount() > 1 || area->firstColumn != c))
            return;
        const QString text = book.shownText(r, c);
        if (text.isEmpty())
            return;
        const CellFormat format = book.cellFormat(r, c);
        const QFont font = SheetLayout::fontOf(format);
        double height = lineSpacing(font);
        if (format.wrapText) {
            double width = 0;
            const int last = area != merged.end() ? area->lastColumn : c;
            // Excel draws a column in whole pixels of 96 dots per inch, narrower than here.
            for (int mc = c; mc <= last; ++mc)
                width += std::min(sheet.shownColumnWidth(mc) * digit, sheet.columnPoints(mc));
            width -= 2 * SheetLayout::Padding + WrapMargin;
            height *= double(CellText::wrap(font, text, std::max(1.0, width)).size());
        }
        tallest = std::max(tallest, height);
    });
    return std::max(sheet.defaultRowHeight(), tallest);
}

void RowHeights::fit(XlsxWorkbook& book, const std::set<int>& rows)
{
    XlsxSheet& sheet = book.sheet();
    for (const int row : rows) {
        if (sheet.hasCustomHeight(row))
            continue;
        bool wraps = false;
        sheet.forEachCell(CellRange{row, 1, row, CellRange::MaxColumn}, [&](int r, int c, pugi::xml_node) {
            wraps = wraps || (book.cellFormat(r, c).wrapText && !book.shownText(r, c).isEmpty());
        });
        if (!wraps)
            continue;
        const double height = needed(book, row);
        sheet.setFittedRowHeight(row, height > sheet.defaultRowHeight() + 0.01 ? height : 0);
    }
}

} // namespace korvel
