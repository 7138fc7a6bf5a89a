// One copy per program folder: a second guard on the folder is refused and calls the first
// forward; a lock file left behind keeps no one out on Windows, where the session's named
// event, not the process number in the file, tells whether a copy runs.

#include "app/InstanceGuard.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;

class InstanceGuardTest : public QObject
{
    Q_OBJECT

private slots:
    void secondCopyIsRefusedAndCallsTheFirst()
    {
        QTemporaryDir dir;
        const QString lock = dir.filePath(u"korvel2.lock"_s);
        InstanceGuard first(lock);
        QVERIFY(first.acquire());
        QSignalSpy raised(&first, &InstanceGuard::raiseRequested);

        InstanceGuard second(lock);
        QVERIFY(!second.acquire());
        QVERIFY(!second.isHeld());
        QTRY_COMPARE(raised.size(), 1);
        QVERIFY(first.isHeld());

        // Another folder is another program's.
        InstanceGuard elsewhere(dir.filePath(u"other/korvel2.lock"_s));
        QDir().mkpath(dir.filePath(u"other"_s));
        QVERIFY(elsewhere.acquire());

        first.release();
        InstanceGuard third(lock);
        QVERIFY(third.acquire());
        QCOMPARE(raised.size(), 1);
    }

#ifdef Q_OS_WIN
    // A copy that was stopped leaves its lock file; its process number may by then be a
    // running program's (here: this test's own, with this program's name).
    void aLeftLockFileWithALiveNumberKeepsNoOneOut()
    {
        QTemporaryDir dir;
        const QString lock = dir.filePath(u"korvel2.lock"_s);
        QFile f(lock);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                '\n');
        f.close();
        InstanceGuard guard(lock);
        QVERIFY(guard.acquire());
        InstanceGuard second(lock);
        QVERIFY(!second.acquire());
    }
#endif
};

KORVEL_TEST_MAIN(InstanceGuardTest)
#include "InstanceGuardTest.moc"
