// A desk pointed at a server whose Qt driver package is not installed. A program of its own:
// it looks for Qt's plugins where there are none, so no other test's driver is loaded first.

#include "app/MainWindow.h"
#include "tests/app/TempProgram.h"
#include "tests/support/TestMain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

class MissingDriverTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noPlugins;

private slots:
    void initTestCase()
    {
        QCoreApplication::setLibraryPaths({m_noPlugins.path()});
        QVERIFY(!QSqlDatabase::isDriverAvailable(u"QPSQL"_s));
    }

    void theMissingPackageIsNamed()
    {
        TempProgram p(false);
        ConnectionParams server;
        server.host = u"db.workshop.local"_s;
        server.port = 5432;
        server.database = u"korvel2"_s;
        server.user = u"korvel2"_s;
        p.useServer(server);
        MainWindow w(p.folder);
        QVERIFY(!w.start());
        // Told once what to install; not asked to try the server again and again.
        QVERIFY(scripted().questions.isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].caption, u"Нет драйвера базы данных"_s);
        QVERIFY(scripted().messages[0].warning);
        QVERIFY2(scripted().messages[0].text.contains(u"libqt6sql6-psql"_s),
                 qPrintable(scripted().messages[0].text));
        QVERIFY(!scripted().messages[0].text.contains(u"Driver not loaded"_s));
    }
};

KORVEL_TEST_MAIN(MissingDriverTest)
#include "MissingDriverTest.moc"
