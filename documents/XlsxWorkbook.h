#pragma once

// An OOXML workbook held in memory: the zip package with the parts the program edits
// (the first worksheet, the shared strings, the styles) parsed, and every other part kept
// as read. Values are read and written here; selection and the output folder live in
// OoxmlSpreadsheet above it.

#include "documents/CellRange.h"
#include "documents/SheetPicture.h"
#include "documents/XlsxSharedStrings.h"
#include "documents/XlsxSheet.h"
#include "documents/XlsxStyles.h"
#include "documents/ZipPackage.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace korvel {

class XlsxWorkbook
{
public:
    // Reads a workbook or a template (.xlsx, .xltx); a template becomes a normal workbook.
    // Throws DocumentError when the file is not a spreadsheet or is damaged.
    void open(const QString& path);
    // The same for a file already read; fileName is what messages call it.
    void open(const QByteArray& bytes, const QString& fileName);
    // A workbook with one empty sheet "Лист1".
    void createNew();
    // Writes the workbook as .xlsx; throws FileError when the file cannot be written.
    // progress: see ZipPackage::write.
    void save(const QString& path, const std::function<void(double)>& progress = {});
    QString fileName() const { return m_fileName; }
    // The file's name as messages show it (with the system's separators).
    QString shownName() const;
    // Whether save() writes a template (.xltx) rather than a workbook.
    void setTemplate(bool isTemplate) { m_isTemplate = isTemplate; }
    // The area printed of the first sheet.
    void setPrintArea(const CellRange& range);
    // The print area of the first sheet as the workbook names it; none when it names none or
    // one this layer cannot read (several areas, another sheet's).
    std::optional<CellRange> printArea() const;
    // The rows printed at the top of every page of the first sheet ("$5:$5"); none when
    // the workbook names none. Rows first..last; a first of 0 removes them.
    void setPrintTitleRows(int first, int last);
    std::optional<std::pair<int, int>> printTitleRows() const;
    // The document's title among the workbook's properties, which PDF writers take for
    // the PDF's title.
    QString title() const;
    void setTitle(const QString& title);

    // A list written down from the cell (row, column) to lastRow: the cells below take the
    // format of the cell and of those its merged area spans, and the same span, where they
    // have no format of their own; a print area that holds the cell reaches down to lastRow.
    void continueList(int row, int column, int lastRow);

    XlsxSheet& sheet() { return m_sheet; }
    const XlsxSheet& sheet() const { return m_sheet; }
    XlsxStyles& styles() { return m_styles; }
    const XlsxStyles& styles() const { return m_styles; }
    const ZipPackage& package() const { return m_package; }
    QString sheetPartName() const { return m_sheetPart; }
    // The first sheet's name, as its tab shows it.
    QString sheetName() const;

    // The content as text: strings as they are, numbers in the shortest decimal form with the
    // locale's separator, dates in the locale's short format, booleans "ИСТИНА"/"ЛОЖЬ".
    QString cellText(int row, int column) const;
    // The content with its type: QString, double, QDate, QDateTime, bool; invalid when empty.
    QVariant cellValue(int row, int column) const;
    CellFormat cellFormat(int row, int column) const;
    // The content as the sheet shows it, through the cell's number format.
    QString shownText(int row, int column) const;

    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, double value);
    void setDate(int row, int column, const QDate& date);
    void setDateTime(int row, int column, const QDateTime& moment);
    void setBoolean(int row, int column, bool value);
    // Writes by the value's type (numbers, dates, booleans, text); a null value empties.
    void setValue(int row, int column, const QVariant& value);
    void clear(int row, int column);
    // Writes values into a row from firstColumn on, as setValue() would one by one. A row
    // below every row of the sheet is written straight as text: the fast way for long lists.
    void setRowValues(int row, int firstColumn, const QVariantList& values);

    // Applies a format change to every cell of the range. Whole columns change the column
    // formats and the cells present; a finite range adds the cells it lacks.
    void applyStyle(const CellRange& range, const StyleChange& change);

    // Puts a picture on the first sheet, anchored at its cell, into the sheet's drawing (one
    // is made when the sheet has none). Throws DocumentError when the image is neither PNG
    // nor JPEG or the cell lies beyond the sheet.
    void addPicture(const SheetPicture& picture);
    // The pictures of the first sheet's drawing, in the drawing's order, with their images.
    // A picture whose image the package does not hold (linked from outside, missing,
    // refused by the package's limits) or that is no PNG, JPEG, GIF or BMP image is left out.
    QList<SheetPicture> pictures() const;

    // Date serial numbers of the workbook's date system.
    double serialOf(const QDate& date) const;
    double serialOf(const QDateTime& moment) const;
    QDateTime momentOf(double serial) const;

private:
    void loadParts();
    QString relationshipTarget(const QString& sourcePart, const QString& typeSuffix,
                               const QString& id = {}) const;
    // Returns the new relationship's id.
    QString addRelationship(const QString& sourcePart, const QString& typeUrl, const QString& target);
    // The part's relationships within the package: id to part name.
    QHash<QString, QString> relationships(const QString& sourcePart) const;
    void setContentTypeDefault(const QString& extension, const QString& contentType);
    // The sheet's drawing part parsed; false when the sheet has none the package holds.
    bool loadDrawing(pugi::xml_document& drawing, QString& partName) const;
    // A part name of the pattern ("xl/media/image%1.png") that the package does not use yet.
    QString freePartName(const QString& pattern) const;
    void removeRelationship(const QString& sourcePart, const QString& typeSuffix);
    // The text of a defined name of the first sheet; empty when it has none.
    QString definedName(const char* name) const;
    // Sets it, or removes it for an empty text.
    void setDefinedName(const char* name, const QString& text);
    // The first sheet's name as a reference begins with it: 'Лист1'!
    QString sheetPrefix() const;
    void setContentTypeOverride(const QString& partName, const QString& contentType);
    void removeContentTypeOverride(const QString& partName);
    QString contentTypeOverride(const QString& partName) const;
    void setStyleOf(pugi::xml_node cell, const StyleChange& change);
    // A date serial number in a cell, given a date format unless it has one.
    void setSerial(int row, int column, double serial, bool withTime);
    // Day 0 of the workbook's date system.
    QDate epoch() const;
    // The style given, or that style with a date format when it has none.
    int dateStyle(int style, bool withTime);

    ZipPackage m_package;
    QString m_fileName;
    QString m_workbookPart;
    QString m_sheetPart;
    QString m_stylesPart;
    QString m_stringsPart;
    bool m_date1904 = false;
    bool m_isTemplate = false;
    XlsxSheet m_sheet;
    XlsxStyles m_styles;
    XlsxSharedStrings m_strings;
};

} // namespace korvel
