#pragma once

// "Принтеры чеков и этикеток": the settings page of this desk's receipt printer and label
// printer, with a test page for each, and what is printed at intake.

#include "counterprint/CounterPrinterSetup.h"
#include "settings/editors/ConfigDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvel {

class CounterPrintPage : public ConfigPage
{
    Q_OBJECT

public:
    // outputFolder: where a test page that could not be printed may be kept as PDF.
    CounterPrintPage(Settings& settings, QString outputFolder, QWidget* parent = nullptr);

    void save(Settings& settings) override;
    // The printer as the page's controls describe it now.
    CounterPrinterSetup setup(CounterPrinterSetup::Role role) const;
    // Prints the test page on that printer as set on the page (not yet saved).
    void printTestPage(CounterPrinterSetup::Role role);

private:
    struct Printer
    {
        QGroupBox* box = nullptr;
        QComboBox* kind = nullptr;
        QLineEdit* device = nullptr;
        QLineEdit* host = nullptr;
        QSpinBox* port = nullptr;
        QComboBox* queue = nullptr;
        QComboBox* width = nullptr;
        QSpinBox* dpi = nullptr;
        QPushButton* test = nullptr;
    };
    QGroupBox* buildPrinter(Printer& p, CounterPrinterSetup::Role role, const QString& title);
    void setPrinter(Printer& p, const CounterPrinterSetup& s);
    void showFields(Printer& p);

    QString m_outputFolder;
    Printer m_receipt;
    Printer m_label;
    QComboBox* m_labelAtIntake = nullptr;
    QSpinBox* m_labelCopies = nullptr;
    QCheckBox* m_receiptAtIntake = nullptr;
};

} // namespace korvel
