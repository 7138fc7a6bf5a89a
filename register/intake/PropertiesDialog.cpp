/*
 * Shows one order on six tabs and hands the user's corrections to OrderProperties. The constructor
 * builds the tabs before it calls load(), which fills their widgets from the reading m_properties
 * holds. load() also enables or disables the repair and issue controls, and save() uses that
 * enabled state to decide which parts to write. When another desk's change refuses a save, the
 * dialog stays open on a fresh reading, or closes if the order is gone.
 */
#include "register/intake/PropertiesDialog.h"

#include "access/Rights.h"
#include "data/Interaction.h"
#include "data/LinkLabel.h"
#include "data/RowGuard.h"
#include "data/WindowRoutines.h"
#include "photos/PhotoStrip.h"

#include "notify/gui/OrderMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A date picker shows this date as an empty field.
const QDate NoDate(1900, 1, 1);

QLineEdit* readOnly(const QString& name, QWidget* parent)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setReadOnly(true);
    return e;
}

// QDateEdit has no empty state, so its minimum date stands in for one: at the minimum it shows the
// special value text. That text is a space because an empty one would switch the feature off.
// setDate() and dateOf() translate between this date and an invalid QDate.
QDateEdit* datePicker(const QString& name, QWidget* parent)
{
    auto* d = named(new QDateEdit(parent), name);
    d->setCalendarPopup(true);
    d->setMinimumDate(NoDate);
    d->setSpecialValueText(u" "_s);
    return d;
}

void setDate(QDateEdit* picker, const QDate& date)
{
    // QDateEdit ignores an invalid date, which would leave the date of the previous reading in the
    // field when load() runs again.
    picker->setDate(date.isValid() ? date : NoDate);
}

QDate dateOf(const QDateEdit* picker)
{
    return picker->date() == NoDate ? QDate() : picker->date();
}

// Adds a caption and its field as one row of a grid; returns the caption. A field that
// spans two columns takes the room that other rows give to a link.
QLabel* addRow(QGridLayout* grid, const QString& caption, QWidget* field, int columns = 1)
{
    // Taken before the widgets go in, since adding them makes the grid grow. An empty QGridLayout
    // already counts one row, so the first caption lands in row 1.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption, field->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, 1, columns);
    return label;
}

} // namespace

// m_properties reads the order while it is being constructed, so the data is there before the
// first widget is built.
PropertiesDialog::PropertiesDialog(Database& db, const Settings& settings, const MainState& state,
                                   qint64 orderId, ShowProgress progress, OpenReferenceList openList,
                                   QWidget* parent)
    : QDialog(parent), m_properties(db, settings, orderId), m_settings(settings),
      m_selectionMode(state.selectionMode), m_accountType(state.accountType), m_progress(std::move(progress)),
      m_openList(std::move(openList))
{
    setObjectName(u"propertiesDialog"_s);
    m_tabs = named(new QTabWidget(this), u"tabs"_s);
    m_tabs->addTab(buildOrderTab(), u"Информация о заказе"_s);
    m_tabs->addTab(buildClientTab(), u"Информация о клиенте"_s);
    m_tabs->addTab(buildRepairTab(), u"Ремонт аппарата"_s);
    m_tabs->addTab(buildWarrantyTab(), u"Гарантия на устройство"_s);
    m_photos = named(new PhotoStrip(db, settings), u"photoStrip"_s);
    m_tabs->addTab(m_photos, u"Снимки"_s);
    m_tabs->addTab(new OrderMessages(db, orderId, m_tabs), u"Сообщения клиенту"_s);

    auto* saveButton = named(new QPushButton(u"сохранить"_s, this), u"saveButton"_s);
    auto* exitButton = named(new QPushButton(u"выход"_s, this), u"exitButton"_s);
    connect(saveButton, &QPushButton::clicked, this, &PropertiesDialog::save);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(saveButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(exitButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    // Wide enough for every tab's title, so none hides behind the scroll arrows.
    resize(qMax(535, m_tabs->tabBar()->sizeHint().width() + 2 * layout->contentsMargins().left() + 8), 430);

    ApplyColors(this, m_settings);
    load();
    // Photos are written as they are added or removed, under the same right as saving.
    m_photos->setOrder(orderId);
    m_photos->setKindChoice(true);
    m_photos->setKind(PhotoStore::kindForStatus(m_properties.status()));
    // The strip writes without going through save(), and the exit button does not undo its
    // changes, so the right has to be applied to the strip itself.
    m_photos->setReadOnly(!Rights::allows(Command::SaveProperties, m_accountType));
}

// Orders in the bin get no dialog, and the result is false, just as after the exit button or a
// save that found the order deleted. True follows the accept() at the end of save().
bool PropertiesDialog::run(Database& db, const Settings& settings, const MainState& state, qint64 orderId,
                           ShowProgress progress, OpenReferenceList openList, QWidget* parent)
{
    if (state.selectionMode == ModeBin)
        return false;
    PropertiesDialog dialog(db, settings, state, orderId, std::move(progress), std::move(openList), parent);
    return dialog.exec() == QDialog::Accepted;
}

QWidget* PropertiesDialog::buildOrderTab()
{
    // Created without a parent: addTab() in the constructor puts the page into the tab widget,
    // which then owns it. The other build functions do the same.
    auto* page = named(new QWidget, u"orderTab"_s);
    m_receipt = readOnly(u"receiptEdit"_s, page);
    m_state = readOnly(u"stateEdit"_s, page);
    m_masters = named(new QComboBox(page), u"mastersList"_s);
    m_intakeDate = datePicker(u"intakeDateEdit"_s, page);
    m_types = named(new QComboBox(page), u"typesList"_s);
    m_firms = named(new QComboBox(page), u"firmsList"_s);
    m_model = named(new QLineEdit(page), u"modelEdit"_s);
    m_serial = named(new QLineEdit(page), u"serialEdit"_s);
    m_urgent = named(new QCheckBox(u"срочный ремонт"_s, page), u"urgentCheck"_s);
    m_completeness = readOnly(u"completenessEdit"_s, page);
    m_statedFault = named(new QLineEdit(page), u"statedFaultEdit"_s);
    m_notes = named(new QPlainTextEdit(page), u"notesEdit"_s);
    // Lets the Tab key move on to the next field instead of putting a tab character into the
    // notes.
    m_notes->setTabChangesFocus(true);

    auto* grid = new QGridLayout(page);
    addRow(grid, u"Номер квитанции"_s, m_receipt);
    addRow(grid, u"Состояние устройства"_s, m_state);
    // The row number is noted before addRow() fills the row, so that the link made further down
    // can stand beside its field. Receipt and state take rows 1 and 2, so this is 3; types and
    // firms come out as 5 and 6.
    const int mastersRow = grid->rowCount();
    addRow(grid, u"Мастер"_s, m_masters);
    addRow(grid, u"Дата принятия в ремонт"_s, m_intakeDate);
    const int typesRow = grid->rowCount();
    addRow(grid, u"Тип устройства"_s, m_types);
    const int firmsRow = grid->rowCount();
    addRow(grid, u"Фирма-производитель"_s, m_firms);
    addRow(grid, u"Модель"_s, m_model, 2);
    addRow(grid, u"Заводской номер"_s, m_serial, 2);
    grid->addWidget(m_urgent, grid->rowCount(), 1, Qt::AlignLeft);
    addRow(grid, u"Комплектация"_s, m_completeness, 2);
    addRow(grid, u"Предварительный диагноз"_s, m_statedFault, 2);
    addRow(grid, u"Примечание"_s, m_notes, 2);
    // Spare width goes to the field column, while captions and links keep their own width.
    grid->setColumnStretch(1, 1);

    struct Link
    {
        int row;
        ReferenceList which;
        QString name;
        QString text;
    };
    const Link links[] = {
        {mastersRow, ReferenceList::Staff, u"mastersLink"_s, u"Список мастеров..."_s},
        {typesRow, ReferenceList::Types, u"typesLink"_s, u"Список типов..."_s},
        {firmsRow, ReferenceList::Firms, u"firmsLink"_s, u"Список производителей..."_s},
    };
    for (const Link& link : links) {
        auto* label = new LinkLabel(link.name, link.text, page);
        // The list's code is copied into the lambda, because link refers to a local array that is
        // gone by the time of a click. Without an m_openList function the click does nothing.
        connect(label, &LinkLabel::clicked, this, [this, which = link.which] {
            if (m_openList)
                m_openList(which);
        });
        grid->addWidget(label, link.row, 2);
    }
    return page;
}

// These fields are for reading only; save() takes nothing from this tab.
QWidget* PropertiesDialog::buildClientTab()
{
    auto* page = named(new QWidget, u"clientTab"_s);
    m_clientName = readOnly(u"clientNameEdit"_s, page);
    m_clientAddress = readOnly(u"clientAddressEdit"_s, page);
    m_clientHomePhone = readOnly(u"clientHomePhoneEdit"_s, page);
    m_clientWorkPhone = readOnly(u"clientWorkPhoneEdit"_s, page);
    m_clientQuality = readOnly(u"clientQualityEdit"_s, page);
    auto* grid = new QGridLayout(page);
    addRow(grid, u"ФИО заказчика"_s, m_clientName);
    addRow(grid, u"Адрес"_s, m_clientAddress);
    addRow(grid, u"Дом.телефон"_s, m_clientHomePhone);
    addRow(grid, u"Раб.телефон"_s, m_clientWorkPhone);
    addRow(grid, u"Качество клиента"_s, m_clientQuality);
    // The stretch goes to the row after the last one and keeps the fields together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QWidget* PropertiesDialog::buildRepairTab()
{
    auto* page = named(new QWidget, u"repairTab"_s);
    m_parts = named(new QListWidget(page), u"partsList"_s);
    m_parts->setSelectionMode(QAbstractItemView::NoSelection);
    m_partsCount = readOnly(u"partsCountEdit"_s, page);
    m_partsSum = readOnly(u"partsSumEdit"_s, page);
    m_work = named(new QLineEdit(page), u"workEdit"_s);
    m_price = named(new QLineEdit(page), u"priceEdit"_s);
    auto* grid = new QGridLayout(page);
    addRow(grid, u"Детали на ремонт"_s, m_parts);
    addRow(grid, u"Количество деталей"_s, m_partsCount);
    addRow(grid, u"Суммарная цена за детали"_s, m_partsSum);
    // Captions are collected along with their fields so that load() can close both together. The
    // parts list, count and sum stay out, as they do not depend on a repair row.
    m_repairControls << addRow(grid, u"Найденная неисправность"_s, m_work) << m_work;
    m_repairControls << addRow(grid, u"Цена ремонта"_s, m_price) << m_price;
    return page;
}

QWidget* PropertiesDialog::buildWarrantyTab()
{
    auto* page = named(new QWidget, u"warrantyTab"_s);
    m_sendDate = datePicker(u"sendDateEdit"_s, page);
    m_presence = readOnly(u"presenceEdit"_s, page);
    m_months = readOnly(u"monthsEdit"_s, page);
    m_warrantyEnd = readOnly(u"warrantyEndEdit"_s, page);
    m_remaining = readOnly(u"remainingEdit"_s, page);
    auto* grid = new QGridLayout(page);
    const std::pair<const char16_t*, QWidget*> rows[] = {
        {u"Дата выдачи аппарата", m_sendDate},   {u"Наличие гарантии", m_presence},
        {u"Срок гарантии в месяцах", m_months},  {u"Срок окончания гарантии", m_warrantyEnd},
        {u"Осталось до окончания", m_remaining},
    };
    // Every row of this tab joins m_issueControls, the read-only ones too, so without an issue row
    // the whole tab is greyed out.
    for (const auto& [caption, field] : rows)
        m_issueControls << addRow(grid, QString::fromUtf16(caption), field) << field;
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

void PropertiesDialog::report(int percent) const
{
    if (m_progress)
        m_progress(percent);
}

// Runs from the constructor and again after a refused save, so the lists are emptied before items
// are appended. It shows the reading m_properties already holds and replaces whatever the user had
// typed.
void PropertiesDialog::load()
{
    const OrderProperties& p = m_properties;

    m_masters->clear();
    m_types->clear();
    m_firms->clear();
    m_parts->clear();
    m_masters->addItem(OrderProperties::noMaster());
    for (const NamedItem& m : p.masters())
        m_masters->addItem(m.name);
    const QString master = p.masterName();
    // Id 0 selects the "не определен" entry. An id whose master is no longer on file selects
    // nothing (-1), so a save leaves the old id in place instead of clearing it.
    if (p.order().value(u"MasterId"_s).toLongLong() == 0)
        m_masters->setCurrentIndex(0);
    else
        m_masters->setCurrentIndex(master.isEmpty() ? -1 : m_masters->findText(master, Qt::MatchExactly));
    report(25);
    m_types->addItems(p.typeNames());
    // findText() gives -1 for a name missing from the list, which clears the choice, and save()
    // then leaves the type unchanged. The firm below works the same way.
    m_types->setCurrentIndex(m_types->findText(p.attribute(OrderSummaryCode::TypeName), Qt::MatchExactly));
    report(50);
    m_firms->addItems(p.firmNames());
    m_firms->setCurrentIndex(m_firms->findText(p.attribute(OrderSummaryCode::FirmName), Qt::MatchExactly));
    report(75);

    const QVariant docNum = p.order().value(u"DocNum"_s);
    m_receipt->setText(docNum.isNull() ? u"не задан"_s : docNum.toString());
    setDate(m_intakeDate, p.order().value(u"GetDate"_s).toDate());
    m_model->setText(p.attribute(OrderSummaryCode::Model));
    m_serial->setText(p.attribute(OrderSummaryCode::SerialNumber));
    m_statedFault->setText(p.attribute(OrderSummaryCode::StatedFault));
    m_clientName->setText(p.attribute(OrderSummaryCode::ClientName));
    m_clientAddress->setText(p.attribute(OrderSummaryCode::ClientAddress));
    m_clientHomePhone->setText(p.attribute(OrderSummaryCode::ClientHomePhone));
    m_clientWorkPhone->setText(p.attribute(OrderSummaryCode::ClientWorkPhone));
    m_clientQuality->setText(OrderProperties::qualityText(p.attribute(OrderSummaryCode::ClientPriority)));
    m_completeness->setText(p.attribute(OrderSummaryCode::Completeness));
    m_notes->setPlainText(p.attribute(OrderSummaryCode::Notes));
    report(100);

    const PartsSummary parts = p.parts();
    m_parts->addItems(parts.lines);
    m_partsCount->setText(parts.countText);
    m_partsSum->setText(parts.sumText);
    m_urgent->setChecked(p.order().value(u"Attention1"_s).toBool());

    // An order without the row its status implies shows that part empty and closed.
    const RepairInfo repair = p.status() != 1 ? p.repair() : RepairInfo{};
    m_work->setText(repair.work);
    m_price->setText(repair.price);
    // This state is also read as data: save() writes the repair only if m_price is enabled. A
    // repair row that was not found must therefore leave these controls disabled.
    for (QWidget* w : std::as_const(m_repairControls))
        w->setEnabled(repair.exists);

    // The issue row is looked at from status 3 on. Below that the default IssueInfo empties the
    // fields, its invalid date showing as a blank picker, and disables them.
    const IssueInfo issue = p.status() > 2 ? p.issue(QDate::currentDate()) : IssueInfo{};
    setDate(m_sendDate, issue.sendDate);
    m_presence->setText(issue.presence);
    m_months->setText(issue.months);
    m_warrantyEnd->setText(issue.endDate);
    m_remaining->setText(issue.remaining);
    for (QWidget* w : std::as_const(m_issueControls))
        w->setEnabled(issue.exists);

    report(0);
    // Named after the selection mode the dialog was opened with, not after the order's status.
    m_state->setText(OrderProperties::stateText(m_selectionMode));
    setWindowTitle(u"Свойства устройства (заказ №"_s + p.attribute(OrderSummaryCode::OrderNumber) + u")"_s);
}

void PropertiesDialog::save()
{
    if (!Rights::check(Command::SaveProperties, m_accountType))
        return;
    PropertiesChanges c;
    // An index of -1 leaves the optional unset, so the column is not written. Index 0 here is the
    // "не определен" entry, a real choice that is stored as id 0.
    if (m_masters->currentIndex() >= 0)
        c.masterName = m_masters->currentText();
    c.intakeDate = dateOf(m_intakeDate);
    if (m_types->currentIndex() >= 0)
        c.typeName = m_types->currentText();
    if (m_firms->currentIndex() >= 0)
        c.firmName = m_firms->currentText();
    c.model = m_model->text();
    c.serialNumber = m_serial->text();
    c.urgent = m_urgent->isChecked();
    c.notes = m_notes->toPlainText();
    c.statedFault = m_statedFault->text();
    // isEnabled() does not depend on which tab is in front, so the repair is saved even while its
    // tab is hidden.
    c.saveRepair = m_price->isEnabled();
    c.work = m_work->text();
    c.price = m_price->text();
    c.saveIssue = m_sendDate->isEnabled();
    c.sendDate = dateOf(m_sendDate);
    // OrderProperties::save() refuses such a price as well; checking it here first keeps what was
    // typed and puts the cursor into the price field. A closed price field is not checked.
    if (c.saveRepair && !Money::parse(c.price)) {
        ShowInfo(OrderProperties::badPriceMessage(), u"Свойства устройства"_s, true);
        m_price->setFocus();
        return;
    }
    // Another desk's change since the reading: nothing was written; show what stands now.
    if (const std::optional<RowChanged> refused =
            SaveOrTell(u"Свойства устройства"_s, [&] { m_properties.save(c); })) {
        // Nothing is left to show or correct, so the dialog ends as if it had been left without
        // saving.
        if (refused->gone()) {
            reject();
            return;
        }
        // reload() has to come before load(), which only shows what m_properties holds. It also
        // renews the guards; with the old readings the next save would be refused again.
        m_properties.reload();
        load();
        return;
    }
    accept();
}

} // namespace korvel
