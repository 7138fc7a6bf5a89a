// What a restore is given to read: only a regular file (a link to one will do) of a bounded
// size is read at all; a device, a pipe, a socket, a folder or a file too large for the
// register's disk is refused before a byte of it is read or copied.

#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "settings/Settings.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TestDatabase;

namespace {

constexpr qint64 MiB = 1 << 20;
constexpr qint64 GiB = 1 << 30;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString notRegular(const QString& path)
{
    return u"Выбранный файл %1 не является обычным файлом (это устройство, канал, сокет или папка), "
           u"резервной копией базы данных он быть не может."_s.arg(native(path));
}

// A sparse file of the given size: it reads as zeros and takes no room on the disk.
void makeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(size));
}

// A file given to a restore and the refusal expected ("<free>" stands for any number: the
// free space the restore found, which other programs change).
struct Source
{
    QString path;
    QString refusal;

    bool matches(const QString& text) const
    {
        QString pattern = QRegularExpression::escape(refusal + u"\nВосстановление не выполнено."_s);
        pattern.replace(QRegularExpression::escape(u"<free>"_s), u"\\d+"_s);
        return QRegularExpression(u"^"_s + pattern + u"$"_s).match(text).hasMatch();
    }
};

} // namespace

class RestoreSourceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_work;
    int m_socket = -1;
    QString m_register;

    // Makes the file of a kind in the work folder.
    Source make(const QString& kind)
    {
        const QString kvb = m_work.filePath(kind + u".kvb"_s);
        QFile::remove(kvb);
        const qint64 free = safefile::freeBytes(m_work.path());
        if (kind == u"device")
            return {u"/dev/zero"_s, notRegular(u"/dev/zero"_s)};
        if (kind == u"link to a device") {
            QFile::link(u"/dev/zero"_s, kvb);
            return {kvb, notRegular(kvb)};
        }
        if (kind == u"pipe") {
            ::mkfifo(QFile::encodeName(kvb).constData(), 0600);
            return {kvb, notRegular(kvb)};
        }
        if (kind == u"socket") {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(kvb);
            if (name.size() >= qsizetype(sizeof(address.sun_path)))
                return {};
            std::copy(name.cbegin(), name.cend(), address.sun_path);
            if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(m_socket, 1) != 0)
                return {};
            return {kvb, notRegular(kvb)};
        }
        if (kind == u"folder") {
            QDir().mkpath(kvb);
            return {kvb, notRegular(kvb)};
        }
        if (kind == u"missing")
            return {kvb, u"Выбранный файл %1 не найден."_s.arg(native(kvb))};
        if (kind == u"larger than any register") {
            if (free < Maintenance::LargestCopy + Maintenance::FreeReserve + GiB)
                return {};
            makeSparse(kvb, Maintenance::LargestCopy + 1);
            return {kvb, u"Выбранный файл %1 больше, чем может быть резервная копия базы данных (%2 МБ при "
                         u"пределе %3 МБ)."_s.arg(native(kvb))
                             .arg((Maintenance::LargestCopy + 1) / MiB)
                             .arg(Maintenance::LargestCopy / MiB)};
        }
        if (kind == u"larger than the free space") {
            if (free < 0)
                return {};
            const qint64 size = free - Maintenance::FreeReserve + GiB;
            makeSparse(kvb, size);
            return {kvb, u"На диске базы данных недостаточно места для выбранной копии: её размер %1 МБ, "
                         u"свободно <free> МБ, а после восстановления должно оставаться не меньше %2 МБ."_s
                             .arg(size / MiB)
                             .arg(Maintenance::FreeReserve / MiB)};
        }
        return {};
    }

private slots:
    void initTestCase() { m_register = m_work.filePath(u"korvel2.dat"_s); }
    void init() { scripted().clear(); }

    void refusedBeforeAnythingIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"device", "link to a device", "pipe", "socket", "folder", "missing",
                                 "larger than any register", "larger than the free space"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    // A second program restores: what it cannot refuse in time it would read for ever, so it
    // may write no file past 64 MiB and is stopped after 20 s.
    void refusedBeforeAnythingIsRead()
    {
        QFETCH(QString, kind);
        QFile::remove(m_register);
        ProgramFolder::createDatabase(m_register);
        {
            auto db = Database::openSqlite(m_register);
            db->append(
                u"MainTable"_s,
                OrderRow().getDate(QDate(2026, 3, 5)).model(u"модель"_s).docNum(1).memo(QString()).values());
        }
        const Source source = make(kind);
        if (source.path.isEmpty())
            QSKIP("too little free space on this disk to tell the two bounds apart, or too long a path");
        QProcess child;
        child.setChildProcessModifier([] {
            const rlimit most{rlim_t(64 * MiB), rlim_t(64 * MiB)};
            ::setrlimit(RLIMIT_FSIZE, &most);
        });
        child.start(QStringLiteral(MAINTENANCE_CHILD),
                    {u"restore"_s, m_register, m_work.filePath(u"korvel2.ini"_s), source.path, u"0"_s});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished();
            QFAIL("the restore still reads the file after 20 s");
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitCode(), 3);
        const QString shown =
            output.section(u"message: "_s, 1, 1).section(u'\n', 0, 0).replace(u"\\n"_s, u"\n"_s);
        QVERIFY2(source.matches(shown), qPrintable(output));
        // Nothing was taken, and the register is as it was.
        QVERIFY2(!output.contains(u"at "_s), qPrintable(output));
        QVERIFY(!QFileInfo::exists(Maintenance::stagedFilePath(m_register)));
        auto db = Database::openSqlite(m_register);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 1);
    }
    void cleanup()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }

    // A register on a server takes its archive from the same kind of file only.
    void serverRefusesTheSame_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"link to a device", "pipe", "larger than any register"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void serverRefusesTheSame()
    {
        QFETCH(QString, kind);
        if (!TestDatabase::engines().contains(u"postgresql"_s))
            QSKIP("KORVEL_TEST_PG names no server");
        const Source source = make(kind);
        if (source.path.isEmpty())
            QSKIP("too little free space on this disk to make the file");
        TestDatabase t(u"postgresql"_s);
        Settings settings(m_work.filePath(u"korvel2.ini"_s));
        Maintenance m(t.db(), settings);
        QCOMPARE(m.restoreFrom(source.path), Maintenance::RestoreResult::Refused);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY2(source.matches(scripted().messages[0].text), qPrintable(scripted().messages[0].text));
        QVERIFY(scripted().messages[0].warning);
        QVERIFY(t.db().isOpen());
    }
};

KORVEL_TEST_MAIN(RestoreSourceTest)
#include "RestoreSourceTest.moc"
