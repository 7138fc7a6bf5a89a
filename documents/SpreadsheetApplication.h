#pragma once

// The spreadsheet the documents and exports are written into.
//
// Design: the program does not drive a spreadsheet program. It edits an OOXML workbook of
// its own (OoxmlSpreadsheet: a zip package read with libzip, the sheet, shared strings and
// styles edited with pugixml) and keeps every part of a template it does not touch, so a
// template made in LibreOffice or Excel keeps its look: pictures, page setup, print areas,
// merged cells, formats. The operations are those a document or an export needs: open a
// template or add an empty workbook, read and write cells, select a range and format the
// selection, set column widths. show() stands for making the spreadsheet visible: the
// workbook is saved as .xlsx into the output folder and handed to the desktop's own
// spreadsheet program, which is where the user prints, saves or discards it.
//
// Rows and columns are 1-based; everything acts on the first worksheet. Failures throw
// DocumentError (not a spreadsheet, a damaged file, a bad address) or FileError (cannot
// save) for the application-wide handler.

#include "documents/CellRange.h"
#include "documents/SheetPicture.h"
#include "documents/XlsxSheet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace korvel {

class SpreadsheetApplication
{
public:
    // The spreadsheet's own alignment constants.
    enum class HorizontalAlignment
    {
        General = 1,
        Left = -4131,
        Center = -4108,
        Right = -4152,
    };
    enum class VerticalAlignment
    {
        Top = -4160,
        Center = -4108,
        Bottom = -4107,
    };

    virtual ~SpreadsheetApplication() = default;

    // A new workbook made from a template (.xltx or .xlsx); the template file stays unchanged.
    virtual void openTemplate(const QString& path) = 0;
    // A new workbook with one empty sheet.
    virtual void addWorkbook() = 0;
    virtual bool hasWorkbook() const = 0;

    // The cells in use on the first sheet; none when it holds no cell.
    virtual std::optional<CellRange> usedRange() const = 0;
    // The first row at or below row that holds cells, and the first cell at or right of
    // column in a row: a walk over the cells present, however far apart they lie.
    virtual std::optional<int> nextUsedRow(int row) const = 0;
    virtual std::optional<int> nextUsedColumn(int row, int column) const = 0;

    virtual QString cellText(int row, int column) const = 0;
    virtual void setCellText(int row, int column, const QString& text) = 0;
    virtual void setCellNumber(int row, int column, double value) = 0;
    virtual void setCellDate(int row, int column, const QDate& date) = 0;
    virtual void setCellBoolean(int row, int column, bool value) = 0;
    // By the value's type; a null value empties the cell.
    virtual void setCellValue(int row, int column, const QVariant& value) = 0;
    // The values into a row from firstColumn on, as setCellValue() one by one: a range given
    // an array at once, the fast way to write a long list.
    virtual void setRowValues(int row, int firstColumn, const QVariantList& values) = 0;
    // Before a list is written down from the cell (row, column) to lastRow: the rows below
    // take the cell's format and merged width where they have none of their own, and a print
    // area that holds the cell reaches down to lastRow, so the list prints whole and alike.
    virtual void continueList(int row, int column, int lastRow) = 0;

    virtual void selectCell(int row, int column) = 0;
    // "A1:A1", "B5", "A:A", "A1:T1"; throws DocumentError on a bad address.
    virtual void selectRange(const QString& address) = 0;
    virtual void selectAll() = 0;
    virtual CellRange selection() const = 0;

    // The selection's value and formats.
    virtual void setSelectionValue(const QVariant& value) = 0;
    virtual void mergeSelection() = 0;
    virtual void setHorizontalAlignment(HorizontalAlignment alignment) = 0;
    virtual void setVerticalAlignment(VerticalAlignment alignment) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setFontName(const QString& name) = 0;
    virtual void setFontSize(double points) = 0;
    // Colour index 1..56 of the default palette (2 white, 16 grey).
    virtual void setFontColorIndex(int index) = 0;
    virtual void setFillColorIndex(int index) = 0;

    // Width in characters of whole columns, given as "A:A" or "B:D".
    virtual void setColumnWidth(const QString& columns, double characters) = 0;

    // How the first sheet prints: paper, orientation, fitting, margins; the cells printed;
    // the rows printed again at the top of every page (a list's heading); the texts above
    // and below each page.
    virtual void setPageSetup(const PageSetup& page) = 0;
    virtual void setPrintArea(const CellRange& range) = 0;
    virtual void setPrintTitleRows(int first, int last) = 0;
    virtual void setHeaderFooter(const HeaderFooter& texts) = 0;

    // Computes the formulas of the first sheet from the values written so far, as the
    // spreadsheet program does on opening, with now as the present moment; throws
    // DocumentError for a formula it cannot compute.
    virtual void calculate(const QDateTime& now) = 0;

    // A picture floating over the first sheet, its corner in a cell (a barcode, a logo).
    virtual void addPicture(const SheetPicture& picture) = 0;
    // Makes a row at least this high, in points (a picture placed in it).
    virtual void raiseRowTo(int row, double points) = 0;

    // The name the shown document goes by (its file name before the time stamp).
    virtual void setDocumentName(const QString& name) = 0;
    // The most pages the shown document may take when drawn; 0: no bound.
    virtual void setPageLimit(int pages) = 0;
    // Shows the workbook to the user; returns the file it was saved to.
    virtual QString show() = 0;
    // Told the share written (0..1) while a file is written, which with a long list takes a
    // while of its own; nothing where writing is not this program's.
    virtual void setWriteProgress(std::function<void(double)> /*progress*/) {}
};

} // namespace korvel
