/*
 * Drives one in-memory workbook the way a desktop spreadsheet is driven: a book is opened or
 * added, cells are written, a remembered selection is formatted or merged, and the result is saved
 * under a free name. Calls that touch the book reach it through workbook(), which throws
 * DocumentError while there is none. The single-cell setters note their rows in m_writtenRows,
 * which fitWrittenRows() uses and empties before a save. show() ends in the presenter if one is
 * set, else in openInSpreadsheet(), which writes through a staging folder.
 */
#include "documents/OoxmlSpreadsheet.h"

#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Interaction.h"
#include "documents/RowHeights.h"
#include "documents/TemplateFormulas.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace korvel {

OoxmlSpreadsheet::OoxmlSpreadsheet(QString outputFolder) : m_outputFolder(std::move(outputFolder)) {}

QString OoxmlSpreadsheet::defaultOutputFolder(const QString& programFolder)
{
    return QDir(programFolder).filePath(u"Output"_s);
}

int OoxmlSpreadsheet::removeOldDocuments(const QString& folder, int days, const QDateTime& now)
{
    // Zero or a negative number turns the clean-up off; without this check 0 would remove every
    // matching document written before now.
    if (days <= 0)
        return 0;
    // Only names freeFileName() makes: the output folder may be one the user keeps other
    // workbooks in.
    static const QRegularExpression ours(
        u"^.+ \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}( \\(\\d+\\))?\\.(xlsx|pdf)$"_s);
    // With days = 30 at noon on 31 March the limit is noon on 1 March. A file written exactly then
    // stays, since the comparison below is strict.
    const QDateTime limit = now.addDays(-days);
    int removed = 0;
    const QFileInfoList files =
        QDir(folder).entryInfoList({u"*.xlsx"_s, u"*.pdf"_s}, QDir::Files | QDir::NoSymLinks);
    // The count rises only after remove() succeeds, so a file that cannot be deleted is passed
    // over and does not stop the rest.
    for (const QFileInfo& file : files)
        if (ours.match(file.fileName()).hasMatch() && file.lastModified() < limit &&
            QFile::remove(file.absoluteFilePath()))
            ++removed;
    return removed;
}

XlsxWorkbook& OoxmlSpreadsheet::workbook()
{
    if (!m_workbook)
        throw DocumentError(u"В электронной таблице нет открытой книги."_s);
    return *m_workbook;
}

const XlsxWorkbook& OoxmlSpreadsheet::workbook() const
{
    if (!m_workbook)
        throw DocumentError(u"В электронной таблице нет открытой книги."_s);
    return *m_workbook;
}

void OoxmlSpreadsheet::openTemplate(const QString& path)
{
    // The new book replaces the old one only after open() has returned. If it throws, the present
    // workbook, selection and noted rows stay as they were.
    auto book = std::make_unique<XlsxWorkbook>();
    book->open(path);
    m_workbook = std::move(book);
    m_selection = CellRange::cell(1, 1);
    // Row numbers noted for the previous book would make the next fit change unrelated rows of
    // this one.
    m_writtenRows.clear();
    // A name already present wins, whether set by the caller or taken from an earlier template.
    // Only the last extension is dropped: "act.v2.xlsx" gives "act.v2".
    if (m_documentName.isEmpty())
        m_documentName = QFileInfo(path).completeBaseName();
}

void OoxmlSpreadsheet::addWorkbook()
{
    auto book = std::make_unique<XlsxWorkbook>();
    book->createNew();
    m_workbook = std::move(book);
    m_selection = CellRange::cell(1, 1);
    m_writtenRows.clear();
    if (m_documentName.isEmpty())
        m_documentName = u"Книга"_s;
}

std::optional<CellRange> OoxmlSpreadsheet::usedRange() const
{
    return workbook().sheet().usedRange();
}

std::optional<int> OoxmlSpreadsheet::nextUsedRow(int row) const
{
    return workbook().sheet().nextRow(row);
}

std::optional<int> OoxmlSpreadsheet::nextUsedColumn(int row, int column) const
{
    return workbook().sheet().nextColumn(row, column);
}

QString OoxmlSpreadsheet::cellText(int row, int column) const
{
    return workbook().cellText(row, column);
}

void OoxmlSpreadsheet::addPicture(const SheetPicture& picture)
{
    workbook().addPicture(picture);
}

// The height only grows: a row of 20 asked for 15 stays at 20, asked for 30 it becomes 30.
void OoxmlSpreadsheet::raiseRowTo(int row, double points)
{
    XlsxSheet& sheet = workbook().sheet();
    if (sheet.rowHeight(row) < points)
        sheet.setRowHeight(row, points);
}

void OoxmlSpreadsheet::setCellText(int row, int column, const QString& text)
{
    workbook().setText(row, column, text);
    // Noted after the write, so a write that throws adds no row to be fitted. The other
    // single-cell setters keep the same order.
    m_writtenRows.insert(row);
}

void OoxmlSpreadsheet::setCellNumber(int row, int column, double value)
{
    workbook().setNumber(row, column, value);
    m_writtenRows.insert(row);
}

void OoxmlSpreadsheet::setCellDate(int row, int column, const QDate& date)
{
    workbook().setDate(row, column, date);
    m_writtenRows.insert(row);
}

void OoxmlSpreadsheet::setCellBoolean(int row, int column, bool value)
{
    workbook().setBoolean(row, column, value);
    m_writtenRows.insert(row);
}

void OoxmlSpreadsheet::setCellValue(int row, int column, const QVariant& value)
{
    workbook().setValue(row, column, value);
    m_writtenRows.insert(row);
}

void OoxmlSpreadsheet::setRowValues(int row, int firstColumn, const QVariantList& values)
{
    workbook().setRowValues(row, firstColumn, values);
}

// Leaves m_writtenRows alone, so rows reached only through this call are not fitted later.
void OoxmlSpreadsheet::continueList(int row, int column, int lastRow)
{
    workbook().continueList(row, column, lastRow);
}

void OoxmlSpreadsheet::fitWrittenRows()
{
    RowHeights::fit(workbook(), m_writtenRows);
    // Emptied so that a row is fitted once per batch of writes: when show() leads to saveAs(), the
    // second fit gets an empty set.
    m_writtenRows.clear();
}

// The selection is kept twice: m_selection is what the value, merge and style calls act on, and
// the sheet's own copy is what the view opens at.
void OoxmlSpreadsheet::selectCell(int row, int column)
{
    m_selection = CellRange::cell(row, column);
    workbook().sheet().setSelection(m_selection);
}

void OoxmlSpreadsheet::selectRange(const QString& address)
{
    m_selection = CellRange::parse(address);
    workbook().sheet().setSelection(m_selection);
}

void OoxmlSpreadsheet::selectAll()
{
    m_selection = CellRange::wholeSheet();
    // The view keeps its cursor; "everything" is not a place to open the sheet at.
}

void OoxmlSpreadsheet::setSelectionValue(const QVariant& value)
{
    XlsxWorkbook& book = workbook();
    const QList<CellRange> merged = book.sheet().mergedRanges();
    // Only the top left cell of a merged range takes a value. With B2:C3 merged and A1:C3
    // selected, B2 is written while C2, B3 and C3 are skipped.
    const auto hiddenByMerge = [&merged](int row, int column) {
        for (const CellRange& m : merged)
            if (m.contains(row, column))
                return !(m.firstRow == row && m.firstColumn == column);
        return false;
    };
    if (m_selection.coversWholeColumns()) {
        // A value for a million rows is not meant; the cells present take it.
        QList<QPair<int, int>> present;
        // The cells are collected first and written afterwards, so setValue() does not alter the
        // sheet while forEachCell() is walking it.
        book.sheet().forEachCell(m_selection, [&](int r, int c, pugi::xml_node) { present.append({r, c}); });
        for (const auto& [r, c] : present)
            if (!hiddenByMerge(r, c))
                book.setValue(r, c, value);
        return;
    }
    // Both ends are inclusive, and cells that do not exist yet are written too, unlike in the
    // whole-column case above. That case also returns without noting any rows for fitting.
    for (int r = m_selection.firstRow; r <= m_selection.lastRow; ++r) {
        for (int c = m_selection.firstColumn; c <= m_selection.lastColumn; ++c)
            if (!hiddenByMerge(r, c))
                book.setValue(r, c, value);
        m_writtenRows.insert(r);
    }
}

void OoxmlSpreadsheet::mergeSelection()
{
    XlsxWorkbook& book = workbook();
    // Checked before anything is cleared, so a refused merge leaves the values in place.
    if (m_selection.coversWholeColumns())
        throw DocumentError(u"Объединить можно только ограниченный диапазон ячеек."_s);
    // As the spreadsheet does: the top left value stays, the others go.
    QList<QPair<int, int>> others;
    // Gathered before clearing for the same reason as in setSelectionValue(): the walk must not
    // meet a sheet that changes under it.
    book.sheet().forEachCell(m_selection, [&](int r, int c, pugi::xml_node) {
        if (r != m_selection.firstRow || c != m_selection.firstColumn)
            others.append({r, c});
    });
    for (const auto& [r, c] : others)
        book.clear(r, c);
    book.sheet().merge(m_selection);
}

// The alignment, font and colour setters below all end here, one property at a time, and it acts
// on m_selection. A caller therefore has to select before formatting.
void OoxmlSpreadsheet::format(const StyleChange& change)
{
    workbook().applyStyle(m_selection, change);
}

void OoxmlSpreadsheet::setHorizontalAlignment(HorizontalAlignment alignment)
{
    QString value = u"general"_s;
    switch (alignment) {
    case HorizontalAlignment::Left:
        value = u"left"_s;
        break;
    case HorizontalAlignment::Center:
        value = u"center"_s;
        break;
    case HorizontalAlignment::Right:
        value = u"right"_s;
        break;
    case HorizontalAlignment::General:
        break;
    }
    format({StyleChange::Horizontal, value});
}

void OoxmlSpreadsheet::setVerticalAlignment(VerticalAlignment alignment)
{
    // Anything other than Top or Center falls back to the bottom.
    QString value = u"bottom"_s;
    if (alignment == VerticalAlignment::Top)
        value = u"top"_s;
    else if (alignment == VerticalAlignment::Center)
        value = u"center"_s;
    format({StyleChange::Vertical, value});
}

void OoxmlSpreadsheet::setBold(bool bold)
{
    format({StyleChange::Bold, bold});
}

void OoxmlSpreadsheet::setFontName(const QString& name)
{
    format({StyleChange::FontName, name});
}

void OoxmlSpreadsheet::setFontSize(double points)
{
    format({StyleChange::FontSize, points});
}

void OoxmlSpreadsheet::setFontColorIndex(int index)
{
    format({StyleChange::FontColor, index});
}

void OoxmlSpreadsheet::setFillColorIndex(int index)
{
    format({StyleChange::FillColor, index});
}

// Works on the columns named in the address, not on the selection, and ignores any rows the
// address carries.
void OoxmlSpreadsheet::setColumnWidth(const QString& columns, double characters)
{
    const CellRange range = CellRange::parse(columns);
    workbook().sheet().setColumnWidth(range.firstColumn, range.lastColumn,
                                      XlsxSheet::widthForCharacters(characters));
}

void OoxmlSpreadsheet::setPageSetup(const PageSetup& page)
{
    workbook().sheet().setPageSetup(page);
}

void OoxmlSpreadsheet::setPrintArea(const CellRange& range)
{
    workbook().setPrintArea(range);
}

void OoxmlSpreadsheet::setPrintTitleRows(int first, int last)
{
    workbook().setPrintTitleRows(first, last);
}

void OoxmlSpreadsheet::setHeaderFooter(const HeaderFooter& texts)
{
    workbook().sheet().setHeaderFooter(texts);
}

void OoxmlSpreadsheet::calculate(const QDateTime& now)
{
    TemplateFormulas::calculate(workbook(), now);
}

void OoxmlSpreadsheet::saveAs(const QString& path)
{
    // Row heights are part of the saved file, so they have to be settled before save().
    fitWrittenRows();
    workbook().save(path, m_writeProgress);
}

QString OoxmlSpreadsheet::newOutputPath(const QString& suffix) const
{
    try {
        safefile::createPrivateFolder(m_outputFolder);
    } catch (const FileError&) {
        throw FileError(u"Не удалось создать папку \"%1\" для документов."_s.arg(m_outputFolder));
    }
    return freeFileName(suffix);
}

// Staging lies inside the output folder so that the final rename stays within one file system and
// the document appears in one step. newOutputPath() runs first because it creates the folder that
// staging needs.
QString OoxmlSpreadsheet::writeOutput(const QString& suffix,
                                      const std::function<void(const QString&)>& write) const
{
    QString path = newOutputPath(suffix);
    // The writers make their files as the umask allows, and a folder chosen in the settings
    // may be open to others: the document is written in a folder of the owner's alone and
    // comes out whole and private.
    QTemporaryDir staging(QDir(m_outputFolder).filePath(u".korvel-XXXXXX"_s));
    if (!staging.isValid() ||
        !QFile::setPermissions(staging.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        throw FileError(u"Не удалось создать папку \"%1\" для документов."_s.arg(m_outputFolder));
    const QString made = staging.filePath(QFileInfo(path).fileName());
    // If write() throws, the destructor of staging removes the folder together with whatever was
    // half made.
    write(made);
    // Permissions are narrowed before the rename, so the file is never seen under its final name
    // with wider ones. QFile::rename() does not overwrite: if the name has been taken meanwhile,
    // this fails and throws.
    if (!QFile::setPermissions(made, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !QFile::rename(made, path))
        throw FileError(u"Не удалось записать файл \"%1\"."_s.arg(path));
    return path;
}

// removeOldDocuments() recognises documents by the shape built here, so a change to the stamp, the
// numbering or the spaces has to be made in its pattern too.
QString OoxmlSpreadsheet::freeFileName(const QString& suffix) const
{
    QString base = m_documentName.isEmpty() ? u"Книга"_s : m_documentName;
    // These characters are not allowed in Windows file names, and a slash would point into another
    // folder: "Act 5/7" becomes "Act 5_7". The stamp uses hyphens in the time because a colon is
    // among them.
    base.replace(QRegularExpression(u"[\\\\/:*?\"<>|]"_s), u"_"_s);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH-mm-ss"_s);
    const QDir folder(m_outputFolder);
    QString name = folder.filePath(base + u' ' + stamp + suffix);
    // Two documents within one second share a stamp; the second gets " (2)" before the suffix, the
    // next " (3)".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder.filePath(u"%1 %2 (%3)%4"_s.arg(base, stamp).arg(n).arg(suffix));
    return name;
}

QString OoxmlSpreadsheet::show()
{
    // Done here and not left to saveAs(), because a presenter may lay out the workbook without
    // saving it.
    fitWrittenRows();
    // The name the file gets is the title the workbook and its PDFs carry.
    if (!m_documentName.isEmpty())
        workbook().setTitle(m_documentName);
    return m_presenter ? m_presenter(*this) : openInSpreadsheet();
}

QString OoxmlSpreadsheet::openInSpreadsheet()
{
    // The opener gets the path writeOutput() returns, not the one given to saveAs(): the staging
    // copy has been moved by then.
    QString path = writeOutput(u".xlsx"_s, [this](const QString& made) { saveAs(made); });
    OpenSavedFile(path, u"Документ"_s);
    return path;
}

} // namespace korvel
