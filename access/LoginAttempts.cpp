/*
 * Judges login attempts and counts the failures of one sitting, and builds the texts for a verdict
 * and for the main window's title. A successful attempt() leaves its account in m_account for the
 * caller.
 */
#include "access/LoginAttempts.h"

using namespace Qt::StringLiterals;

namespace korvel {

LoginAttempts::LoginAttempts(AccountsBook& book) : m_book(book) {}

LoginVerdict LoginAttempts::attempt(const QString& login, const QString& password)
{
    m_account = m_book.authenticate(login, password);
    if (m_account)
        return LoginVerdict::Accepted;
    // The counter holds earlier failures: the first two raise it to 1 and 2 and give TryAgain, and
    // the third finds 2 and gives Intruder without raising it.
    if (m_failures == 2)
        return LoginVerdict::Intruder;
    ++m_failures;
    return LoginVerdict::TryAgain;
}

QString LoginAttempts::title(const AccountRow& account)
{
    return u"Корвель v2.05 - "_s + account.login + u" ("_s + Rights::typeWord(account.userType) + u")"_s;
}

Refusal LoginAttempts::message(LoginVerdict verdict)
{
    switch (verdict) {
    case LoginVerdict::Accepted:
        return {};
    case LoginVerdict::TryAgain:
        return {u"Введенный Вами login или пароль неверен. Пожалуйста, будьте внимательны при наборе Ваших "
                u"данных."_s,
                u"Вход в систему"_s};
    case LoginVerdict::Intruder:
        return {
            u"Вы, вероятно, незванный гость... Прошу Вас, не заходите в программу, не предназначенную для "
            u"Вашего просмотра."_s,
            u"Вход в систему"_s};
    }
    return {};
}

} // namespace korvel
