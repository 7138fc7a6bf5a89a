/*
 * Asks for a phone number in a modal window and passes it to a modem as a dial command. Of the two
 * static entry points, one takes a ready number; the other first looks up an order's client phone
 * and then goes through the first. The window owns no port, only a reference to the modem, so a
 * line opened on the shared modem outlives the window until something hangs up or a later dial
 * replaces it. Failures are reported in message boxes and the window stays open, so the number can
 * be corrected and tried again.
 */
#include "tools/ClientDial.h"

#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "register/OrderAttribute.h"
#include "settings/Settings.h"
#include "tools/Modem.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

// Settings and modem are kept by reference, so both must outlive the window.
ClientDial::ClientDial(const Settings& settings, const QString& number, Modem& modem, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_modem(modem), m_number(MakeEdit(this, u"numberEdit"_s))
{
    setObjectName(u"clientDial"_s);
    setWindowTitle(u"Дозвон до абонента"_s);
    m_number->setText(number);

    auto* text = new QLabel(u"      Введите номер телефона для автоматического до-\n"
                            u"звона   до  абонента   с  использованием  модема   ком-\n"
                            u"пьютера.  После дозвона для  разговора с  абонентом, \n"
                            u"нажмите кнопку \"положить трубку\"."_s,
                            this);
    text->setObjectName(u"explanation"_s);
    auto* form = new QFormLayout;
    form->addRow(u"Номер телефона"_s, m_number);

    auto* hangUpButton = MakeButton(this, u"hangUpButton"_s, u"положить трубку"_s);
    auto* dialButton = MakeButton(this, u"dialButton"_s, u"начать дозвон"_s);
    auto* cancel = MakeButton(this, u"cancelButton"_s, u"отмена"_s);
    connect(hangUpButton, &QPushButton::clicked, this, &ClientDial::hangUp);
    connect(dialButton, &QPushButton::clicked, this, &ClientDial::dial);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(dialButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hangUpButton);
    buttons->addStretch();
    buttons->addWidget(dialButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
}

void ClientDial::run(QWidget* parent, const Settings& settings, const QString& number)
{
    // The window lives on the stack and exec() blocks until it closes; closing it does not touch
    // the modem, so a held port stays held.
    ClientDial window(settings, number, Modem::shared(), parent);
    window.exec();
}

void ClientDial::runForClient(QWidget* parent, const Database& db, const Settings& settings,
                              const QSqlRecord& order, bool home)
{
    if (order.isEmpty())
        return;
    const OrderAttribute attribute(db, settings);
    run(parent, settings,
        attribute.value(order, home ? OrderSummaryCode::ClientHomePhone : OrderSummaryCode::ClientWorkPhone));
}

void ClientDial::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_number->setFocus();
}

void ClientDial::dial()
{
    // Checked before the modem is touched, so a port held from an earlier call stays as it was.
    if (m_number->text().isEmpty()) {
        ShowInfo(u"Невозможно начать дозвон до абонента.\n"
                 u"Сначала введите номер, а потом нажимайте кнопку <звонить>."_s,
                 u"Дозвон до абонента"_s, true);
        return;
    }
    // Read at the moment of dialling, so a changed setting counts at once.
    const QByteArray command = Modem::dialCommand(m_number->text(), m_settings.get(keys::ToneDialing));
    // Success shows nothing. After WriteFailed the modem still holds the new port, so hanging up
    // is what releases it, while OpenFailed leaves whatever was held before.
    switch (m_modem.dial(Modem::deviceFor(m_settings), command)) {
    case Modem::Result::Written:
        break;
    case Modem::Result::OpenFailed:
        ShowInfo(u"Не могу открыть com-port модема. Проверьте настройки дозвона."_s, u"Внимание"_s, true);
        break;
    case Modem::Result::WriteFailed:
        ShowInfo(u"Не могу произвести запись в com-port."_s, u"Внимание"_s, true);
        break;
    }
}

void ClientDial::hangUp()
{
    m_modem.hangUp();
}

} // namespace korvel
