#pragma once

// One sitting at the login dialog: each attempt is checked against the accounts, and the
// third failure of the sitting marks an intruder. A new sitting (every opening of the
// dialog, at start or at a lock) starts counting from zero.

#include "access/AccountsBook.h"

namespace korvel {

enum class LoginVerdict
{
    Accepted,
    TryAgain, // wrong login or password; they are not told apart
    Intruder, // the third failure: the program ends
};

class LoginAttempts
{
public:
    explicit LoginAttempts(AccountsBook& book);

    LoginVerdict attempt(const QString& login, const QString& password);
    // The account of the accepted attempt.
    const std::optional<AccountRow>& account() const { return m_account; }
    int failures() const { return m_failures; }

    // The main window's title for a logged-in account: the login as stored and the type word.
    static QString title(const AccountRow& account);

    static Refusal message(LoginVerdict verdict);

private:
    AccountsBook& m_book;
    int m_failures = 0;
    std::optional<AccountRow> m_account;
};

} // namespace korvel
