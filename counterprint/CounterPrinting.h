#pragma once

// What the desk prints on its counter printers, by its settings: the receipt on acceptance on
// the roll and the device's labels at intake (never, asked with the number of labels, or
// always), a receipt or labels for the current order when asked, each as a print job that
// leaves the window working.

#include "counterprint/CounterDocument.h"
#include "counterprint/CounterPrinterSetup.h"

#include <QList>
#include <QObject>

class QWidget;

namespace korvel {

class CounterPrintJob;
class Settings;

class CounterPrinting
{
public:
    static constexpr const char16_t* LabelDialogName = u"labelCopiesDialog";

    CounterPrinting(Settings& settings, QString documentsFolder, QString outputFolder, QWidget* parent);

    // After an intake; the jobs started.
    QList<CounterPrintJob*> afterIntake(const DocumentGenerator::Order& order);
    // The labels of an order, as many as the desk says in the dialog; none when it declines.
    CounterPrintJob* askAndPrintLabels(const DocumentGenerator::Order& order);
    CounterPrintJob* printLabels(const DocumentGenerator::Order& order, int copies);
    CounterPrintJob* printReceipt(CounterDocument::Kind kind, const DocumentGenerator::Order& order);
    // How many labels the desk wants, asked in a small window; 0 when declined.
    int askLabelCopies(int proposed);

private:
    CounterPrintJob* print(const CounterPrinterSetup& setup, CounterDocument::Kind kind,
                           const DocumentGenerator::Order& order, int copies);

    Settings& m_settings;
    QString m_documentsFolder;
    QString m_outputFolder;
    QWidget* m_parent;
};

} // namespace korvel
