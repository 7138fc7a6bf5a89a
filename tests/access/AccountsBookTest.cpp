/*
 * Checks the account rules against real registers: adding, changing, removing, logging in,
 * counting failed logins and the texts shown to the user. Most tests run once per database engine
 * through a data table. Tests that alter accounts make a register of their own, while the two long
 * tables share one through shared(), so their rows must leave it fit for the next row. Results are
 * read back both through AccountsBook and straight from the Passwords table, which shows what was
 * really stored.
 */
#include "access/AccountsBook.h"
#include "access/LoginAttempts.h"
#include "access/PasswordHash.h"
#include "data/Database.h"
#include "tests/support/Interact.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::addEngineColumn;
using korvel::test::TestDatabase;

// Lets the enum travel through a test table's addColumn() and QFETCH. The macro has to stand
// outside every namespace, hence the qualified name.
Q_DECLARE_METATYPE(korvel::AccountRefusal)

namespace {

// Counts in the table itself, so the check does not lean on the class under test.
qint64 countAccounts(Database& db)
{
    return db.scalar(u"SELECT COUNT(*) FROM Passwords"_s).toLongLong();
}

// Reads the raw column, which lets a test tell a hash from a password held as typed.
QString storedPass(Database& db, qint64 id)
{
    return db.scalar(u"SELECT Pass FROM Passwords WHERE Id = %1"_s.arg(id)).toString();
}

// Keeps the order of the rows, so comparing the result checks the listing order as well as its
// content.
QStringList logins(const QList<AccountRow>& rows)
{
    QStringList out;
    for (const AccountRow& r : rows)
        out << r.login;
    return out;
}

} // namespace

class AccountsBookTest : public QObject
{
    Q_OBJECT

    // Registers shared by the rows of one table: hashing is slow by design, so the accounts
    // are made once per engine and table. A register is made anew when another table asks.
    std::unique_ptr<TestDatabase> m_shared;
    // Engine name, a slash and the running test function; a change in either part makes a new
    // register.
    QString m_sharedKey;

    // Calls fill only when a register is made, not for every row, so rows cannot count on it to
    // repair what an earlier row changed. The returned reference holds until a call with another
    // key replaces the register.
    Database& shared(const QString& engine, const std::function<void(AccountsBook&)>& fill)
    {
        const QString key = engine + u'/' + QString::fromLatin1(QTest::currentTestFunction());
        if (!m_shared || m_sharedKey != key) {
            // The old register goes before the new one is built. Assignment alone would construct
            // the second while the first still existed.
            m_shared.reset();
            m_shared = std::make_unique<TestDatabase>(engine);
            m_sharedKey = key;
            AccountsBook book(m_shared->db());
            fill(book);
        }
        return m_shared->db();
    }

private slots:
    // Qt Test calls this after the last test function, so the shared register is released there
    // and not left to the destructor of the test object.
    void cleanupTestCase() { m_shared.reset(); }

    void addsHashedAccountsListedByType_data() { addEngineColumn(); }
    void addsHashedAccountsListedByType()
    {
        QFETCH(QString, engine);
        TestDatabase tdb(engine);
        AccountsBook book(tdb.db());
        QVERIFY(!book.hasAccounts());
        QCOMPARE(book.add(u"Admin"_s, u"a-pass"_s, 1), AccountRefusal::None);
        QCOMPARE(book.add(u"Диспетчер"_s, u"d-pass"_s, 2), AccountRefusal::None);
        QCOMPARE(book.add(u"Boss"_s, u"b-pass"_s, 3), AccountRefusal::None);
        QCOMPARE(book.add(u"Second"_s, u"s-pass"_s, 1), AccountRefusal::None);
        QVERIFY(book.hasAccounts());

        // The two administrators were added first and last with other types between them, so this
        // shows both the filter and the order within a type.
        QCOMPARE(logins(book.ofType(1)), (QStringList{u"Admin"_s, u"Second"_s}));
        QCOMPARE(logins(book.ofType(2)), QStringList{u"Диспетчер"_s});
        QCOMPARE(logins(book.ofType(3)), QStringList{u"Boss"_s});
        for (const AccountRow& row : book.ofType(1))
            QCOMPARE(row.userType, 1);

        const AccountRow admin = book.ofType(1).first();
        const QString pass = storedPass(tdb.db(), admin.id);
        // The stored text must be recognised as a hash and still match the password it was made
        // from.
        QVERIFY(PasswordHash::isHashed(pass));
        QVERIFY(PasswordHash::matches(pass, u"a-pass"_s));
        const std::optional<AccountRow> read = book.account(admin.id);
        QVERIFY(read);
        QCOMPARE(read->login, u"Admin"_s);
        QCOMPARE(read->userType, 1);
        // Four accounts exist, so an id 100 higher belongs to none of them and the lookup must
        // come back empty.
        QVERIFY(!book.account(admin.id + 100));
    }

    void refusesDuplicatesAndEmptyFields_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<AccountRefusal>("refusal");
        for (const QString& e : TestDatabase::engines()) {
            // Starts a row with the engine already filled in, so each line below supplies just the
            // login, the password and the expected refusal, in column order.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", qPrintable(e), name) << e;
            };
            row("same") << u"Admin"_s << u"x"_s << AccountRefusal::LoginExists;
            row("lower") << u"admin"_s << u"x"_s << AccountRefusal::LoginExists;
            row("upper") << u"ADMIN"_s << u"x"_s << AccountRefusal::LoginExists;
            // Folding the case of Latin letters alone would miss this row and the next; they clash
            // with the stored "Иван" and "ёлка".
            row("cyrillic other case") << u"иВАН"_s << u"x"_s << AccountRefusal::LoginExists;
            row("cyrillic yo") << u"ЁЛКА"_s << u"x"_s << AccountRefusal::LoginExists;
            // Only upper-casing makes these one: "ß" becomes "SS".
            row("sharp s") << u"STRASSE"_s << u"x"_s << AccountRefusal::SameUser;
            row("empty login") << QString() << u"x"_s << AccountRefusal::EmptyField;
            row("empty password") << u"Новый"_s << QString() << AccountRefusal::EmptyField;
            // The quotes must reach the table as plain data: the login is accepted as new, and the
            // test then reads it back character for character.
            row("quote in login") << u"Admin' OR '1'='1"_s << u"x"_s << AccountRefusal::None;
            row("new") << u"Новый"_s << u"x"_s << AccountRefusal::None;
        }
    }
    void refusesDuplicatesAndEmptyFields()
    {
        QFETCH(QString, engine);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(AccountRefusal, refusal);
        // The four existing accounts are of type 2 and the tested one is added as type 3, so
        // ofType(3) later lists the new account alone.
        Database& db = shared(engine, [](AccountsBook& book) {
            for (const QString& existing : {u"Admin"_s, u"Иван"_s, u"ёлка"_s, u"Straße"_s})
                book.add(existing, u"p"_s, 2);
        });
        AccountsBook book(db);
        // Proves that the row before cleaned up. A check that fails after a successful add returns
        // before the removal, and later rows of that engine then stop here too.
        QCOMPARE(countAccounts(db), 4);

        QCOMPARE(book.add(login, password, 3), refusal);
        // A refused login must not leave a row behind: the count stays at 4, and becomes 5 only on
        // success.
        QCOMPARE(countAccounts(db), refusal == AccountRefusal::None ? 5 : 4);
        if (refusal == AccountRefusal::None) {
            const QList<AccountRow> added = book.ofType(3);
            QCOMPARE(logins(added), QStringList{login});
            book.remove(added.first().id); // leaves the register as the next row expects it
        }
    }

    void refusalMessages()
    {
        // Texts and captions are compared in full, so rewording one means changing it here as
        // well.
        const Refusal empty = AccountsBook::message(AccountRefusal::EmptyField);
        QCOMPARE(empty.text, u"Вы не заполнили необходимые для продолжения операции поля. Будьте внимательны "
                             u"при заполнении таких данных."_s);
        QCOMPARE(empty.caption, u"Учетные записи"_s);
        const Refusal exists = AccountsBook::message(AccountRefusal::LoginExists);
        QCOMPARE(exists.text,
                 u"Пользователь с таким Login'ом уже существует. Пожалуйста, будьте внимательны при "
                 u"заполнении таких данных."_s);
        QCOMPARE(exists.caption, u"Добавление пользователя"_s);
        const Refusal same = AccountsBook::message(AccountRefusal::SameUser);
        QCOMPARE(same.text, u"Такой пользователь уже существует. Пожалуйста, будьте внимательнее."_s);
        QCOMPARE(same.caption, u"Пользователь уже существует"_s);
        // Success has no message; an empty text stands for it.
        QVERIFY(AccountsBook::message(AccountRefusal::None).text.isEmpty());
    }

    void changeSetsEverythingAnew_data() { addEngineColumn(); }
    void changeSetsEverythingAnew()
    {
        QFETCH(QString, engine);
        TestDatabase tdb(engine);
        AccountsBook book(tdb.db());
        QCOMPARE(book.add(u"Anna"_s, u"old"_s, 2), AccountRefusal::None);
        QCOMPARE(book.add(u"Boris"_s, u"b"_s, 1), AccountRefusal::None);
        const qint64 anna = book.ofType(2).first().id;

        QCOMPARE(book.change(book.watch(anna), u"Anna"_s, QString(), 3), AccountRefusal::EmptyField);
        QCOMPARE(book.change(book.watch(anna), QString(), u"x"_s, 3), AccountRefusal::EmptyField);
        // Neither refused change may have touched the account: the old login and password still
        // open it.
        QVERIFY(book.authenticate(u"Anna"_s, u"old"_s));

        // Another account's login is no obstacle on a change.
        QCOMPARE(book.change(book.watch(anna), u"boris"_s, u"new"_s, 3), AccountRefusal::None);
        const std::optional<AccountRow> changed = book.account(anna);
        QVERIFY(changed);
        QCOMPARE(changed->login, u"boris"_s);
        QCOMPARE(changed->userType, 3);
        QVERIFY(PasswordHash::isHashed(storedPass(tdb.db(), anna)));
        // The old name no longer leads to an account, and the next check shows that the old
        // password does not work under the new name either.
        QVERIFY(!book.authenticate(u"Anna"_s, u"old"_s));
        QVERIFY(!book.authenticate(u"boris"_s, u"old"_s));
        // Two accounts now answer to this login whatever its case, and the password decides
        // between them: "new" opens the changed one, "b" the original administrator.
        const std::optional<AccountRow> asAnna = book.authenticate(u"BORIS"_s, u"new"_s);
        QVERIFY(asAnna);
        QCOMPARE(asAnna->id, anna);
        QCOMPARE(book.authenticate(u"Boris"_s, u"b"_s)->userType, 1);
    }

    void removeDeletesOnlyThatAccount_data() { addEngineColumn(); }
    void removeDeletesOnlyThatAccount()
    {
        QFETCH(QString, engine);
        TestDatabase tdb(engine);
        AccountsBook book(tdb.db());
        QCOMPARE(book.add(u"One"_s, u"1"_s, 1), AccountRefusal::None);
        QCOMPARE(book.add(u"Two"_s, u"2"_s, 1), AccountRefusal::None);
        // Both ids are taken before the first removal, because the first one is needed again after
        // its row is gone.
        const QList<AccountRow> rows = book.ofType(1);
        QCOMPARE(book.remove(rows.at(0).id), AccountRefusal::None);
        QCOMPARE(logins(book.ofType(1)), QStringList{u"Two"_s});
        // Gone already, or never there: nothing happens.
        QCOMPARE(book.remove(rows.at(0).id), AccountRefusal::None);
        QCOMPARE(book.remove(rows.at(1).id + 50), AccountRefusal::None);
        // The two removals that found nothing must not have taken the other account with them.
        QCOMPARE(countAccounts(tdb.db()), 1);
        // The last account of all may go: the program then asks nobody to log in.
        QCOMPARE(book.remove(rows.at(1).id), AccountRefusal::None);
        QVERIFY(!book.hasAccounts());
    }

    // Without an administrator among the accounts nobody could open the settings or the
    // accounts again: the last one is neither deleted nor given another type while other
    // accounts remain.
    void theLastAdministratorStays_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("types"); // the accounts' types; the first is the one acted on
        QTest::addColumn<int>("newType");      // 0: delete it
        QTest::addColumn<AccountRefusal>("refusal");
        // The cases are written once and crossed with the engines below. A refusal needs three
        // things together: the first account is the sole administrator, it would stop being one,
        // and other accounts remain. So {1, 2} to type 3 is refused, while {1} to type 3 passes.
        const struct
        {
            const char* name;
            QList<int> types;
            int newType;
            AccountRefusal refusal;
        } cases[] = {
            {"delete, a dispatcher remains", {1, 2}, 0, AccountRefusal::LastAdministratorDeleted},
            {"delete, a chief remains", {1, 3}, 0, AccountRefusal::LastAdministratorDeleted},
            {"delete, another administrator remains", {1, 1, 2}, 0, AccountRefusal::None},
            {"delete, the only account", {1}, 0, AccountRefusal::None},
            {"delete a dispatcher", {2, 1}, 0, AccountRefusal::None},
            {"delete, no administrator at all", {2, 3}, 0, AccountRefusal::None},
            {"to dispatcher, a chief remains", {1, 3}, 2, AccountRefusal::LastAdministratorDemoted},
            {"to chief, a dispatcher remains", {1, 2}, 3, AccountRefusal::LastAdministratorDemoted},
            {"to chief, the only account", {1}, 3, AccountRefusal::None},
            {"to dispatcher, another administrator remains", {1, 1}, 2, AccountRefusal::None},
            {"stays administrator", {1, 2}, 1, AccountRefusal::None},
        };
        for (const QString& engine : TestDatabase::engines())
            for (const auto& c : cases)
                QTest::addRow("%s %s", qPrintable(engine), c.name)
                    << engine << c.types << c.newType << c.refusal;
    }
    void theLastAdministratorStays()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, types);
        QFETCH(int, newType);
        QFETCH(AccountRefusal, refusal);
        TestDatabase tdb(engine);
        // Rows as typed: hashing each would make the table slow, and the rule does not read them.
        QList<qint64> ids;
        // Types {1, 2} become user0 and user1 in that order, so the first id always belongs to the
        // account acted on.
        for (int i = 0; i < types.size(); ++i)
            ids << tdb->append(u"Passwords"_s, {u"user%1"_s.arg(i), u"pass"_s, types.at(i)});
        AccountsBook book(tdb.db());
        // The change also asks for a new login, so that a refusal which still wrote part of the
        // data would show up below.
        const AccountRefusal got = newType == 0
                                       ? book.remove(ids.first())
                                       : book.change(book.watch(ids.first()), u"renamed"_s, u"p"_s, newType);
        QCOMPARE(got, refusal);
        const std::optional<AccountRow> after = book.account(ids.first());
        // Type and login must both be as before. Refusals occur only in cases whose first account
        // is an administrator, hence the fixed 1.
        if (refusal != AccountRefusal::None) {
            QVERIFY(after);
            QCOMPARE(after->userType, 1);
            QCOMPARE(after->login, u"user0"_s);
        } else if (newType == 0) {
            QVERIFY(!after);
        } else {
            QCOMPARE(after->userType, newType);
        }
        // The condition counts as 1 or 0: deleting from {1, 1, 2} leaves 3 - 1 = 2, while a
        // refused deletion from {1, 2} leaves 2 - 0 = 2.
        QCOMPARE(countAccounts(tdb.db()),
                 qint64(types.size()) - (newType == 0 && refusal == AccountRefusal::None));
        // Deleting and demoting have separate refusals, but both messages must open with this
        // sentence.
        if (refusal != AccountRefusal::None) {
            const Refusal message = AccountsBook::message(refusal);
            QVERIFY(message.text.startsWith(u"Это последняя учетная запись администратора."_s));
        }
    }

    void authenticate_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("asLogin"); // empty: refused
        QTest::addColumn<int>("asType");
        for (const QString& e : TestDatabase::engines()) {
            // Each line below adds login, password, expected login and expected type after the
            // engine; refused rows carry an empty login and type 0.
            auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", qPrintable(e), name) << e;
            };
            row("exact") << u"Admin"_s << u"Root-1"_s << u"Admin"_s << 1;
            row("login other case") << u"aDMIN"_s << u"Root-1"_s << u"Admin"_s << 1;
            row("cyrillic login other case") << u"ИВАН"_s << u"иван-пароль"_s << u"Иван"_s << 3;
            // Logins ignore case, passwords do not.
            row("password other case") << u"Admin"_s << u"root-1"_s << QString() << 0;
            row("unknown login") << u"Nobody"_s << u"Root-1"_s << QString() << 0;
            // A trailing blank makes it a different login; nothing is trimmed before the
            // comparison.
            row("login with blank") << u"Admin "_s << u"Root-1"_s << QString() << 0;
            row("quote trick") << u"' OR '1'='1"_s << u"Root-1"_s << QString() << 0;
            row("held as typed") << u"old"_s << u"Plain Text"_s << u"Old"_s << 2;
            row("held as typed, other case") << u"Old"_s << u"plain text"_s << QString() << 0;
            // Both accounts match the login, so the expected spelling and type show which one the
            // password picked: "Twin" of type 2 or "twin" of type 3.
            row("twin, first password") << u"twin"_s << u"first"_s << u"Twin"_s << 2;
            row("twin, second password") << u"TWIN"_s << u"second"_s << u"twin"_s << 3;
        }
    }
    void authenticate()
    {
        QFETCH(QString, engine);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, asLogin);
        QFETCH(int, asType);
        Database& db = shared(engine, [](AccountsBook& book) {
            book.add(u"Admin"_s, u"Root-1"_s, 1);
            book.add(u"Иван"_s, u"иван-пароль"_s, 3);
            // Two accounts under one login, as a change can leave them.
            book.add(u"Twin"_s, u"first"_s, 2);
            book.add(u"Other"_s, u"second"_s, 3);
            // add() would refuse "twin" beside "Twin", so the account enters as "Other" and is
            // renamed by change(), which allows a login already taken. It is the last of type 3
            // because "Иван" was added before it.
            book.change(book.watch(book.ofType(3).last().id), u"twin"_s, u"second"_s, 3);
        });
        AccountsBook book(db);
        // Just "Twin" has type 2 when the register is new, so the first row appends the typed
        // password and later rows find two accounts and skip this. In table order the row "held as
        // typed" logs in first, so the row after it meets a hash; the expected refusal is the same
        // either way.
        if (book.ofType(2).size() == 1) // an older database holds this password as it was typed
            db.append(u"Passwords"_s, {u"Old"_s, u"Plain Text"_s, 2});
        QCOMPARE(logins(book.ofType(2)), (QStringList{u"Twin"_s, u"Old"_s}));
        QCOMPARE(logins(book.ofType(3)), (QStringList{u"Иван"_s, u"twin"_s}));

        const std::optional<AccountRow> account = book.authenticate(login, password);
        // An empty expected login means no account may come back. The type of a refused row is
        // never compared.
        QCOMPARE(account.has_value(), !asLogin.isEmpty());
        if (account) {
            QCOMPARE(account->login, asLogin);
            QCOMPARE(account->userType, asType);
        }
    }

    void aPasswordHeldAsTypedIsHashedAtItsFirstLogin_data() { addEngineColumn(); }
    void aPasswordHeldAsTypedIsHashedAtItsFirstLogin()
    {
        QFETCH(QString, engine);
        TestDatabase t(engine);
        // Appended straight to the table, because add() would hash the password.
        const qint64 old = t->append(u"Passwords"_s, {u"Old"_s, u"Plain Text"_s, 2});
        const qint64 other = t->append(u"Passwords"_s, {u"Other"_s, u"другой"_s, 3});
        AccountsBook book(t.db());

        // A failed login must leave the typed text as it is; converting it here would store a hash
        // of the wrong password.
        QVERIFY(!book.authenticate(u"Old"_s, u"plain text"_s));
        QCOMPARE(storedPass(t.db(), old), u"Plain Text"_s);

        QCOMPARE(book.authenticate(u"OLD"_s, u"Plain Text"_s)->id, old);
        const QString stored = storedPass(t.db(), old);
        QVERIFY2(PasswordHash::isHashed(stored), qPrintable(stored));
        QVERIFY(!stored.contains(u"Plain Text"_s));
        // The hash opens the account as the typed text did, and only with that password.
        QCOMPARE(book.authenticate(u"Old"_s, u"Plain Text"_s)->id, old);
        QVERIFY(!book.authenticate(u"Old"_s, u"plain text"_s));
        QCOMPARE(storedPass(t.db(), old), stored); // hashed once, not at every login
        // Only the account that logged in is converted; the other keeps its typed password until
        // its own login.
        QCOMPARE(storedPass(t.db(), other), u"другой"_s);
    }

    void thirdFailureOfASittingIsAnIntruder_data() { addEngineColumn(); }
    void thirdFailureOfASittingIsAnIntruder()
    {
        QFETCH(QString, engine);
        TestDatabase tdb(engine);
        AccountsBook book(tdb.db());
        QCOMPARE(book.add(u"Мастер"_s, u"pw"_s, 3), AccountRefusal::None);

        LoginAttempts first(book);
        // A wrong password and an unknown login both ask for another try, and after these two
        // failures the right password is still accepted.
        QCOMPARE(first.attempt(u"мастер"_s, u"PW"_s), LoginVerdict::TryAgain);
        QCOMPARE(first.attempt(u"x"_s, u"pw"_s), LoginVerdict::TryAgain);
        QCOMPARE(first.attempt(u"МАСТЕР"_s, u"pw"_s), LoginVerdict::Accepted);
        QVERIFY(first.account());
        // The title shows the login as stored, "Мастер", not as typed in capitals.
        QCOMPARE(LoginAttempts::title(*first.account()), u"Корвель v2.05 - Мастер (начальник)"_s);

        LoginAttempts second(book); // a new sitting counts from zero
        QCOMPARE(second.attempt(u"мастер"_s, u"x"_s), LoginVerdict::TryAgain);
        QCOMPARE(second.attempt(u"мастер"_s, u"x"_s), LoginVerdict::TryAgain);
        // The verdict changes on the third failure itself, and no account is left set after it.
        QCOMPARE(second.attempt(u"мастер"_s, u"x"_s), LoginVerdict::Intruder);
        QVERIFY(!second.account());
    }

    void titles_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("administrator") << 1 << u"Корвель v2.05 - Петров (администратор)"_s;
        QTest::newRow("dispatcher") << 2 << u"Корвель v2.05 - Петров (диспетчер)"_s;
        QTest::newRow("chief") << 3 << u"Корвель v2.05 - Петров (начальник)"_s;
        // A type without a name keeps the brackets and leaves them empty.
        QTest::newRow("unknown type") << 9 << u"Корвель v2.05 - Петров ()"_s;
    }
    void titles()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        // The row is built in place from id, login and type, so this test needs no database and no
        // engine column.
        QCOMPARE(LoginAttempts::title({1, u"Петров"_s, type}), title);
    }
};

// The generated .moc is included after this because the class with Q_OBJECT is declared in a
// source file, not in a header.
KORVEL_TEST_MAIN(AccountsBookTest)
#include "AccountsBookTest.moc"
