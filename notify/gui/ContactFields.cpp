/*
 * Edits a client's mobile, e-mail and consent, and keeps the last accepted contact in m_checked
 * apart from what is typed. setContact() fills both the fields and m_checked, check() moves typed
 * values into m_checked, and save() writes m_checked. So check() has to succeed before save(), or
 * the edits are not stored.
 */
#include "notify/gui/ContactFields.h"

#include "data/Interaction.h"
#include "notify/PhoneNumber.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace korvel {

ContactFields::ContactFields(QWidget* parent)
    : QGroupBox(u"Оповещения клиента"_s, parent), m_mobile(new QLineEdit(this)), m_email(new QLineEdit(this)),
      m_consent(new QCheckBox(u"согласен получать СМС и письма о заказах"_s, this))
{
    setObjectName(u"contactFields"_s);
    m_mobile->setObjectName(u"mobileEdit"_s);
    m_email->setObjectName(u"emailEdit"_s);
    m_consent->setObjectName(u"consentCheck"_s);
    m_mobile->setPlaceholderText(u"8 912 345-67-89"_s);
    m_email->setPlaceholderText(u"ivanov@mail.ru"_s);
    auto* form = new QFormLayout(this);
    form->addRow(u"Мобильный"_s, m_mobile);
    form->addRow(u"E-mail"_s, m_email);
    form->addRow(m_consent);
}

void ContactFields::setContact(const ClientContact& contact)
{
    m_mobile->setText(contact.mobile.isEmpty() ? QString() : PhoneNumber::display(contact.mobile));
    m_email->setText(contact.email);
    m_consent->setChecked(contact.consent);
    // Kept as given, so contact() and save() work with the stored number and not its spaced
    // display form.
    m_checked = contact;
}

void ContactFields::load(Database& db, qint64 clientId)
{
    setContact(ClientContacts(db).of(clientId));
}

bool ContactFields::check()
{
    ClientContact typed{m_mobile->text(), m_email->text(), m_consent->isChecked()};
    const QString problem = ClientContacts::check(typed);
    // On refusal m_checked keeps its earlier value. The focus goes by the wording: a message
    // containing "почты" leads to the e-mail field, any other to the mobile, so rewording the
    // messages can move it.
    if (!problem.isEmpty()) {
        ShowInfo(problem, u"Данные клиента"_s, true);
        (problem.contains(u"почты"_s) ? m_email : m_mobile)->setFocus();
        return false;
    }
    m_checked = typed;
    return true;
}

void ContactFields::save(Database& db, qint64 clientId) const
{
    ClientContacts(db).save(clientId, m_checked);
}

} // namespace korvel
