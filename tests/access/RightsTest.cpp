/*
 * Checks which account types may use which command and what a refused user is told. Each data row
 * names a command with the types it refuses, and the test tries types 1 to 3 on it, reading the
 * message from the shared scripted() record.
 */
#include "access/Rights.h"
#include "tests/support/TestMain.h"

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;

// QTest keeps column values in QVariant, which needs the enum to be known as a metatype.
Q_DECLARE_METATYPE(korvel::Command)

class RightsTest : public QObject
{
    Q_OBJECT

private slots:
    void eachCommandRefusesExactlyItsTypes_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QList<int>>("refused");
        QTest::addColumn<QString>("caption");
        const QList<int> notAdmin{2, 3};
        QTest::newRow("settings") << Command::Settings << notAdmin << u"Настройка программы"_s;
        QTest::newRow("accounts") << Command::Accounts << notAdmin << u"Политика безопасности"_s;
        QTest::newRow("staff") << Command::Staff << QList<int>{2} << u"Работники организации"_s;
        QTest::newRow("year report") << Command::YearReport << QList<int>{2} << u"Отчеты"_s;
        QTest::newRow("salary") << Command::Salary << QList<int>{2} << u"Отчеты"_s;
        // These commands refuse type 3 and share one caption. The row name carries the number of
        // the command, as the enum has no printable name here.
        for (Command c : {Command::Details, Command::DeleteOrder, Command::RestoreOrder,
                          Command::MarkRepaired, Command::IssueOrder, Command::ReturnToRework,
                          Command::WarrantyReturn, Command::DeleteDetail, Command::SaveProperties,
                          Command::RenameFirm, Command::RenameCategory, Command::DeleteFirmOrCategory})
            QTest::addRow("chief %d", int(c)) << c << QList<int>{3} << u"Ошибка"_s;
    }
    void eachCommandRefusesExactlyItsTypes()
    {
        QFETCH(Command, command);
        QFETCH(QList<int>, refused);
        QFETCH(QString, caption);
        for (int type = 1; type <= 3; ++type) {
            // All three types run within one row, so the record is cleared for each. For Staff,
            // which refuses type 2, the message counts are 0, 1, 0.
            scripted().clear();
            const bool allowed = Rights::check(command, type);
            QCOMPARE(allowed, !refused.contains(type));
            QCOMPARE(scripted().messages.size(), allowed ? 0 : 1);
            if (!allowed) {
                QCOMPARE(scripted().messages.first().caption, caption);
                QVERIFY(scripted().messages.first().warning);
                QVERIFY(scripted().messages.first().text.startsWith(u"У Вас отсутствуют права"_s));
            }
        }
    }

    void typeWords()
    {
        QCOMPARE(Rights::typeWord(1), u"администратор"_s);
        QCOMPARE(Rights::typeWord(2), u"диспетчер"_s);
        QCOMPARE(Rights::typeWord(3), u"начальник"_s);
        // A type outside 1 to 3 has no word and gives an empty string.
        QCOMPARE(Rights::typeWord(4), QString());
    }
};

KORVEL_TEST_MAIN(RightsTest)
#include "RightsTest.moc"
