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
#include <thread>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

#ifndef Q_OS_WIN
QString modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                 : QString();
}
#endif

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

class SafeFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;

private slots:
    // The register's own step, in a folder with Cyrillic letters (the system's wide names on
    // Windows): the new file takes the name, whether or not a file stood there.
    void replaceTakesTheName_data()
    {
        QTest::addColumn<bool>("targetThere");
        QTest::newRow("over the old file") << true;
        QTest::newRow("no file there") << false;
    }
    void replaceTakesTheName()
    {
        QFETCH(bool, targetThere);
        const QString folder = m_work.filePath(u"Мастерская №2"_s);
        safefile::createPrivateFolder(folder);
        const QString from = folder + u"/реестр.dat.new"_s;
        const QString to = folder + u"/реестр.dat"_s;
        write(from, "new register");
        if (targetThere)
            write(to, "old register, longer than the new");
        safefile::replace(from, to);
        QCOMPARE(contentOf(to), QByteArray("new register"));
        QVERIFY(!QFileInfo::exists(from));
        QVERIFY(safefile::freeBytes(folder) > 0);
    }

    void replaceOfAMissingFileFails()
    {
        const QString to = m_work.filePath(u"стоит.dat"_s);
        write(to, "kept");
        QVERIFY_THROWS_EXCEPTION(FileError, safefile::replace(m_work.filePath(u"нет.dat"_s), to));
        QCOMPARE(contentOf(to), QByteArray("kept"));
    }

#ifndef Q_OS_WIN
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
#endif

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

#ifndef Q_OS_WIN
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
#endif
};

KORVEL_TEST_MAIN(SafeFileTest)
#include "SafeFileTest.moc"
