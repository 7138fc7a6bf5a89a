#pragma once

// The account editor: adds an account, or changes one (the password is always set anew,
// since the box starts empty). The type list holds the three account types in their fixed
// order; the type stored is the list position plus one.

#include "access/AccountsBook.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace korvel {

class Database;
class Settings;

class AddUserSecurity : public QDialog
{
    Q_OBJECT

public:
    // Without an id the editor adds an account; with one it changes that account.
    AddUserSecurity(Database& db, const Settings& settings, std::optional<qint64> id,
                    QWidget* parent = nullptr);

    // The description under the type list for a list position; empty for no choice.
    static QString description(int position);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void confirm();
    void showDescription();

    AccountsBook m_book;
    std::optional<qint64> m_id;
    RowGuard m_read;

    QComboBox* m_type;
    QLabel* m_description;
    QLineEdit* m_login;
    QLineEdit* m_password;
};

} // namespace korvel
