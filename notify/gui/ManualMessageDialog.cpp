/*
 * Lets the desk write one message to the client of an order and puts it in the outbox; nothing is
 * sent from here. The constructor looks up the client's addresses, and channelChosen() then shows
 * the address and a draft for the chosen channel. queue() renders what is in the fields, refuses a
 * message with no address or text, and otherwise enqueues it and closes the dialog. The addresses
 * are read once, so a contact changed while the dialog is open is not picked up.
 */
#include "notify/gui/ManualMessageDialog.h"

#include "data/Database.h"
#include "data/Interaction.h"
#include "notify/ClientContacts.h"
#include "notify/NotifyPlanner.h"
#include "notify/Outbox.h"
#include "notify/PhoneNumber.h"
#include "notify/gui/MessageTemplatesDialog.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

ManualMessageDialog::ManualMessageDialog(Database& db, const Settings& settings, qint64 orderId,
                                         QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_orderId(orderId), m_channel(new QComboBox(this)),
      m_address(new QLabel(this)), m_subject(new QLineEdit(this)), m_body(new QPlainTextEdit(this)),
      m_length(new QLabel(this))
{
    setObjectName(u"manualMessageDialog"_s);
    setWindowTitle(u"Сообщение клиенту по заказу № %1"_s.arg(orderId));
    m_channel->setObjectName(u"channelCombo"_s);
    m_address->setObjectName(u"addressLabel"_s);
    m_subject->setObjectName(u"subjectEdit"_s);
    m_body->setObjectName(u"bodyEdit"_s);
    m_length->setObjectName(u"lengthLabel"_s);
    const qint64 client =
        m_db.scalar(u"SELECT ClientId FROM MainTable WHERE Id = ?"_s, {orderId}).toLongLong();
    const ClientContact contact = ClientContacts(m_db).of(client);
    m_mobile = contact.mobile;
    m_email = contact.email;
    // The order of these two items matters: channel() takes index 1 for e-mail and any other for
    // SMS.
    m_channel->addItem(MessageTemplates::channelTitle(NotifyChannel::Sms));
    m_channel->addItem(MessageTemplates::channelTitle(NotifyChannel::Email));
    // Starts on e-mail only when that is the sole address; with both or neither it stays on SMS.
    if (m_mobile.isEmpty() && !m_email.isEmpty())
        m_channel->setCurrentIndex(1);

    auto* form = new QFormLayout;
    form->addRow(u"Способ"_s, m_channel);
    form->addRow(u"Кому"_s, m_address);
    form->addRow(u"Тема письма"_s, m_subject);
    form->addRow(u"Текст"_s, m_body);
    form->addRow(QString(), m_length);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"отправить"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"sendButton"_s);
    buttons->addButton(u"отмена"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &ManualMessageDialog::queue);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(520, 360);

    // Connected after the starting channel is set, so filling the combo does not trigger
    // channelChosen(); the direct call below does the first fill once.
    connect(m_channel, &QComboBox::currentIndexChanged, this, &ManualMessageDialog::channelChosen);
    connect(m_body, &QPlainTextEdit::textChanged, this, &ManualMessageDialog::updatePreview);
    channelChosen();
}

NotifyChannel ManualMessageDialog::channel() const
{
    return m_channel->currentIndex() == 1 ? NotifyChannel::Email : NotifyChannel::Sms;
}

// Runs at the start and on each change of channel. The subject is replaced by the new draft every
// time, but the body only when it is empty, so typed text survives a switch, and so does the first
// channel's untouched draft.
void ManualMessageDialog::channelChosen()
{
    const bool sms = channel() == NotifyChannel::Sms;
    const QString address = sms ? m_mobile : m_email;
    m_address->setText(address.isEmpty() ? u"у клиента нет адреса для этого способа"_s
                                         : (sms ? PhoneNumber::display(address) : address));
    m_subject->setEnabled(!sms);
    const OutboxMessage draft =
        NotifyPlanner(m_db, m_settings).compose(m_orderId, NotifyEvent::Manual, channel());
    m_subject->setText(draft.subject);
    if (m_body->toPlainText().isEmpty())
        m_body->setPlainText(draft.body);
    // Needed although a body change already calls it: when the text stays, the length label still
    // has to appear or vanish with the channel.
    updatePreview();
}

void ManualMessageDialog::updatePreview()
{
    m_length->setText(channel() == NotifyChannel::Sms
                          ? MessageTemplatesDialog::smsLengthText(m_body->toPlainText())
                          : QString());
}

// Each refusal returns before the enqueue and leaves the dialog open with the text in place.
void ManualMessageDialog::queue()
{
    const bool sms = channel() == NotifyChannel::Sms;
    OutboxMessage m;
    m.orderId = m_orderId;
    m.channel = channel();
    m.address = sms ? m_mobile : m_email;
    const NotifyPlanner planner(m_db, m_settings);
    // Rendered again at this point, because the desk may have typed placeholders of its own into
    // the fields.
    m.subject = planner.render(m_orderId, m_subject->text());
    m.body = planner.render(m_orderId, m_body->toPlainText());
    if (m.address.isEmpty()) {
        ShowInfo(sms ? u"У клиента не записан номер мобильного телефона."_s
                     : u"У клиента не записан адрес электронной почты."_s,
                 u"Сообщение клиенту"_s, true);
        return;
    }
    // Tests the rendered text, so a body that comes out blank after rendering is refused as well.
    if (m.body.trimmed().isEmpty()) {
        ShowInfo(u"Напишите текст сообщения."_s, u"Сообщение клиенту"_s, true);
        return;
    }
    // The time is passed in UTC.
    m_queued = Outbox(m_db).enqueueManual(m, QDateTime::currentDateTimeUtc());
    // Queued all the same: it goes once the workshop turns the channel on.
    if (!m_settings.get(keys::NotifyEnabled) ||
        !NotifySchedule::read(m_settings).channels.contains(m.channel))
        ShowInfo(
            u"Сообщение поставлено в очередь, но оповещения этим способом выключены в настройках: оно уйдёт, "
            u"когда их включат."_s,
            u"Сообщение клиенту"_s, false);
    accept();
}

} // namespace korvel
