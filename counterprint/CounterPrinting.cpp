/*
 * Decides from the settings what to print for an order and starts a job for it. afterIntake(),
 * askAndPrintLabels(), printLabels() and printReceipt() all lead to print(), the one place that
 * builds the document and creates the job. The printer's setup is read from the settings on each
 * call, so changes take effect at the next print. A null job means that nothing was started.
 */
#include "counterprint/CounterPrinting.h"

#include "core/Exception.h"
#include "counterprint/CounterPrintJob.h"
#include "data/Interaction.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

CounterPrinting::CounterPrinting(Settings& settings, QString documentsFolder, QString outputFolder,
                                 QWidget* parent)
    : m_settings(settings), m_documentsFolder(std::move(documentsFolder)),
      m_outputFolder(std::move(outputFolder)), m_parent(parent)
{}

QList<CounterPrintJob*> CounterPrinting::afterIntake(const DocumentGenerator::Order& order)
{
    QList<CounterPrintJob*> jobs;
    const CounterPrinterSetup receipt = CounterPrinterSetup::read(m_settings, CounterPrinterSetup::Receipt);
    // Checked here so that an unset printer is passed over silently at intake; print() would show
    // a message for it.
    if (m_settings.get(keys::ReceiptAtIntake) && receipt.isSet())
        if (CounterPrintJob* job = printReceipt(CounterDocument::ReceiptOnAcceptance, order))
            jobs << job;
    const CounterPrinterSetup label = CounterPrinterSetup::read(m_settings, CounterPrinterSetup::Label);
    const int mode = m_settings.get(keys::LabelAtIntake);
    // 0 or less prints no labels, 1 asks for the number, and higher values print the configured
    // number without asking.
    if (!label.isSet() || mode <= 0)
        return jobs;
    const int copies =
        mode == 1 ? askLabelCopies(m_settings.get(keys::LabelCopies)) : m_settings.get(keys::LabelCopies);
    // askLabelCopies() gives 0 when the desk declines.
    if (copies > 0)
        if (CounterPrintJob* job = printLabels(order, copies))
            jobs << job;
    return jobs;
}

CounterPrintJob* CounterPrinting::askAndPrintLabels(const DocumentGenerator::Order& order)
{
    const int copies = askLabelCopies(m_settings.get(keys::LabelCopies));
    return copies > 0 ? printLabels(order, copies) : nullptr;
}

// The spin box starts at 1, so a returned 0 can only mean a refusal.
int CounterPrinting::askLabelCopies(int proposed)
{
    QDialog dialog(m_parent);
    dialog.setObjectName(QString::fromUtf16(LabelDialogName));
    dialog.setWindowTitle(u"Этикетки на аппарат"_s);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"Напечатать этикетки с номером квитанции?"_s, &dialog));
    auto* form = new QFormLayout;
    auto* copies = new QSpinBox(&dialog);
    copies->setObjectName(u"labelCopies"_s);
    copies->setRange(1, 10);
    // A proposal of 25 opens at 10, one of 0 at 1.
    copies->setValue(std::clamp(proposed, 1, 10));
    form->addRow(u"Этикеток (по одной на вещь):"_s, copies);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(u"печатать"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"не печатать"_s, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return interaction().runDialog(dialog) == QDialog::Accepted ? copies->value() : 0;
}

CounterPrintJob* CounterPrinting::printLabels(const DocumentGenerator::Order& order, int copies)
{
    return print(CounterPrinterSetup::read(m_settings, CounterPrinterSetup::Label), CounterDocument::Label,
                 order, copies);
}

CounterPrintJob* CounterPrinting::printReceipt(CounterDocument::Kind kind,
                                               const DocumentGenerator::Order& order)
{
    return print(CounterPrinterSetup::read(m_settings, CounterPrinterSetup::Receipt), kind, order, 1);
}

// Returns null after telling the desk why, either because no printer is chosen or because an
// Exception was thrown while preparing the job.
CounterPrintJob* CounterPrinting::print(const CounterPrinterSetup& setup, CounterDocument::Kind kind,
                                        const DocumentGenerator::Order& order, int copies)
{
    const QString caption = QString::fromUtf16(CounterPrintJob::Caption);
    if (!setup.isSet()) {
        ShowInfo(
            setup.role == CounterPrinterSetup::Label
                ? u"Принтер этикеток не выбран. Выберите его в настройках: \"Принтеры чеков и этикеток\"."_s
                : u"Принтер чеков не выбран. Выберите его в настройках: \"Принтеры чеков и этикеток\"."_s,
            caption, true);
        return nullptr;
    }
    try {
        // Shared, because the job keeps the document for further attempts and for the PDF. The
        // paper width takes part in choosing the template.
        auto document = std::make_shared<CounterDocument>(
            CounterDocument::templatePath(m_documentsFolder, kind, setup.widthMm), order,
            QDate::currentDate(), CounterDocument::title(kind));
        // The job belongs to m_parent and deletes itself when done, so callers must not delete it.
        // Its first send() waits for the event loop, which lets them connect to finished() before.
        return new CounterPrintJob(std::move(document), CounterPrinter(setup), copies, m_outputFolder,
                                   m_parent);
    } catch (const Exception& e) {
        ShowInfo(e.message(), caption, true);
        return nullptr;
    }
}

} // namespace korvel
