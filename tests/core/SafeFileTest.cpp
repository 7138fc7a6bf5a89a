// The file steps under what a desk may give them: a copy reads only a regular file and only
// up to its bound, and what they make is its owner's alone whatever the umask.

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

namespace {

QString modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                 : QString();
}

} // namespace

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

    void madeForTheOwnerAlone_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("022") << 022;
        QTest::newRow("000") << 0;
        QTest::newRow("277: not even the owner's writing") << 0277;
    }
    void madeForTheOwnerAlone()
    {
        QFETCH(int, umask);
        const QTemporaryDir dir;
        const mode_t before = ::umask(mode_t(umask));
        const auto restored = qScopeGuard([before] { ::umask(before); });
        const QString created = dir.filePath(u"created"_s);
        safefile::createPrivate(created);
        QCOMPARE(modeOf(created), u"600"_s);
        const QString copied = dir.filePath(u"copied"_s);
        safefile::copyPrivate(created, copied);
        QCOMPARE(modeOf(copied), u"600"_s);
        const QString folder = dir.filePath(u"Output/inner"_s);
        safefile::createPrivateFolder(folder);
        QCOMPARE(modeOf(folder), u"700"_s);
        safefile::createPrivateFolder(folder); // there already: left as it is
        QCOMPARE(modeOf(folder), u"700"_s);
    }
};

KORVEL_TEST_MAIN(SafeFileTest)
#include "SafeFileTest.moc"
