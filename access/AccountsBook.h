#pragma once

// The login accounts (table Passwords) and every statement on them: the list by account
// type, adding with its duplicate checks, changing, deleting, and finding the account a
// login and password open. Logins typed by a user always travel as bound parameters.
// Passwords are stored only in their hash form and are never handed out again.

#include "access/Rights.h"
#include "data/RowGuard.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct AccountRow
{
    qint64 id = 0;
    QString login;
    int userType = 0;
};

// Why an account could not be saved.
enum class AccountRefusal
{
    None,
    EmptyField,  // login or password left empty
    LoginExists, // the database already has that login in some letter case
    SameUser,    // a stored login reads the same once both are upper-cased
    // The last administrator would go (deleted, or given another type) while other accounts
    // stay: nobody could then open the settings or the accounts.
    LastAdministratorDeleted,
    LastAdministratorDemoted,
};

class AccountsBook
{
public:
    explicit AccountsBook(Database& db);

    bool hasAccounts() const;
    // Accounts of one type, in the database's natural order.
    QList<AccountRow> ofType(int userType) const;
    std::optional<AccountRow> account(qint64 id) const;
    // What a change of the account checks against; read it before the data shown. The
    // stored password counts too: another desk's new password is not silently replaced.
    RowGuard watch(qint64 id) const;

    AccountRefusal add(const QString& login, const QString& password, int userType);
    // Login, a new password and the type; the login is not compared with other accounts.
    // Throws RowChanged, writing nothing, when another desk changed or deleted the account
    // since the reading.
    AccountRefusal change(const RowGuard& read, const QString& login, const QString& password, int userType);
    // Deletes the account; nothing when it is already gone. The last administrator stays
    // while other accounts remain.
    AccountRefusal remove(qint64 id);

    // The first account, in the database's order, whose login equals the typed one in any
    // letter case and whose password matches exactly. A password the account still holds as
    // typed is replaced by its hash form once it has opened the account.
    std::optional<AccountRow> authenticate(const QString& login, const QString& password);

    // The message a refusal shows; an empty text for None.
    static Refusal message(AccountRefusal refusal);

    // Whether the account is the only administrator while other accounts exist.
    bool isLastAdministrator(qint64 id) const;

private:
    Database& m_db;
};

} // namespace korvel
