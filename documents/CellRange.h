#pragma once

// A rectangle of cells in spreadsheet terms: "B5", "A1:T1", whole columns "C:C", or the
// whole sheet. Rows and columns are 1-based; whole columns run over every row of a sheet.

#include <QString>

namespace korvel {

struct CellRange
{
    static constexpr int MaxRow = 1048576;
    static constexpr int MaxColumn = 16384;

    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    static CellRange cell(int row, int column) { return {row, column, row, column}; }
    static CellRange columns(int first, int last) { return {1, first, MaxRow, last}; }
    static CellRange wholeSheet() { return {1, 1, MaxRow, MaxColumn}; }
    // "A1", "A1:B2", "A:A", "A:C" in any letter case; throws DocumentError on anything else.
    static CellRange parse(const QString& address);

    // "A", "Z", "AA", ... for 1, 26, 27, ...
    static QString columnName(int column);
    // 1 for "A", 27 for "AA"; 0 when the text holds anything but latin letters.
    static int columnNumber(const QString& letters);
    static QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
    bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }
    bool coversWholeColumns() const { return firstRow == 1 && lastRow == MaxRow; }
    bool coversWholeRows() const { return firstColumn == 1 && lastColumn == MaxColumn; }
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const CellRange& o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstColumn <= o.lastColumn &&
               o.firstColumn <= lastColumn;
    }
    // "A1:B2", "A1" for a single cell, "A:C" for whole columns.
    QString address() const;

    bool operator==(const CellRange& o) const
    {
        return firstRow == o.firstRow && firstColumn == o.firstColumn && lastRow == o.lastRow &&
               lastColumn == o.lastColumn;
    }
    bool operator!=(const CellRange& o) const { return !(*this == o); }
};

} // namespace korvel
