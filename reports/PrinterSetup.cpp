/*
 * Keeps one set of print choices in memory and lets a dialog edit it. The dialog holds a reference
 * to the setup it was given, shows its values and writes them back only in accept(); applyTo()
 * later puts them on a printer about to be used. The paper list depends on the chosen printer, so
 * it is refilled by fillPapers() whenever the printer changes.
 */
#include "reports/PrinterSetup.h"

#include "data/WindowRoutines.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

// Built on the first call and kept until the program ends. It is returned by reference, so a
// change made through it is seen by every later caller.
PrinterSetup& PrinterSetup::current()
{
    static PrinterSetup setup;
    return setup;
}

void PrinterSetup::applyTo(QPrinter& printer, QPageLayout::Orientation usual) const
{
    // The printer first: choosing one resets the paper to its default.
    if (!printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull())
        printer.setPrinterName(printerName);
    if (pageSize.isValid())
        printer.setPageSize(pageSize);
    // The caller's orientation counts only until one has been chosen.
    printer.setPageOrientation(orientation.value_or(usual));
}

QList<QPageSize> PrinterSetup::papers(const QString& printerName)
{
    // An unknown name gives a null printer info with no sizes, which also leads to the standard
    // list, so the result is never empty.
    QList<QPageSize> offered = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    if (!offered.isEmpty())
        return offered;
    QList<QPageSize> standard;
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::B5,
                                     QPageSize::Letter, QPageSize::Legal, QPageSize::Envelope10})
        standard << QPageSize(id);
    return standard;
}

PrinterSetupDialog::PrinterSetupDialog(PrinterSetup& setup, const QStringList& printers, QWidget* parent)
    : QDialog(parent), m_setup(setup), m_printer(new QComboBox(this)), m_paper(new QComboBox(this)),
      m_portrait(new QRadioButton(u"Книжная"_s, this)), m_landscape(new QRadioButton(u"Альбомная"_s, this))
{
    setObjectName(u"printerSetupDialog"_s);
    setWindowTitle(u"Настройки принтера"_s);
    m_printer->setObjectName(u"printerCombo"_s);
    m_paper->setObjectName(u"paperCombo"_s);
    m_portrait->setObjectName(u"portraitRadio"_s);
    m_landscape->setObjectName(u"landscapeRadio"_s);

    m_printer->addItems(printers);
    QString chosen = setup.printerName;
    // Covers both an empty name, where nothing was chosen yet, and a printer that has since been
    // removed.
    if (!printers.contains(chosen))
        chosen = QPrinterInfo::defaultPrinterName();
    // If the default is not in the list either, indexOf gives -1 and the first printer is taken.
    m_printer->setCurrentIndex(qMax(0, int(printers.indexOf(chosen))));
    fillPapers(setup.pageSize);
    // Connected after the first fill, so the stored paper is not replaced by whatever the box
    // happens to hold. The current paper is read before fillPapers() clears the box, which carries
    // the choice over to the new printer if it offers that size.
    connect(m_printer, &QComboBox::currentIndexChanged, this,
            [this] { fillPapers(QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt()))); });
    (setup.orientation.value_or(QPageLayout::Portrait) == QPageLayout::Landscape ? m_landscape : m_portrait)
        ->setChecked(true);

    auto* orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();
    auto* form = new QFormLayout;
    form->addRow(u"Принтер"_s, m_printer);
    form->addRow(u"Бумага"_s, m_paper);
    form->addRow(u"Ориентация"_s, orientation);

    auto* ok = new QPushButton(u"ОК"_s, this);
    ok->setObjectName(u"okButton"_s);
    auto* cancel = new QPushButton(u"Отмена"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    connect(ok, &QPushButton::clicked, this, &PrinterSetupDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PrinterSetupDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    SetConfirmButton(ok);
}

void PrinterSetupDialog::fillPapers(const QPageSize& wanted)
{
    const QString printer = m_printer->currentText();
    m_paper->clear();
    const QList<QPageSize> papers = PrinterSetup::papers(printer);
    // The size's id travels as item data; it is what findData() looks for below and what accept()
    // turns back into a QPageSize.
    for (const QPageSize& paper : papers)
        m_paper->addItem(paper.name(), int(paper.id()));
    // The paper kept so far, else the printer's own, else the first offered.
    int index = wanted.isValid() ? m_paper->findData(int(wanted.id())) : -1;
    if (index < 0)
        index = m_paper->findData(int(QPrinterInfo::printerInfo(printer).defaultPageSize().id()));
    m_paper->setCurrentIndex(qMax(0, index));
}

// The only place that changes the setup; cancelling leaves it as it was. Afterwards the
// orientation has a value, so applyTo() no longer uses the caller's usual one.
void PrinterSetupDialog::accept()
{
    m_setup.printerName = m_printer->currentText();
    m_setup.pageSize = QPageSize(QPageSize::PageSizeId(m_paper->currentData().toInt()));
    m_setup.orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    QDialog::accept();
}

} // namespace korvel
