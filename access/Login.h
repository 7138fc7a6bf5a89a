#pragma once

// The login dialog, at start and when the program is locked. It can be left only by its
// two buttons: a successful login, or "выход" (and the third failure), which end the
// program. The dialog itself ends nothing: it tells the main window what to do.
//
// Main window use:
//   start: LoginResult r = Login::atStart(db, settings, this);
//   lock:  LoginResult r = Login::lock(db, settings, this);
//   LoggedIn   -> AccountType := r.accountType, window title := r.title
//   NoAccounts -> at start AccountType := 1 (r.accountType); at a lock change nothing
//   EndProgram -> stop the program without the exit question

#include "access/AccountsBook.h"
#include "access/LoginAttempts.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace korvel {

class Database;
class Settings;

enum class LoginOutcome
{
    LoggedIn,
    NoAccounts,
    EndProgram,
};

struct LoginResult
{
    LoginOutcome outcome = LoginOutcome::NoAccounts;
    int accountType = 0; // LoggedIn: the account's type; NoAccounts at start: 1
    QString title;       // LoggedIn: the main window's new title
};

class Login : public QDialog
{
    Q_OBJECT

public:
    enum class Purpose
    {
        Start,
        Lock,
    };

    Login(Database& db, const Settings& settings, Purpose purpose, QWidget* parent = nullptr);

    // What the sitting ended with; EndProgram until a login succeeds.
    const LoginResult& outcome() const { return m_result; }

    // The login at start: the dialog when accounts exist, administrator rights otherwise.
    static LoginResult atStart(Database& db, const Settings& settings, QWidget* parent);
    // "Заблокировать систему...": refused with a message while there are no accounts.
    static LoginResult lock(Database& db, const Settings& settings, QWidget* parent);

    // Only the buttons leave the dialog.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static LoginResult run(Database& db, const Settings& settings, Purpose purpose, QWidget* parent);
    void confirm();
    void endProgram();

    AccountsBook m_book;
    LoginAttempts m_attempts;
    LoginResult m_result;

    QLabel* m_prompt;
    QLineEdit* m_login;
    QLineEdit* m_password;
};

} // namespace korvel
