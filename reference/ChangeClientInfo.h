#pragma once

// The client data dialog: adds a client, or edits the texts and the mark of one.

#include "reference/ClientsBook.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace korvel {

class ContactFields;
class Database;
class Settings;

class ChangeClientInfo : public QDialog
{
    Q_OBJECT

public:
    // With a client id the dialog edits that client; without one it adds a client.
    ChangeClientInfo(Database& db, const Settings& settings, std::optional<qint64> clientId,
                     QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void save();

    ClientsBook m_book;
    std::optional<qint64> m_clientId;
    RowGuard m_read;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_phoneH;
    QLineEdit* m_phoneW;
    QRadioButton* m_ordinary;
    QRadioButton* m_white;
    QRadioButton* m_black;
    Database& m_db;
    ContactFields* m_contacts;
};

} // namespace korvel
