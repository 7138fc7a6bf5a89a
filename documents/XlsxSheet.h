#pragma once

// One worksheet part (xl/worksheets/sheetN.xml) as an XML tree with an index of its rows
// and cells, so cells are found and added in order without searching the tree. Everything
// the program does not touch (print setup, drawings, conditional formats, ...) stays in the
// tree as it was read.

#include "documents/CellRange.h"
#include "documents/DeflateStream.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace korvel {

// How the sheet is printed. Margins in inches, as the file keeps them.
struct PageSetup
{
    int paperSize = 9; // A4
    // A paper of its own (a thermal roll, a label) in millimetres, in place of paperSize when
    // both are above 0.
    double paperWidthMm = 0;
    double paperHeightMm = 0;
    bool landscape = false;
    bool fitToPage = true; // scaled to fitWidth x fitHeight pages
    int fitWidth = 1;
    int fitHeight = 1;
    bool centerHorizontally = true;
    double left = 0.6;
    double right = 0.4;
    double top = 0.5;
    double bottom = 0.5;
    double header = 0.3;
    double footer = 0.3;
    bool centerVertically = false;
    int scale = 100; // percent, when not fitted to pages
};

// The texts printed above and below each page, in the spreadsheet's code ("&CСтраница &P");
// the first page and the even pages have their own only when the flags say so.
struct HeaderFooter
{
    QString oddHeader;
    QString oddFooter;
    QString evenHeader;
    QString evenFooter;
    QString firstHeader;
    QString firstFooter;
    bool differentOddEven = false;
    bool differentFirst = false;

    // "Страница 2 из 5" in the middle below every page, in that font (the sheet's own for
    // an empty name).
    static HeaderFooter numberedPages(const QString& fontName = {}, int fontSize = 0);
};

class XlsxSheet
{
public:
    void load(const QByteArray& bytes, const QString& partName, const QString& fileName);
    void createEmpty();
    // The part with its dimension brought up to date.
    QByteArray serialize();
    // The part compressed, the rows added as text as they were compressed when added; none
    // when no rows were added so (serialize() gives the part then).
    std::optional<DeflatedPart> deflated();
    bool isModified() const { return m_modified; }
    void markModified() { m_modified = true; }
    // Whether a formula cell has been overwritten since loading.
    bool formulaRemoved() const { return m_formulaRemoved; }
    bool hasFormulas() const;

    // The bounding box of the cells present; none for a sheet without cells.
    std::optional<CellRange> usedRange() const;

    // Rows below every row the sheet holds may be added as text in the file's form: the rows
    // of a long list then cost no tree. Whatever looks at the rows later takes them into the
    // tree first.
    struct TextCell
    {
        int column = 0;
        int style = 0;
        char type = 0;       // 's' a shared string, 'b' a boolean, 0 a number
        char value[32] = {}; // as the file writes it; empty: the cell holds its style alone
    };
    bool canAppendRow(int row) const;
    // Cells in column order.
    void appendRow(int row, const std::vector<TextCell>& cells);

    pugi::xml_node findCell(int row, int column) const;
    // The first row at or below row that holds cells; the first cell at or right of column.
    std::optional<int> nextRow(int row) const;
    std::optional<int> nextColumn(int row, int column) const;
    // The cell, added when missing; a new cell takes the style of its row or column. Throws
    // DocumentError for a place beyond the sheet's limits.
    pugi::xml_node ensureCell(int row, int column);
    // Calls visit for every cell present within the range, in row order.
    void forEachCell(const CellRange& range,
                     const std::function<void(int, int, pugi::xml_node)>& visit) const;
    // Removes the value and formula of a cell; its style stays.
    void clearValue(pugi::xml_node cell);

    static int cellStyle(pugi::xml_node cell) { return cell.attribute("s").as_int(); }
    static void setCellStyle(pugi::xml_node cell, int style);

    QList<CellRange> mergedRanges() const;
    // Merges a range; merged areas it overlaps are dissolved first.
    void merge(const CellRange& range);

    // Column width in the file's units (characters of the default font plus padding); 0 when
    // the column has the default width.
    double columnWidth(int column) const;
    void setColumnWidth(int first, int last, double width);
    int columnStyle(int column) const;
    // Replaces the style of columns first..last by restyle(old style).
    void restyleColumns(int first, int last, const std::function<int(int)>& restyle);
    // Replaces the style of every row that carries one by restyle(old style).
    void restyleFormattedRows(const std::function<int(int)>& restyle);

    void setPageSetup(const PageSetup& page);
    // The print setup the sheet carries; what it leaves out reads as the spreadsheet's defaults
    // (A4 upright, 100 %, margins 0.7/0.75 inch).
    PageSetup pageSetup() const;
    HeaderFooter headerFooter() const;
    // Replaces what the sheet had; empty texts leave their elements out.
    void setHeaderFooter(const HeaderFooter& texts);
    // Manual page breaks: the rows (columns) after which a new page starts, in order.
    QList<int> rowBreaks() const;
    void setRowBreaks(const QList<int>& afterRows);
    QList<int> columnBreaks() const;
    // The height of rows that set none, in points.
    double defaultRowHeight() const;
    // The width a column is shown with, in the file's units: its own, the sheet's default, or
    // 0 when hidden.
    double shownColumnWidth(int column) const;
    bool isRowHidden(int row) const;
    // Row height in points; 0 gives the row back its automatic height.
    void setRowHeight(int row, double points);
    double rowHeight(int row) const;
    // Whether the row's height was set by hand rather than fitted to its texts.
    bool hasCustomHeight(int row) const;
    // A height fitted to the row's texts, kept in the file as the spreadsheets keep the
    // automatic height they worked out: the next edit fits it again.
    void setFittedRowHeight(int row, double points);

    // The selection and active cell the sheet opens with.
    void setSelection(const CellRange& range);

    // Sizes as the sheet is drawn, in points: a hidden column or row takes none. The spans
    // first..last are summed in one pass over what the sheet describes.
    double columnPoints(int column) const { return columnsPoints(column, column); }
    double rowPoints(int row) const { return rowsPoints(row, row); }
    double columnsPoints(int first, int last) const;
    double rowsPoints(int first, int last) const;

    // The relationship id of the sheet's drawing; empty when it has none.
    QString drawingId() const;
    // Points the sheet's drawing at the relationship id, adding the element at its place.
    void setDrawingId(const QString& id);

    // Conversions between a width in characters and the file's width.
    static double widthForCharacters(double characters);
    static double charactersForWidth(double width);

private:
    struct RowEntry
    {
        pugi::xml_node node;
        std::map<int, pugi::xml_node> cells;
    };

    void index(const QString& partName, const QString& fileName);
    // The rows as a tree, the rows added as text taken in first.
    std::map<int, RowEntry>& rows() const;
    // The rows up to lastRow, the rows added as text taken in only when they are among them.
    const std::map<int, RowEntry>& rowsTo(int lastRow) const;
    void takeInTail() const;
    void markDimension();
    RowEntry& ensureRow(int row);
    pugi::xml_node section(const char* name);
    // Splits col elements so that none crosses first or last, fills the gaps in first..last
    // and returns the col elements covering first..last.
    QList<pugi::xml_node> columnNodes(int first, int last);
    double defaultColumnWidth() const;
    QList<int> breaks(const char* section) const;

    // The col elements' styles, read once rather than for every new cell; cleared when the
    // col elements change.
    struct ColumnStyle
    {
        int first;
        int last;
        int style;
    };
    mutable std::vector<ColumnStyle> m_columnStyles;
    mutable bool m_columnStylesRead = false;

    pugi::xml_document m_doc;
    pugi::xml_node m_sheetData;
    // Filled from the rows added as text when something first looks at them.
    mutable std::map<int, RowEntry> m_rows;
    // Rows added as text, below those of the tree, held compressed: a list of a million rows
    // would otherwise be held as its text, then copied whole to be written.
    mutable std::unique_ptr<DeflateStream> m_tail;
    mutable pugi::xml_node m_tailMark;
    mutable std::optional<CellRange> m_tailCells; // the bounds of their cells
    RowEntry* m_recent = nullptr;                 // the entry ensureRow() gave last, of row m_recentRow
    int m_recentRow = 0;
    QString m_fileName; // for messages
    bool m_modified = false;
    bool m_formulaRemoved = false;
};

} // namespace korvel
