#pragma once

// The printer, paper and orientation chosen with "Настройки принтера..." are kept for the
// run, and every print the program makes starts from them. What was not chosen is left to
// the printer (its default paper) and to the print itself (its usual orientation).

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <optional>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace korvel {

struct PrinterSetup
{
    QString printerName; // empty: the system's default printer
    QPageSize pageSize;  // invalid: the printer's default paper
    std::optional<QPageLayout::Orientation> orientation;

    // The setup of this run.
    static PrinterSetup& current();

    // Puts the choices on printer; a chosen printer that is no longer installed is skipped.
    void applyTo(QPrinter& printer, QPageLayout::Orientation usual) const;
    // The paper a printer offers; a standard list for one that tells none.
    static QList<QPageSize> papers(const QString& printerName);
};

class PrinterSetupDialog : public QDialog
{
    Q_OBJECT

public:
    // printers: the installed printers' names, not empty.
    PrinterSetupDialog(PrinterSetup& setup, const QStringList& printers, QWidget* parent = nullptr);

    void accept() override;

private:
    void fillPapers(const QPageSize& wanted);

    PrinterSetup& m_setup;
    QComboBox* m_printer;
    QComboBox* m_paper;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
};

} // namespace korvel
