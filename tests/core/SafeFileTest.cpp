// The file steps under what a desk may give them: a copy reads only a regular file and only
// up to its bound.

#include "core/SafeFile.h"
#include "core/Exception.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace korvel;

class SafeFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;

private slots:
    // A pipe has no end and may have no writer: it is refused at once. Should the copy wait
    // on it, a writer comes after 5 s, so the test fails instead of hanging.
    void copyRefusesAPipe()
    {
        const QString pipe = m_work.filePath(u"copy.kvb"_s);
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < 50 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done)
                return;
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const auto joined = qScopeGuard([&] {
            done = true;
            writer.join();
        });
        const QString target = m_work.filePath(u"staged"_s);
        QVERIFY_THROWS_EXCEPTION(FileError, safefile::copyPrivate(pipe, target));
        QVERIFY(!QFileInfo::exists(target));
    }

    void copyStopsAtItsBound()
    {
        const QString source = m_work.filePath(u"large.kvb"_s);
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(3 << 20));
        f.close();
        const QString target = m_work.filePath(u"bounded"_s);
        QVERIFY_THROWS_EXCEPTION(FileError, safefile::copyPrivate(source, target, 2 << 20));
        QVERIFY(!QFileInfo::exists(target));
        safefile::copyPrivate(source, target, 3 << 20);
        QCOMPARE(QFileInfo(target).size(), qint64(3 << 20));
    }
};

KORVEL_TEST_MAIN(SafeFileTest)
#include "SafeFileTest.moc"
