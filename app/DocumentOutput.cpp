#include "app/DocumentOutput.h"

#include "data/Interaction.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "reports/PrinterSetup.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString titleOf(const OoxmlSpreadsheet& sheet)
{
    return sheet.documentName().isEmpty() ? u"Документ"_s : sheet.documentName();
}

// A printer set up as the printer setup says, with the document's own paper and orientation.
void prepare(QPrinter& printer, const SheetRenderer& renderer, const QString& title)
{
    const QPageLayout page = renderer.layout().pageLayout();
    PrinterSetup::current().applyTo(printer, page.orientation());
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(page);
}

} // namespace

DocumentOutput::DocumentOutput(int way, QWidget* parent, std::function<QStringList()> printerNames)
    : m_way(way), m_parent(parent), m_printerNames(std::move(printerNames))
{}

DocumentOutput::Way DocumentOutput::resolve(int way)
{
    switch (way) {
    case Spreadsheet:
    case Preview:
    case Print:
    case Pdf:
        return Way(way);
    default:
        return interaction().hasApplicationFor(QString::fromUtf16(XlsxType)) ? Spreadsheet : Preview;
    }
}

QString DocumentOutput::present(OoxmlSpreadsheet& sheet) const
{
    const Way way = resolve(m_way);
    if (way == Spreadsheet)
        return sheet.openInSpreadsheet();
    const SheetRenderer renderer(sheet.workbook(), sheet.pageLimit());
    switch (way) {
    case Pdf:
        return savePdf(sheet, renderer);
    case Print:
        if (print(renderer, titleOf(sheet)))
            return titleOf(sheet);
        break;
    default:
        break;
    }
    preview(sheet, renderer);
    return titleOf(sheet);
}

void DocumentOutput::preview(OoxmlSpreadsheet& sheet, const SheetRenderer& renderer) const
{
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, renderer, titleOf(sheet));
    QPrintPreviewDialog dialog(&printer, m_parent);
    dialog.setObjectName(u"documentPreview"_s);
    dialog.setWindowTitle(titleOf(sheet));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&renderer](QPrinter* target) { renderer.render(*target); });
    // The other ways out stay at hand beside the preview's own print button.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(u"PDF"_s);
        pdf->setObjectName(u"previewPdfAction"_s);
        pdf->setToolTip(u"Сохранить в PDF и открыть"_s);
        QObject::connect(pdf, &QAction::triggered, &dialog,
                         [&sheet, &renderer] { savePdf(sheet, renderer); });
        QAction* spreadsheet = bar->addAction(u"XLSX"_s);
        spreadsheet->setObjectName(u"previewSpreadsheetAction"_s);
        spreadsheet->setToolTip(u"Открыть в табличной программе"_s);
        QObject::connect(spreadsheet, &QAction::triggered, &dialog, [&sheet] { sheet.openInSpreadsheet(); });
    }
    interaction().runDialog(dialog);
}

bool DocumentOutput::print(const SheetRenderer& renderer, const QString& title) const
{
    if (m_printerNames && m_printerNames().isEmpty()) {
        ShowInfo(u"У Вас нет ни одного принтера в системе! Документ показан для просмотра: его можно "
                 u"сохранить в PDF."_s,
                 title, true);
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, renderer, title);
    renderer.render(printer);
    return true;
}

QString DocumentOutput::savePdf(OoxmlSpreadsheet& sheet, const SheetRenderer& renderer)
{
    QString path =
        sheet.writeOutput(u".pdf"_s, [&renderer](const QString& made) { renderer.writePdf(made); });
    OpenSavedFile(path, u"Документ"_s);
    return path;
}

} // namespace korvel
