#include "app/DocumentOutput.h"

#include "data/Interaction.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"
#include "reports/PrinterSetup.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <algorithm>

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
    // Set after the printer setup has been applied, so that the document's own paper and
    // orientation replace what the setup put there.
    printer.setPageLayout(page);
}

// The preview's own print action, known by its text.
QAction* printAction(QToolBar& bar)
{
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* action : bar.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Qt's dialog offers ~/print.pdf for printing to a file, the same name every time: here it
// offers a new file in the output folder. Qt itself asks before writing over a file.
bool printFromPreview(QWidget& parent, QPrinter& printer, const OoxmlSpreadsheet& sheet,
                      const SheetRenderer& renderer)
{
    QPrintDialog dialog(&printer, &parent);
    dialog.setObjectName(u"documentPrint"_s);
    if (auto* file = dialog.findChild<QLineEdit*>(u"filename"_s))
        file->setText(QDir::toNativeSeparators(sheet.newOutputPath(u".pdf"_s)));
    if (interaction().runDialog(dialog) != QDialog::Accepted)
        return false;
    renderer.render(printer);
    return true;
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
        // 0 has no case of its own and lands here like an unknown 9, so callers only ever get 1 to
        // 4 back.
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
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        // Print and PDF lead the toolbar, where a narrow screen cannot push them behind "»".
        QAction* first = bar->actions().value(0);
        if (QAction* own = printAction(*bar)) {
            QObject::disconnect(own, &QAction::triggered, &dialog, nullptr);
            QObject::connect(own, &QAction::triggered, &dialog, [&dialog, &printer, &sheet, &renderer] {
                if (printFromPreview(dialog, printer, sheet, renderer))
                    dialog.accept();
            });
            bar->removeAction(own);
            bar->insertAction(first, own);
        }
        auto* pdf = new QAction(u"PDF"_s, bar);
        pdf->setObjectName(u"previewPdfAction"_s);
        pdf->setToolTip(u"Сохранить в PDF и открыть"_s);
        QObject::connect(pdf, &QAction::triggered, &dialog,
                         [&sheet, &renderer] { savePdf(sheet, renderer); });
        bar->insertAction(first, pdf);
        auto* spreadsheet = new QAction(u"XLSX"_s, bar);
        spreadsheet->setObjectName(u"previewSpreadsheetAction"_s);
        spreadsheet->setToolTip(u"Открыть в табличной программе"_s);
        QObject::connect(spreadsheet, &QAction::triggered, &dialog, [&sheet] { sheet.openInSpreadsheet(); });
        bar->insertAction(first, spreadsheet);
        bar->insertSeparator(first);
        // Large enough for the whole toolbar and a readable page, within the screen.
        const QRect screen = dialog.screen() ? dialog.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        dialog.resize(
            std::min(screen.width(), std::max(bar->sizeHint().width() + 32, screen.width() * 3 / 4)),
            std::min(screen.height(), std::max(dialog.sizeHint().height(), screen.height() * 9 / 10)));
    }
    interaction().runDialog(dialog);
}

bool DocumentOutput::print(const SheetRenderer& renderer, const QString& title) const
{
    // Without a printerNames function the check is skipped and printing goes ahead.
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
    QString path = sheet.writeOutput(u".pdf"_s, [&sheet, &renderer](const QString& made) {
        renderer.writePdf(made, sheet.writeProgress());
    });
    OpenSavedFile(path, u"Документ"_s);
    return path;
}

} // namespace korvel
