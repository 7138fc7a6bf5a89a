/*
 * Shows the order about to be issued and turns a number of months into the date its guarantee
 * ends. The constructor reads the parts and repair sums for display and restores the last months
 * used; from then on an edit of the months or the date goes through updateGuarantee, which keeps
 * m_guaranteeEnd and its label in step. The issue button passes that date, with the order's state
 * from the row given at opening, to OrderOperations.
 */
#include "register/operations/SendingDialog.h"

#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "register/OrderAttribute.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
// Empty text, letters, "1.5" or a number too large for int give no value; " 12 " gives 12. No
// value stays distinct from 0, a valid entry that means no guarantee.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}
} // namespace

SendingDialog::SendingDialog(Database& db, Settings& settings, const QSqlRecord& order, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_order(order),
      m_date(new QDateEdit(QDate::currentDate(), this)), m_months(new QLineEdit(this)),
      m_guarantee(new QLabel(this))
{
    setWindowTitle(u"Выдача отремонтированного аппарата клиенту"_s);
    setObjectName(u"sendingDialog"_s);
    m_date->setObjectName(u"issueDate"_s);
    m_date->setCalendarPopup(true);
    m_months->setObjectName(u"guaranteeMonths"_s);
    m_guarantee->setObjectName(u"guaranteeText"_s);
    m_months->installEventFilter(this);

    const qint64 id = order.value(u"Id"_s).toLongLong();
    const OrderAttribute attr(db, settings);
    // The count and both sums are read once, so they stay as they were while the dialog is open.
    const int parts = db.scalar(u"SELECT COUNT(*) FROM Details WHERE HardwareId = %1"_s.arg(id)).toInt();
    const Money partsSum = Money::fromKopecksValue(
        db.scalar(u"SELECT %1 FROM Details WHERE HardwareId = %2"_s.arg(Money::sumOf(u"Price"_s)).arg(id)));
    const Money repair =
        Money::fromStored(db.scalar(u"SELECT Price FROM Repaired WHERE HardwareId = %1"_s.arg(id)));
    const QString suffix = CurrencySuffix(settings);

    auto* issueBox = new QGroupBox(u"Дата выдачи и гарантия:"_s, this);
    auto* issueForm = new QFormLayout(issueBox);
    issueForm->addRow(u"Дата выдачи аппарата"_s, m_date);
    auto* monthsRow = new QHBoxLayout;
    monthsRow->addWidget(m_months);
    monthsRow->addWidget(new QLabel(u"мес."_s, this));
    monthsRow->addWidget(m_guarantee, 1);
    issueForm->addRow(u"Гарантировать аппарат на"_s, monthsRow);

    auto* info = new QGroupBox(u"Информация к месту:"_s, this);
    auto* infoForm = new QFormLayout(info);
    auto label = [this](const QString& text, const QString& name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    infoForm->addRow(u"ФИО клиента"_s,
                     label(attr.value(order, OrderSummaryCode::ClientName), u"clientName"_s));
    infoForm->addRow(u"Дата принятия аппрата"_s,
                     label(attr.value(order, OrderSummaryCode::IntakeDate), u"intakeDate"_s));
    infoForm->addRow(u"Комплектация"_s,
                     label(attr.value(order, OrderSummaryCode::Completeness), u"completeness"_s));
    infoForm->addRow(u"Кол-во деталей на ремонт"_s,
                     label(QString::number(parts) + u" шт."_s, u"partsCount"_s));
    infoForm->addRow(u"Стоимость длеталей"_s, label(partsSum.text() + suffix, u"partsSum"_s));
    infoForm->addRow(u"Цена ремонта"_s, label(repair.text() + suffix, u"repairPrice"_s));
    infoForm->addRow(u"Итого:"_s, label((partsSum + repair).text() + suffix, u"total"_s));

    auto* issueButton = new QPushButton(u"выдать аппарат"_s, this);
    issueButton->setObjectName(u"issueButton"_s);
    issueButton->setFocusPolicy(Qt::NoFocus);
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exitButton"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(issueButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(issueBox);
    layout->addWidget(info);
    layout->addLayout(buttons);

    // Set before textChanged is connected, so the direct call below works out the first end date;
    // without it m_guaranteeEnd would stay null until an edit.
    m_months->setText(QString::number(settings.get(keys::LastGuaranted)));
    updateGuarantee();
    connect(m_months, &QLineEdit::textChanged, this, &SendingDialog::updateGuarantee);
    // The guarantee follows the issue date too, so a date changed after the months stays true.
    connect(m_date, &QDateEdit::dateChanged, this, &SendingDialog::updateGuarantee);
    connect(issueButton, &QPushButton::clicked, this, &SendingDialog::issue);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(issueButton);
    ApplyColors(this, settings);
}

void SendingDialog::updateGuarantee()
{
    const std::optional<int> months = wholeNumber(m_months->text());
    // Text that is no number for the moment, such as a field emptied before retyping, leaves the
    // last end date and label standing until valid text returns.
    if (!months)
        return;
    // One month from 31 January ends on 28 February, or 29 in a leap year; 0 months gives the
    // issue date itself.
    m_guaranteeEnd = OrderOperations::guaranteeEnd(m_date->date(), *months);
    m_guarantee->setText(*months == 0
                             ? u"без гарантии"_s
                             : u"гарантия до "_s + QLocale().toString(m_guaranteeEnd, QLocale::ShortFormat));
}

bool SendingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Unusable text left in the field becomes 0 months, and that setText raises textChanged, so
    // updateGuarantee moves the end date as well. The event still goes on to the base class.
    if (watched == m_months && event->type() == QEvent::FocusOut && !wholeNumber(m_months->text()))
        m_months->setText(u"0"_s);
    return QDialog::eventFilter(watched, event);
}

void SendingDialog::issue()
{
    // The button takes no focus, so the field may still hold something else.
    const std::optional<int> months = wholeNumber(m_months->text());
    if (!months) {
        ShowInfo(u"Срок гарантии должен быть целым числом месяцев."_s, u"Внимание"_s, true);
        return;
    }
    // Remembered for the next opening even when the order is refused below.
    m_settings.set(keys::LastGuaranted, *months);
    OrderOperations ops(m_db);
    // The state comes from the row read before the dialog opened, not from a fresh read, so an
    // order that another desk moved on meanwhile is refused.
    if (!ops.issue(OrderOperations::stateOf(m_order), m_date->date(), m_guaranteeEnd))
        ops.tellChanged(m_order.value(u"Id"_s).toLongLong());
    // Closes after a refusal too, as the row held here no longer matches the register.
    accept();
}

} // namespace korvel
