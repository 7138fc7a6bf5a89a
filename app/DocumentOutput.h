#pragma once

// How a filled document leaves the program: handed to the desktop's spreadsheet program, shown
// in a print preview (and printed from there), printed at once on the printer chosen in the
// printer setup, or saved as PDF into the output folder and opened. The document commands and
// the main-table export give it their workbook as OoxmlSpreadsheet's presenter; the drawing
// itself is SheetRenderer's.

#include <QStringList>
#include <functional>

class QWidget;

namespace korvel {

class OoxmlSpreadsheet;
class SheetRenderer;

class DocumentOutput
{
public:
    // The values of keys::DocumentOutput.
    enum Way
    {
        Automatic = 0, // a preview when no program opens .xlsx files, else the spreadsheet program
        Spreadsheet = 1,
        Preview = 2,
        Print = 3,
        Pdf = 4,
    };
    static constexpr const char16_t* XlsxType =
        u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

    // printerNames: the installed printers, asked before printing at once.
    DocumentOutput(int way, QWidget* parent, std::function<QStringList()> printerNames);

    // Automatic settled by asking the desktop; anything unknown is Automatic.
    static Way resolve(int way);
    // For OoxmlSpreadsheet::setPresenter: the file made (.xlsx, .pdf), or the document's name
    // when it was only shown or printed.
    QString present(OoxmlSpreadsheet& sheet) const;

private:
    void preview(OoxmlSpreadsheet& sheet, const SheetRenderer& renderer) const;
    bool print(const SheetRenderer& renderer, const QString& title) const;
    static QString savePdf(OoxmlSpreadsheet& sheet, const SheetRenderer& renderer);

    int m_way;
    QWidget* m_parent;
    std::function<QStringList()> m_printerNames;
};

} // namespace korvel
