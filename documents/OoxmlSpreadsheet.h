#pragma once

// The spreadsheet over an OOXML workbook of our own (see SpreadsheetApplication.h). show()
// saves into the output folder (by default "Output" in the program folder) under the
// document's name and a time stamp, and hands the file to the desktop opener.

#include "documents/SpreadsheetApplication.h"
#include "documents/XlsxWorkbook.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <set>

namespace korvel {

class OoxmlSpreadsheet final : public SpreadsheetApplication
{
public:
    explicit OoxmlSpreadsheet(QString outputFolder);

    static QString defaultOutputFolder(const QString& programFolder);
    // Removes the documents show() saved in folder that were last written more than days
    // days before now; other files are left alone. Returns how many were removed.
    static int removeOldDocuments(const QString& folder, int days,
                                  const QDateTime& now = QDateTime::currentDateTime());

    void openTemplate(const QString& path) override;
    void addWorkbook() override;
    bool hasWorkbook() const override { return m_workbook != nullptr; }
    std::optional<CellRange> usedRange() const override;
    std::optional<int> nextUsedRow(int row) const override;
    std::optional<int> nextUsedColumn(int row, int column) const override;

    QString cellText(int row, int column) const override;
    void setCellText(int row, int column, const QString& text) override;
    void setCellNumber(int row, int column, double value) override;
    void setCellDate(int row, int column, const QDate& date) override;
    void setCellBoolean(int row, int column, bool value) override;
    void setCellValue(int row, int column, const QVariant& value) override;
    void setRowValues(int row, int firstColumn, const QVariantList& values) override;
    void continueList(int row, int column, int lastRow) override;

    void selectCell(int row, int column) override;
    void selectRange(const QString& address) override;
    void selectAll() override;
    CellRange selection() const override { return m_selection; }

    void setSelectionValue(const QVariant& value) override;
    void mergeSelection() override;
    void setHorizontalAlignment(HorizontalAlignment alignment) override;
    void setVerticalAlignment(VerticalAlignment alignment) override;
    void setBold(bool bold) override;
    void setFontName(const QString& name) override;
    void setFontSize(double points) override;
    void setFontColorIndex(int index) override;
    void setFillColorIndex(int index) override;
    void setColumnWidth(const QString& columns, double characters) override;
    void addPicture(const SheetPicture& picture) override;
    void raiseRowTo(int row, double points) override;
    void setPageSetup(const PageSetup& page) override;
    void setPrintArea(const CellRange& range) override;
    void setPrintTitleRows(int first, int last) override;
    void setHeaderFooter(const HeaderFooter& texts) override;
    void calculate(const QDateTime& now) override;

    QString show() override;

    // The name show() gives the file, before the time stamp, and the workbook's title: the
    // template's base name, or "Книга" for an added workbook, unless set here.
    void setDocumentName(const QString& name) override { m_documentName = name; }
    void setPageLimit(int pages) override { m_pageLimit = pages; }
    int pageLimit() const { return m_pageLimit; }
    QString outputFolder() const { return m_outputFolder; }
    // Rows written cell by cell since the last fit take the height their wrapped texts need,
    // as the spreadsheet fits a row when a value is entered; show() and saveAs() do it first.
    // Rows written with setRowValues() are left as they are.
    void fitWrittenRows();
    // Writes the workbook to a file of the caller's choice without showing it.
    void saveAs(const QString& path);
    // What show() does in place of handing the workbook to the spreadsheet program (a print
    // preview, a PDF); it returns the file it made, or an empty text.
    using Presenter = std::function<QString(OoxmlSpreadsheet&)>;
    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    void setWriteProgress(std::function<void(double)> progress) override
    {
        m_writeProgress = std::move(progress);
    }
    const std::function<void(double)>& writeProgress() const { return m_writeProgress; }
    // Saves into the output folder and hands the file to the desktop opener; show() without
    // a presenter.
    QString openInSpreadsheet();
    // A path in the output folder (made when missing, its owner's alone) under the document's
    // name and a time stamp, with suffix (".xlsx", ".pdf"), that no file has yet.
    QString newOutputPath(const QString& suffix) const;
    // A new document of the output folder at such a path: write() makes it under a name it is
    // given, and it takes its own name once whole and readable by its owner alone.
    QString writeOutput(const QString& suffix, const std::function<void(const QString&)>& write) const;
    QString documentName() const { return m_documentName; }
    XlsxWorkbook& workbook();
    const XlsxWorkbook& workbook() const;

private:
    void format(const StyleChange& change);
    QString freeFileName(const QString& suffix) const;

    QString m_outputFolder;
    QString m_documentName;
    int m_pageLimit = 0;
    std::unique_ptr<XlsxWorkbook> m_workbook;
    CellRange m_selection = CellRange::cell(1, 1);
    Presenter m_presenter;
    std::function<void(double)> m_writeProgress;
    std::set<int> m_writtenRows;
};

} // namespace korvel
