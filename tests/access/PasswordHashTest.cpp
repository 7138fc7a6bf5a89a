/*
 * Checks the stored form of passwords and how a typed password is compared with it. matches() has
 * to accept both a hash and a value still held as typed, and in both cases compare exactly, letter
 * case and blanks included.
 */
#include "access/PasswordHash.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;

class PasswordHashTest : public QObject
{
    Q_OBJECT

private slots:
    // Two hashes of one password differ, so a stored value can't be checked by hashing the typed
    // text again and comparing strings. It has to go through matches(), which accepts the password
    // for both.
    void storedFormIsSaltedArgon2id()
    {
        const QString password = u"Secret1"_s;
        const QString first = PasswordHash::hash(password);
        const QString second = PasswordHash::hash(password);
        QVERIFY(first.startsWith(u"$argon2id$"_s));
        QVERIFY(!first.contains(password));
        QVERIFY(PasswordHash::isHashed(first));
        QVERIFY(!PasswordHash::isHashed(password));
        QVERIFY2(first != second, "each hash carries its own salt");
        QVERIFY(PasswordHash::matches(first, password));
        QVERIFY(PasswordHash::matches(second, password));
    }

    void matches_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("expected");
        // Hashed once here and shared by the rows below, since every call would give another
        // string.
        const QString latin = PasswordHash::hash(u"Secret1"_s);
        const QString cyrillic = PasswordHash::hash(u"Пароль-Ё"_s);
        QTest::newRow("hash, same") << latin << u"Secret1"_s << true;
        QTest::newRow("hash, other case") << latin << u"secret1"_s << false;
        QTest::newRow("hash, trailing blank") << latin << u"Secret1 "_s << false;
        QTest::newRow("hash, wrong") << latin << u"Secret2"_s << false;
        QTest::newRow("hash, empty") << latin << QString() << false;
        // Knowing the stored text must not be enough: comparing it as plain text would accept it
        // here.
        QTest::newRow("hash, the stored text itself") << latin << latin << false;
        QTest::newRow("cyrillic hash, same") << cyrillic << u"Пароль-Ё"_s << true;
        QTest::newRow("cyrillic hash, other case") << cyrillic << u"пароль-ё"_s << false;
        QTest::newRow("as typed, same") << u"Secret1"_s << u"Secret1"_s << true;
        QTest::newRow("as typed, other case") << u"Secret1"_s << u"SECRET1"_s << false;
        QTest::newRow("as typed, trailing blank") << u"Secret1"_s << u"Secret1 "_s << false;
        QTest::newRow("as typed, cyrillic") << u"Ёжик"_s << u"Ёжик"_s << true;
        QTest::newRow("as typed, cyrillic other case") << u"Ёжик"_s << u"ёжик"_s << false;
        // Both rows begin like a hash but are not valid ones. They must give false instead of an
        // error; the second is 210 characters long, 10 of prefix and 200 of filling.
        QTest::newRow("broken hash") << u"$argon2id$v=19$m=65536,t=2,p=1$garbage"_s << u"garbage"_s << false;
        QTest::newRow("overlong hash") << u"$argon2id$"_s + QString(200, u'a') << u"a"_s << false;
    }
    void matches()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, expected);
        QCOMPARE(PasswordHash::matches(stored, typed), expected);
    }
};

KORVEL_TEST_MAIN(PasswordHashTest)
#include "PasswordHashTest.moc"
