/*
 * Runs the modal login dialog and turns the way it ended into a LoginResult. atStart() and lock()
 * return at once when there are no accounts; otherwise both go through run(), which shows the
 * dialog and hands back m_result. Each press of the confirm button is judged by LoginAttempts, and
 * the verdict either closes the dialog or leaves it open for another try.
 */
#include "access/Login.h"

#include "access/PasswordEdit.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

// CustomizeWindowHint drops the default title-bar hints and only the title is asked back, so no
// close button is requested. m_attempts keeps a reference to m_book, which is declared before it
// and therefore outlives it.
Login::Login(Database& db, const Settings& settings, Purpose purpose, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_book(db),
      m_attempts(m_book), m_prompt(new QLabel(this)), m_login(new QLineEdit(this)),
      m_password(MakePasswordEdit(this, u"passwordEdit"_s))
{
    setObjectName(u"login"_s);
    setWindowTitle(u"вход в программу"_s);
    // A fresh LoginResult says NoAccounts, which would let the caller carry on, so the outcome is
    // set before anything can close the dialog.
    m_result.outcome = LoginOutcome::EndProgram;

    m_prompt->setObjectName(u"promptLabel"_s);
    m_prompt->setWordWrap(true);
    m_prompt->setText(purpose == Purpose::Start
                          ? u"    Для начала полноценной работы в программе предлагаю Вам ввести Ваш login и "
                            u"пароль..."_s
                          : u"    Программа была заблокирована. Прошу Вас ввести свой login и пароль..."_s);
    m_login->setObjectName(u"loginEdit"_s);

    auto* okButton = new QPushButton(u"ОК"_s, this);
    okButton->setObjectName(u"okButton"_s);
    auto* exitButton = new QPushButton(u"выход"_s, this);
    exitButton->setObjectName(u"exitButton"_s);
    connect(okButton, &QPushButton::clicked, this, &Login::confirm);
    connect(exitButton, &QPushButton::clicked, this, &Login::endProgram);
    SetConfirmButton(okButton);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u"Login"_s, this), 0, 0);
    fields->addWidget(m_login, 0, 1);
    fields->addWidget(new QLabel(u"Password"_s, this), 1, 0);
    fields->addWidget(m_password, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setFixedWidth(360);

    ApplyColors(this, settings);
}

LoginResult Login::atStart(Database& db, const Settings& settings, QWidget* parent)
{
    // With no accounts nobody could log in. Administrator rights are also what Command::Accounts
    // demands, so the first account can be created.
    if (!AccountsBook(db).hasAccounts())
        return {LoginOutcome::NoAccounts, Administrator, {}};
    return run(db, settings, Purpose::Start, parent);
}

LoginResult Login::lock(Database& db, const Settings& settings, QWidget* parent)
{
    if (!AccountsBook(db).hasAccounts()) {
        ShowInfo(u"У Вас не настроены учетные записи политики безопасности. Сначала добавьте хотя бы одного "
                 u"пользователя системы."_s,
                 u"Блокирование программы"_s, true);
        return {LoginOutcome::NoAccounts, 0, {}};
    }
    return run(db, settings, Purpose::Lock, parent);
}

LoginResult Login::run(Database& db, const Settings& settings, Purpose purpose, QWidget* parent)
{
    // A new dialog for each call means a new failure count. outcome() refers into this local
    // object, and returning by value copies the result before the dialog is destroyed.
    Login dialog(db, settings, purpose, parent);
    dialog.exec();
    return dialog.outcome();
}

void Login::confirm()
{
    const LoginVerdict verdict = m_attempts.attempt(m_login->text(), m_password->text());
    switch (verdict) {
    case LoginVerdict::Accepted: {
        // The account is present here, because attempt() returns Accepted only after storing one.
        const AccountRow& account = *m_attempts.account();
        m_result = {LoginOutcome::LoggedIn, account.userType, LoginAttempts::title(account)};
        done(Accepted);
        return;
    }
    // Both boxes keep their text, so a small slip can be corrected without typing everything
    // again.
    case LoginVerdict::TryAgain: {
        const Refusal r = LoginAttempts::message(verdict);
        ShowInfo(r.text, r.caption, false);
        return;
    }
    case LoginVerdict::Intruder: {
        const Refusal r = LoginAttempts::message(verdict);
        ShowInfo(r.text, r.caption, true);
        endProgram();
        return;
    }
    }
}

// Shared by the exit button and the third failure. It calls done() directly because reject() is
// overridden to do nothing.
void Login::endProgram()
{
    m_result = {LoginOutcome::EndProgram, 0, {}};
    done(Rejected);
}

void Login::reject()
{
    // Escape and the window manager's close land here; neither may leave the dialog.
}

void Login::closeEvent(QCloseEvent* event)
{
    // The window manager turns Alt+F4 and the title-bar close into this request.
    event->ignore();
}

void Login::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // When a failure message closes and the dialog becomes active again, this puts the cursor back
    // in the login box.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_login->setFocus();
}

void Login::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen) {
        // The whole frame is centred, since move() places the frame and not the inner area. On a
        // 1920 by 1040 area starting at 0, 0, a frame of 360 by 200 goes to 780, 420.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_login->setFocus();
}

} // namespace korvel
