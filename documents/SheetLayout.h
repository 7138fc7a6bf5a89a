#pragma once

// Where everything of a filled sheet lands on paper: the page setup read from the sheet, the
// scale (fit to pages or a percent), the split of the print area into pages (by size and by
// manual breaks), and for each page the cells with their rectangles, shown texts and formats.
// All lengths are points on the paper, origin at the sheet's top-left corner.
//
// The spreadsheet's units: a column width w (characters of the default font's digits, as
// the file keeps it) is w digit widths of the default font; a row without a height of its
// own is as tall as its tallest text, at least the sheet's default row height. Fonts the
// templates name are drawn with their metric twins where the system has them.

#include "documents/SheetPicture.h"
#include "documents/XlsxWorkbook.h"

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QRectF>

namespace korvel {

class SheetLayout
{
public:
    struct Cell
    {
        int row = 0;
        int column = 0;
        QRectF rect; // the cell, or its merged area
        QRectF clip; // where its text may be drawn: the rect, or wider over empty neighbours
        QString text;
        QVariant value; // the content with its type, for a number's or date's fit
        CellFormat format;
        Qt::Alignment alignment;
        // The lines of each side: the cell's own, or for a merged area those of the cells
        // on its outline.
        QString borderLeft;
        QString borderRight;
        QString borderTop;
        QString borderBottom;
    };

    struct Page
    {
        int firstRow = 1;
        int lastRow = 1;
        int firstColumn = 1;
        int lastColumn = 1;
        // The print titles repeated above the page's own rows; 0 when there are none.
        int titleFirstRow = 0;
        int titleLastRow = 0;
        QList<Cell> cells; // the title rows' cells first
    };

    // A sheet that would take more than pageLimit pages (when not 0) is refused with a
    // TemplateError before its pages are laid out.
    explicit SheetLayout(const XlsxWorkbook& book, int pageLimit = 0);

    // The paper, orientation and margins of the sheet.
    QPageLayout pageLayout() const { return m_pageLayout; }
    QSizeF paperSize() const { return m_paper; }
    double scale() const { return m_scale; }
    // The cells printed: the print area, else A1 to the last used cell.
    CellRange area() const { return m_area; }
    const QList<Page>& pages() const { return m_pages; }
    // The rows printed at the top of every page that starts below them, within the area.
    std::optional<std::pair<int, int>> titleRows() const { return m_titleRows; }

    // Sizes before scaling, in points.
    double columnWidth(int column) const;
    double rowHeight(int row) const;

    // Where a picture lands: its page (-1 when outside the printed pages) and rectangle.
    int pictureRect(const SheetPicture& picture, QRectF& rect) const;

    // The font a format names, sized in points (with the substitutions in force).
    static QFont fontOf(const CellFormat& format);
    // Text extents in points.
    static double textWidth(const QFont& font, const QString& text);
    static double lineHeight(const QFont& font);
    // Room between a cell's edge and its text, in points.
    static constexpr double Padding = 1.5;

private:
    void measure(const XlsxWorkbook& book);
    void split(const XlsxWorkbook& book);
    void place(const XlsxWorkbook& book, Page& page, QPointF origin);
    // The title rows' cells put before the page's own, from the page's top-left corner on.
    void placeTitles(const XlsxWorkbook& book, Page& page, QPointF origin);
    // The runs of rows that fit a page each, less the title rows above a run, breaking also
    // after the listed rows.
    QList<std::pair<int, int>> rowRuns(double room, const QList<int>& breaksAfter) const;
    // The unscaled height of the title rows printed above a page whose first row is row.
    double titleHeight(int row) const;
    // The paper position of a point given in sheet points, for a page (or its band of title
    // rows) whose top-left cell lies at origin.
    QPointF onPaper(const Page& page, QPointF origin, double sheetX, double sheetY) const;
    double columnX(int column) const; // unscaled, from the area's left
    double rowY(int row) const;

    CellRange m_area;
    QPageLayout m_pageLayout;
    QSizeF m_paper;
    double m_scale = 1;
    double m_digitWidth = 0;
    QList<double> m_columnWidths; // by column - m_area.firstColumn
    QList<double> m_rowHeights;
    QList<double> m_columnX; // left edges, unscaled, one more than columns
    QList<double> m_rowY;
    QList<CellRange> m_merged;
    QList<Page> m_pages;
    QList<QPointF> m_pageOrigins; // the paper position of each page's top-left cell, below its titles
    std::optional<std::pair<int, int>> m_titleRows;
};

} // namespace korvel
