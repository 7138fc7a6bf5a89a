/*
 * Collects the completion date, the price and the work done for one order and passes them to
 * OrderOperations::markRepaired(). The constructor fills in everything that can be known
 * beforehand: the parts count and sum from Details, the price from the price list, and today's
 * date. The order row received at opening is kept as a copy and serves twice, for the duration and
 * as the state the write is checked against, so a change made elsewhere while the dialog is open
 * leads to a refusal instead of an overwrite.
 */
#include "register/operations/MarkRepairedDialog.h"

#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "register/operations/OrderOperations.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

MarkRepairedDialog::MarkRepairedDialog(Database& db, const Settings& settings, const QSqlRecord& order,
                                       QWidget* parent)
    : QDialog(parent), m_db(db), m_order(order), m_date(new QDateEdit(QDate::currentDate(), this)),
      m_price(new QLineEdit(this)), m_work(new QLineEdit(this)), m_duration(new QLabel(this)),
      m_partsCount(new QLabel(this)), m_partsSum(new QLabel(this))
{
    setWindowTitle(u"Пометка аппарата как отремонтированного"_s);
    setObjectName(u"markRepairedDialog"_s);
    m_date->setObjectName(u"repairDate"_s);
    m_date->setCalendarPopup(true);
    m_price->setObjectName(u"repairPrice"_s);
    m_work->setObjectName(u"workDone"_s);
    m_duration->setObjectName(u"repairDuration"_s);
    m_partsCount->setObjectName(u"partsCount"_s);
    m_partsSum->setObjectName(u"partsSum"_s);

    auto* info = new QGroupBox(u"Информация к месту:"_s, this);
    auto* infoForm = new QFormLayout(info);
    infoForm->addRow(u"Длительность ремонта"_s, m_duration);
    infoForm->addRow(u"Кол-во исп. деталей"_s, m_partsCount);
    infoForm->addRow(u"Суммарная цена деталей"_s, m_partsSum);

    auto* report = new QGroupBox(u"Отчет о ремонте:"_s, this);
    auto* reportForm = new QFormLayout(report);
    // The link target is only a marker: a QLabel does not open links by default but emits
    // linkActivated, which is connected below to set the date.
    auto* today = new QLabel(u"<a href=\"today\">Сегодняшняя дата</a>"_s, this);
    today->setObjectName(u"todayLink"_s);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addWidget(today);
    reportForm->addRow(u"Дата исполнения заказа"_s, dateRow);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(m_price);
    priceRow->addWidget(new QLabel(CurrencySuffix(settings), this));
    reportForm->addRow(u"Стоимость ремонта"_s, priceRow);
    reportForm->addRow(u"Найденная неисправность"_s, m_work);

    auto* mark = new QPushButton(u"пометить"_s, this);
    mark->setObjectName(u"markButton"_s);
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exitButton"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mark);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(report);
    layout->addLayout(buttons);

    const qint64 id = order.value(u"Id"_s).toLongLong();
    const int parts = db.scalar(u"SELECT COUNT(*) FROM Details WHERE HardwareId = %1"_s.arg(id)).toInt();
    const Money sum = Money::fromKopecksValue(
        db.scalar(u"SELECT %1 FROM Details WHERE HardwareId = %2"_s.arg(Money::sumOf(u"Price"_s)).arg(id)));
    m_partsCount->setText(QString::number(parts) + u" шт."_s);
    m_partsSum->setText(sum.text() + u' ' + CurrencySuffix(settings));

    // For an order flagged as a warranty return the price is fixed at 0 and locked. The text still
    // has to be filled in, because record() parses this field whether or not it is enabled.
    if (order.value(u"Attention2"_s).toBool()) {
        m_price->setText(u"0"_s);
        m_price->setEnabled(false);
    } else {
        m_price->setText(proposedPrice(db, order));
    }
    // Called directly for the first display: the date was set in the initializer list, before
    // dateChanged was connected, so no signal would fill the label.
    updateDuration();

    connect(m_date, &QDateEdit::dateChanged, this, &MarkRepairedDialog::updateDuration);
    connect(today, &QLabel::linkActivated, this, [this] { m_date->setDate(QDate::currentDate()); });
    connect(mark, &QPushButton::clicked, this, &MarkRepairedDialog::record);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(mark);
    ApplyColors(this, settings);
    // A disabled field cannot take the focus, so a warranty return starts on the date instead.
    if (m_price->isEnabled())
        m_price->setFocus();
    else
        m_date->setFocus();
}

// Goes from the order's firm to that firm's category, then to the price for this category and the
// order's type. A firm in category 2 and an order of type 5 select the Prices row with CategoryId
// 2 and TypeId 5.
QString MarkRepairedDialog::proposedPrice(const Database& db, const QSqlRecord& order)
{
    const QVariant price =
        db.scalar(u"SELECT Prices.Price FROM Prices JOIN Firms ON Firms.Category = Prices.CategoryId "
                  u"WHERE Firms.Id = %1 AND Prices.TypeId = %2"_s.arg(order.value(u"Firm"_s).toLongLong())
                      .arg(order.value(u"Type"_s).toLongLong()));
    return Money::fromStored(price).text();
}

// Counts from the intake date in the kept order row to the date now in the editor, so picking
// another date or clicking the today link updates the label at once. Intake on 1 March and
// completion on 5 March show 4 days.
void MarkRepairedDialog::updateDuration()
{
    const QDate intake = m_order.value(u"GetDate"_s).toDate();
    m_duration->setText(QString::number(OrderOperations::repairDays(intake, m_date->date())) + u" дн."_s);
}

// A price that does not parse stops here with the dialog open. Past that point it closes whichever
// way the write goes.
void MarkRepairedDialog::record()
{
    const std::optional<Money> price = Money::parse(m_price->text());
    if (!price) {
        ShowInfo(u"У вас не введена цена за ремонт, либо число введено неверно"_s, u"Внимание"_s, true);
        return;
    }
    OrderOperations ops(m_db);
    // The state the order was in when the dialog opened: the price was proposed for it.
    if (!ops.markRepaired(OrderOperations::stateOf(m_order), m_date->date(), *price, m_work->text()))
        ops.tellChanged(m_order.value(u"Id"_s).toLongLong());
    // Also reached after a refusal, once the user has been told, so Accepted does not prove that
    // the order was marked. The state held here is out of date by then and a second try from it
    // could not succeed.
    accept();
}

} // namespace korvel
