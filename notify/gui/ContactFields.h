#pragma once

// The client's contacts for notifications as fields of a client window: mobile number,
// e-mail and consent. check() refuses what cannot be kept with the desk's message.

#include "notify/ClientContacts.h"

#include <QGroupBox>

class QCheckBox;
class QLineEdit;

namespace korvel {

class ContactFields : public QGroupBox
{
    Q_OBJECT

public:
    explicit ContactFields(QWidget* parent = nullptr);

    void setContact(const ClientContact& contact);
    void load(Database& db, qint64 clientId);
    // The typed contact checked, the number in its international form; false, having said
    // why, when it cannot be kept.
    bool check();
    void save(Database& db, qint64 clientId) const;
    ClientContact contact() const { return m_checked; }

private:
    QLineEdit* m_mobile;
    QLineEdit* m_email;
    QCheckBox* m_consent;
    ClientContact m_checked;
};

} // namespace korvel
