/*
 * Builds one group of controls per printer plus the intake group, fills them from the settings and
 * reads them back. Both printers go through the same buildPrinter(), setPrinter() and
 * showFields(), told apart by the Printer struct and the role passed in. setup() turns the
 * controls into a CounterPrinterSetup, which save() writes out and printTestPage() prints with.
 * The controls hold the page's state; this code changes no setting until save() is called.
 */
#include "counterprint/CounterPrintPage.h"

#include "core/Exception.h"
#include "counterprint/CounterDocument.h"
#include "counterprint/CounterPrintJob.h"
#include "counterprint/PrinterTransport.h"
#include "data/Interaction.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

CounterPrintPage::CounterPrintPage(Settings& settings, QString outputFolder, QWidget* parent)
    : ConfigPage(parent), m_outputFolder(std::move(outputFolder))
{
    setObjectName(u"counterPrintPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildPrinter(m_receipt, CounterPrinterSetup::Receipt, u"Принтер чеков (лента)"_s));
    layout->addWidget(buildPrinter(m_label, CounterPrinterSetup::Label, u"Принтер этикеток"_s));

    auto* intake = new QGroupBox(u"При приеме аппарата в ремонт"_s, this);
    auto* form = new QFormLayout(intake);
    m_labelAtIntake = new QComboBox(intake);
    m_labelAtIntake->setObjectName(u"labelAtIntake"_s);
    m_labelAtIntake->addItems({u"не печатать"_s, u"спрашивать"_s, u"печатать всегда"_s});
    form->addRow(u"Этикетки на аппарат:"_s, m_labelAtIntake);
    m_labelCopies = new QSpinBox(intake);
    m_labelCopies->setObjectName(u"labelCopies"_s);
    m_labelCopies->setRange(1, 10);
    m_labelCopies->setToolTip(u"По одной на каждую вещь: аппарат, зарядное устройство, пульт"_s);
    form->addRow(u"Этикеток (по одной на вещь):"_s, m_labelCopies);
    m_receiptAtIntake = new QCheckBox(u"печатать квитанцию о приеме на ленте"_s, intake);
    m_receiptAtIntake->setObjectName(u"receiptAtIntake"_s);
    form->addRow(m_receiptAtIntake);
    layout->addWidget(intake);
    layout->addStretch();

    // Needs the controls built above; setPrinter() also looks up the kind and width in their
    // filled lists.
    setPrinter(m_receipt, CounterPrinterSetup::read(settings, CounterPrinterSetup::Receipt));
    setPrinter(m_label, CounterPrinterSetup::read(settings, CounterPrinterSetup::Label));
    // Modes out of range are pulled to the nearest entry: a stored 7 selects 2, a stored -1
    // selects 0.
    m_labelAtIntake->setCurrentIndex(std::clamp(settings.get(keys::LabelAtIntake), 0, 2));
    m_labelCopies->setValue(settings.get(keys::LabelCopies));
    m_receiptAtIntake->setChecked(settings.get(keys::ReceiptAtIntake));
}

// Creates the controls of one printer and leaves their pointers in p. A signal handler below keeps
// p by reference, so p must live as long as the page, as the members m_receipt and m_label do.
QGroupBox* CounterPrintPage::buildPrinter(Printer& p, CounterPrinterSetup::Role role, const QString& title)
{
    const QString prefix = role == CounterPrinterSetup::Label ? u"label"_s : u"receipt"_s;
    p.box = new QGroupBox(title, this);
    auto* form = new QFormLayout(p.box);
    p.kind = new QComboBox(p.box);
    p.kind->setObjectName(prefix + u"Kind"_s);
    // Relies on the kinds being numbered without gaps from None to ZplNetwork. The number is kept
    // as item data, which is what setup() and showFields() read, not the position.
    for (int k = CounterPrinterSetup::None; k <= CounterPrinterSetup::ZplNetwork; ++k) {
        const auto kind = CounterPrinterSetup::Kind(k);
        p.kind->addItem(CounterPrinterSetup::kindName(kind), k);
        // A build without sockets offers no network printer.
        const bool network =
            kind == CounterPrinterSetup::EscPosNetwork || kind == CounterPrinterSetup::ZplNetwork;
        // Qt's standard item model keeps an item's flags under UserRole - 1, so 0 there greys the
        // entry out while it stays in the list.
        if (network && !PrinterTransport::hasSockets())
            p.kind->setItemData(p.kind->count() - 1, 0, Qt::UserRole - 1);
    }
    form->addRow(u"Принтер:"_s, p.kind);
    p.queue = new QComboBox(p.box);
    p.queue->setObjectName(prefix + u"Queue"_s);
    // Editable, so a saved queue that the system does not list now still shows its name and can be
    // saved again.
    p.queue->setEditable(true);
    p.queue->addItems(QPrinterInfo::availablePrinterNames());
    form->addRow(u"Очередь печати:"_s, p.queue);
    p.device = new QLineEdit(p.box);
    p.device->setObjectName(prefix + u"Device"_s);
    p.device->setPlaceholderText(u"/dev/usb/lp0"_s);
    form->addRow(u"Устройство:"_s, p.device);
    p.host = new QLineEdit(p.box);
    p.host->setObjectName(prefix + u"Host"_s);
    p.host->setPlaceholderText(u"192.168.1.50"_s);
    form->addRow(u"Адрес в сети:"_s, p.host);
    p.port = new QSpinBox(p.box);
    p.port->setObjectName(prefix + u"Port"_s);
    p.port->setRange(1, 65535);
    form->addRow(u"Порт:"_s, p.port);
    p.width = new QComboBox(p.box);
    p.width->setObjectName(prefix + u"Width"_s);
    if (role == CounterPrinterSetup::Label) {
        p.width->addItem(u"58 x 40 мм"_s, 58);
        p.width->addItem(u"40 x 30 мм"_s, 40);
    } else {
        p.width->addItem(u"80 мм"_s, 80);
        p.width->addItem(u"58 мм"_s, 58);
    }
    form->addRow(role == CounterPrinterSetup::Label ? u"Этикетка:"_s : u"Ширина ленты:"_s, p.width);
    p.dpi = new QSpinBox(p.box);
    p.dpi->setObjectName(prefix + u"Dpi"_s);
    // The same limits as in CounterPrinterSetup::read(), so a dpi read from the settings fits the
    // box unchanged.
    p.dpi->setRange(100, 1200);
    p.dpi->setSuffix(u" dpi"_s);
    form->addRow(u"Разрешение:"_s, p.dpi);
    p.test = new QPushButton(u"Пробная страница"_s, p.box);
    p.test->setObjectName(prefix + u"TestPage"_s);
    form->addRow(p.test);
    // Connected last: adding the first kind already changes the current index, and showFields()
    // needs the controls of p to exist.
    connect(p.kind, &QComboBox::currentIndexChanged, this, [this, &p] { showFields(p); });
    connect(p.test, &QPushButton::clicked, this, [this, role] { printTestPage(role); });
    return p.box;
}

void CounterPrintPage::setPrinter(Printer& p, const CounterPrinterSetup& s)
{
    p.kind->setCurrentIndex(std::max(0, p.kind->findData(int(s.kind))));
    p.device->setText(s.device);
    p.host->setText(s.host);
    p.port->setValue(s.port);
    p.queue->setCurrentText(s.queue);
    // findData() gives -1 for a width not in the list, and max() turns that into the first entry:
    // a saved 70 shows as 80 mm for the roll and 58 mm for the label, and the next save() stores
    // that.
    p.width->setCurrentIndex(std::max(0, p.width->findData(s.widthMm)));
    p.dpi->setValue(s.dpi);
    // Called directly because setCurrentIndex() emits nothing when the index stays the same, as
    // with a printer left at None.
    showFields(p);
}

// Shows just the rows the chosen kind uses. Hidden controls keep their values and setup() still
// reads them, so a device path survives a switch to a queue, even across save().
void CounterPrintPage::showFields(Printer& p)
{
    const auto kind = CounterPrinterSetup::Kind(p.kind->currentData().toInt());
    const bool network =
        kind == CounterPrinterSetup::EscPosNetwork || kind == CounterPrinterSetup::ZplNetwork;
    const bool device = kind == CounterPrinterSetup::EscPosDevice || kind == CounterPrinterSetup::ZplDevice;
    auto* form = static_cast<QFormLayout*>(p.box->layout());
    form->setRowVisible(p.queue, kind == CounterPrinterSetup::Queue);
    form->setRowVisible(p.device, device);
    form->setRowVisible(p.host, network);
    form->setRowVisible(p.port, network);
    form->setRowVisible(p.dpi, kind != CounterPrinterSetup::None && kind != CounterPrinterSetup::Queue);
    form->setRowVisible(p.width, kind != CounterPrinterSetup::None);
    p.test->setEnabled(kind != CounterPrinterSetup::None);
}

CounterPrinterSetup CounterPrintPage::setup(CounterPrinterSetup::Role role) const
{
    const Printer& p = role == CounterPrinterSetup::Label ? m_label : m_receipt;
    CounterPrinterSetup s;
    s.role = role;
    s.kind = CounterPrinterSetup::Kind(p.kind->currentData().toInt());
    s.device = p.device->text().trimmed();
    s.host = p.host->text().trimmed();
    s.port = p.port->value();
    s.queue = p.queue->currentText().trimmed();
    s.widthMm = p.width->currentData().toInt();
    s.dpi = p.dpi->value();
    return s;
}

void CounterPrintPage::printTestPage(CounterPrinterSetup::Role role)
{
    const CounterPrinterSetup s = setup(role);
    if (!s.isSet())
        return;
    try {
        // A throw here skips the lines below, so the button is still enabled after the message.
        // The job only queues its first send(), which leaves time to connect to finished(); as a
        // child of the page it is destroyed with it.
        auto* job = new CounterPrintJob(
            CounterDocument::testPage(s.where(), role == CounterPrinterSetup::Label, s.widthMm),
            CounterPrinter(s), 1, m_outputFolder, this);
        Printer& p = role == CounterPrinterSetup::Label ? m_label : m_receipt;
        p.test->setEnabled(false);
        connect(job, &CounterPrintJob::finished, p.test, [button = p.test] { button->setEnabled(true); });
    } catch (const Exception& e) {
        ShowInfo(e.message(), QString::fromUtf16(CounterPrintJob::Caption), true);
    }
}

void CounterPrintPage::save(Settings& settings)
{
    setup(CounterPrinterSetup::Receipt).write(settings);
    setup(CounterPrinterSetup::Label).write(settings);
    settings.set(keys::LabelAtIntake, m_labelAtIntake->currentIndex());
    settings.set(keys::LabelCopies, m_labelCopies->value());
    settings.set(keys::ReceiptAtIntake, m_receiptAtIntake->isChecked());
}

} // namespace korvel
