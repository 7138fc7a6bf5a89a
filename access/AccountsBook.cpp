/*
 * Keeps the login accounts in the database table Passwords and decides which changes to them are
 * allowed. Lookups select Id, Login and UserType in that order, and rowFrom turns the current
 * record into an AccountRow. The writing methods test the request first and report an objection as
 * an AccountRefusal, which message turns into text for the user. A change needs two steps: watch
 * reads the account's present values, and change later writes through that guard. authenticate
 * mostly reads, but it also writes when it finds a password not yet in hash form.
 */
#include "access/AccountsBook.h"

#include "access/PasswordHash.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Table = u"Passwords"_s;

// Reads by position, so every SELECT that ends here must begin with Id, Login, UserType. Further
// columns may follow, as Pass does in authenticate. The query must stand on a record.
AccountRow rowFrom(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()};
}

} // namespace

AccountsBook::AccountsBook(Database& db) : m_db(db) {}

bool AccountsBook::hasAccounts() const
{
    return m_db.scalar(u"SELECT COUNT(*) FROM Passwords"_s).toLongLong() > 0;
}

QList<AccountRow> AccountsBook::ofType(int userType) const
{
    QSqlQuery q = m_db.query(
        u"SELECT Id, Login, UserType FROM Passwords WHERE UserType = %1 ORDER BY Id"_s.arg(userType));
    QList<AccountRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

std::optional<AccountRow> AccountsBook::account(qint64 id) const
{
    // The id is a number, so it can be put into the text directly; no record for it gives nullopt.
    QSqlQuery q = m_db.query(u"SELECT Id, Login, UserType FROM Passwords WHERE Id = %1"_s.arg(id));
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

// The checks run from cheap to costly: empty fields, the database's own comparison, then a walk
// over all logins. The password is hashed only once all of them have passed.
AccountRefusal AccountsBook::add(const QString& login, const QString& password, int userType)
{
    if (login.isEmpty() || password.isEmpty())
        return AccountRefusal::EmptyField;
    const QString sameLogin =
        u"SELECT COUNT(*) FROM Passwords WHERE "_s + m_db.dialect().equalsIgnoringCase(u"Login"_s, u"?"_s);
    if (m_db.scalar(sameLogin, {login}).toLongLong() > 0)
        return AccountRefusal::LoginExists;
    // Upper-casing folds what lower-casing keeps apart ("ß" and "ss"), so look once more.
    QSqlQuery all = m_db.query(u"SELECT Login FROM Passwords ORDER BY Id"_s);
    // Both sides are folded with toUpper, so a typed "strasse" meets a stored "straße": each
    // becomes "STRASSE".
    const QString typedUpper = login.toUpper();
    while (all.next())
        if (all.value(0).toString().toUpper() == typedUpper)
            return AccountRefusal::SameUser;
    m_db.append(Table, {login, PasswordHash::hash(password), userType});
    return AccountRefusal::None;
}

// The columns stand in the order Login, Pass, UserType, the same order in which change hands its
// new values to updateAll. Keep the two lists in step.
RowGuard AccountsBook::watch(qint64 id) const
{
    return RowGuard::read(
        m_db, Table, id,
        {{u"Login"_s, u"login"_s}, {u"Pass"_s, u"пароль"_s}, {u"UserType"_s, u"тип пользователя"_s}});
}

AccountRefusal AccountsBook::change(const RowGuard& read, const QString& login, const QString& password,
                                    int userType)
{
    if (login.isEmpty() || password.isEmpty())
        return AccountRefusal::EmptyField;
    // Set inside the lambda through the reference capture. Returning early from the lambda leaves
    // the account unwritten, and the reason reaches the caller here.
    AccountRefusal refusal = AccountRefusal::None;
    // Checked and written in one transaction, so that two desks cannot each demote one of
    // the last two administrators.
    m_db.transaction([&] {
        // Keeping the administrator type cannot remove the last one, so the query is skipped then.
        if (userType != Administrator && isLastAdministrator(read.id())) {
            refusal = AccountRefusal::LastAdministratorDemoted;
            return;
        }
        // One statement: a login without its new password would lock its holder out.
        read.updateAll(m_db, {login, PasswordHash::hash(password), userType});
    });
    return refusal;
}

// One query fetches the account's type, the number of administrators and the number of accounts.
// With one administrator and two dispatchers it yields 1, 1, 3, so the answer is true for the
// administrator. A sole account yields 1, 1, 1 and is not protected. For an unknown id the type is
// NULL, which reads as 0, so the answer is false.
bool AccountsBook::isLastAdministrator(qint64 id) const
{
    QSqlQuery q = m_db.query(
        u"SELECT (SELECT UserType FROM Passwords WHERE Id = %1), "
        u"(SELECT COUNT(*) FROM Passwords WHERE UserType = %2), (SELECT COUNT(*) FROM Passwords)"_s.arg(id)
            .arg(Administrator));
    if (!q.next())
        return false;
    return q.value(0).toInt() == Administrator && q.value(1).toLongLong() == 1 && q.value(2).toLongLong() > 1;
}

// An id that no longer exists is not the last administrator, so the DELETE runs, finds no row, and
// None is returned.
AccountRefusal AccountsBook::remove(qint64 id)
{
    AccountRefusal refusal = AccountRefusal::None;
    m_db.transaction([&] {
        if (isLastAdministrator(id))
            refusal = AccountRefusal::LastAdministratorDeleted;
        else
            m_db.exec(u"DELETE FROM Passwords WHERE Id = %1"_s.arg(id));
    });
    return refusal;
}

// Several stored logins may equal the typed one apart from letter case, so a wrong password moves
// on to the next record instead of ending the search.
std::optional<AccountRow> AccountsBook::authenticate(const QString& login, const QString& password)
{
    QSqlQuery q = m_db.query(u"SELECT Id, Login, UserType, Pass FROM Passwords WHERE "_s +
                                 m_db.dialect().equalsIgnoringCase(u"Login"_s, u"?"_s) + u" ORDER BY Id"_s,
                             {login});
    while (q.next()) {
        const QString stored = q.value(3).toString();
        if (!PasswordHash::matches(stored, password))
            continue;
        // Copied out before the query is dropped, because rowFrom needs the current record.
        const AccountRow row = rowFrom(q);
        q = QSqlQuery(); // SQLite writes nothing while a read of the table is open
        if (!PasswordHash::isHashed(stored))
            // Only the value that matched is replaced: a change made meanwhile stays.
            m_db.exec(u"UPDATE Passwords SET Pass = ? WHERE Id = %1 AND Pass = ?"_s.arg(row.id),
                      {PasswordHash::hash(password), stored});
        return row;
    }
    return std::nullopt;
}

Refusal AccountsBook::message(AccountRefusal refusal)
{
    switch (refusal) {
    case AccountRefusal::None:
        return {};
    case AccountRefusal::EmptyField:
        return {
            u"Вы не заполнили необходимые для продолжения операции поля. Будьте внимательны при заполнении "
            u"таких данных."_s,
            u"Учетные записи"_s};
    case AccountRefusal::LoginExists:
        return {
            u"Пользователь с таким Login'ом уже существует. Пожалуйста, будьте внимательны при заполнении "
            u"таких данных."_s,
            u"Добавление пользователя"_s};
    case AccountRefusal::SameUser:
        return {u"Такой пользователь уже существует. Пожалуйста, будьте внимательнее."_s,
                u"Пользователь уже существует"_s};
    case AccountRefusal::LastAdministratorDeleted:
        return {u"Это последняя учетная запись администратора. Без нее никто не сможет открыть настройки "
                u"программы и учетные записи пользователей.\nЧтобы удалить ее, сначала сделайте "
                u"администратором другую учетную запись."_s,
                u"Удаление пользователя"_s};
    case AccountRefusal::LastAdministratorDemoted:
        return {u"Это последняя учетная запись администратора. Без нее никто не сможет открыть настройки "
                u"программы и учетные записи пользователей.\nЧтобы сменить ее тип, сначала сделайте "
                u"администратором другую учетную запись."_s,
                u"Учетные записи"_s};
    }
    // Reached only by a value that is none of the enumerators, since each case above returns.
    return {};
}

} // namespace korvel
