#include "app/Maintenance.h"

#include "core/Exception.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/Schema.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Attention = u"Внимание"_s;
const QString NotACopy = u"Выбранный файл не является резервной копией базы данных программы.\n"
                         u"Восстановление не выполнено."_s;
const QString KeptInPlace = u"Прежняя база данных оставлена на месте."_s;

// The PostgreSQL client programs (pg_dump, pg_restore), found on PATH or, where Debian keeps
// them without the wrapper, under /usr/lib/postgresql/<version>/bin, newest first.
QString clientProgram(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QList<QVersionNumber> versions;
    const QDir lib(u"/usr/lib/postgresql"_s);
    for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        versions << QVersionNumber::fromString(v);
    std::sort(versions.rbegin(), versions.rend());
    for (const QVersionNumber& v : versions) {
        const QString candidate = lib.filePath(v.toString() + u"/bin/"_s + name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

struct ClientRun
{
    int exitCode = -1;
    QByteArray output;
    QString errors;
};

// Runs a client program on the server of params. The password goes to the child in its
// environment (PGPASSWORD), never on its command line, so no process list or log shows it.
// Throws when the program cannot be run at all.
ClientRun runClient(const QString& name, QStringList arguments, const ConnectionParams& params)
{
    const QString program = clientProgram(name);
    if (program.isEmpty())
        throw FileError(u"Не найдена программа %1 (пакет postgresql-client)"_s.arg(name));
    QStringList connection;
    if (!params.host.isEmpty())
        connection << u"--host"_s << params.host;
    connection << u"--port"_s << QString::number(params.port);
    if (!params.user.isEmpty())
        connection << u"--username"_s << params.user;
    connection << u"--no-password"_s; // never wait for a password typed on a console
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"PGPASSWORD"_s);
    if (!params.password.isEmpty())
        env.insert(u"PGPASSWORD"_s, params.password);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, connection + arguments);
    if (!process.waitForStarted())
        throw FileError(u"Не удалось запустить программу %1: %2"_s.arg(program, process.errorString()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    ClientRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

QString clientFailure(const QString& name, const ClientRun& run)
{
    return u"%1 завершилась с кодом %2"_s.arg(name).arg(run.exitCode) +
           (run.errors.isEmpty() ? QString() : u":\n"_s + run.errors);
}

// Writes a pg_dump archive (custom format) of the server's register into path.
void dumpServer(const ConnectionParams& params, const QString& path)
{
    const ClientRun run = runClient(
        u"pg_dump"_s, {u"--format=custom"_s, u"--file"_s, path, u"--dbname"_s, params.database}, params);
    if (run.exitCode != 0 || !QFileInfo(path).isFile())
        throw DatabaseError(clientFailure(u"pg_dump"_s, run));
}

// The schema version of the register in a pg_dump archive: 0 when the file is no archive,
// or an archive of something else than this program's database.
int archivedSchemaVersion(const ConnectionParams& params, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    const ClientRun list = runClient(u"pg_restore"_s, {u"--list"_s, path}, params);
    if (list.exitCode != 0)
        return 0;
    const QString toc = QString::fromUtf8(list.output);
    for (const QString& table : {u"captions"_s, u"maintable"_s, u"schemainfo"_s}) {
        const QRegularExpression entry(u"\\bTABLE \\S+ %1\\b"_s.arg(table),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!entry.match(toc).hasMatch())
            return 0;
    }
    // The rows of SchemaInfo as COPY text: "<id>\t<version>" lines.
    const ClientRun data =
        runClient(u"pg_restore"_s, {u"--data-only"_s, u"--table=schemainfo"_s, u"--file=-"_s, path}, params);
    if (data.exitCode != 0)
        return 0;
    int version = 0;
    bool inRows = false;
    for (const QString& line : QString::fromUtf8(data.output).split(u'\n')) {
        if (line.startsWith(u"COPY "_s, Qt::CaseInsensitive)) {
            inRows = true;
            continue;
        }
        if (line == u"\\.")
            inRows = false;
        if (inRows)
            version = qMax(version, line.section(u'\t', 1, 1).toInt());
    }
    return version;
}

// A connection of its own to the same database, for work while the main one is closed.
class SideConnection
{
public:
    explicit SideConnection(const ConnectionParams& params) : m_db(params) { m_db.open(); }
    Database& db() { return m_db; }

private:
    Database m_db;
};

} // namespace

Maintenance::Maintenance(Database& db, Settings& settings) : m_db(db), m_settings(settings) {}

QString Maintenance::backupFilePath(const QString& backupDir, const QDate& day)
{
    return QDir(backupDir).filePath(u"%1_%2_%3.kvb"_s.arg(day.year()).arg(day.month()).arg(day.day()));
}

QString Maintenance::spareFilePath(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + u".bak"_s);
}

bool Maintenance::fileBased() const
{
    return m_db.dialect().isFileBased();
}

QString Maintenance::databasePath() const
{
    return m_db.params().path;
}

bool Maintenance::isRegisterDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        ConnectionParams p;
        p.path = path;
        Database probe(p);
        probe.open();
        const int version = Schema::storedVersion(probe);
        return version > 0 && version <= Schema::Version;
    } catch (const Exception&) {
        return false;
    }
}

bool Maintenance::makeBackup(bool confirm, const QDate& today)
{
    const QString dir = m_settings.get(keys::BackupDir);
    if (dir.trimmed().isEmpty()) {
        ShowInfo(u"Не задан каталог для резервных копий базы данных программы.\n"
                 u"Создание резервной копии не возможно."_s,
                 Attention, true);
        return false;
    }
    const QString target = backupFilePath(dir, today);
    // The copy goes to a scratch name first, so a failed copy leaves the day's earlier one.
    const QString scratch = target + u".part"_s;
    QString failure;
    try {
        if (!QDir().mkpath(dir))
            throw FileError(u"Не удалось создать каталог %1"_s.arg(QDir::toNativeSeparators(dir)));
        QFile::remove(scratch);
        if (!fileBased()) {
            dumpServer(m_db.params(), scratch);
        } else if (m_db.isOpen()) {
            m_db.exec(m_db.dialect().vacuumInto(scratch));
        } else {
            SideConnection side(m_db.params());
            side.db().exec(side.db().dialect().vacuumInto(scratch));
        }
        if (QFileInfo::exists(target) && !QFile::remove(target))
            throw FileError(u"Не удалось заменить файл %1"_s.arg(QDir::toNativeSeparators(target)));
        if (!QFile::rename(scratch, target))
            throw FileError(u"Не удалось записать файл %1"_s.arg(QDir::toNativeSeparators(target)));
    } catch (const Exception& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        QFile::remove(scratch);
        ShowInfo(u"Резервная копия базы данных программы не создана.\n"_s + failure, Attention, true);
        return false;
    }
    if (confirm)
        ShowInfo(u"Резервная копия базы данных программы успешно создана как\n"_s +
                     QDir::toNativeSeparators(target),
                 Attention, false);
    return true;
}

bool Maintenance::scheduledBackupAtStart(const QDate& today)
{
    if (!m_settings.get(keys::BackupAuto))
        return false;
    const QDate next = m_settings.readDate(QString::fromUtf16(keys::NextDate.section),
                                           QString::fromUtf16(keys::NextDate.key), today);
    if (next != today)
        return false;
    makeBackup(m_settings.get(keys::InSilent), today);
    switch (m_settings.get(keys::AutomateDate)) {
    case 1:
        m_settings.set(keys::NextDate, today.addDays(1));
        break;
    case 2:
        m_settings.set(keys::NextDate, today.addMonths(1));
        break;
    case 3:
        m_settings.set(keys::NextDate, today.addYears(1));
        break;
    default:
        break;
    }
    return true;
}

bool Maintenance::backupAtExit(const QDate& today)
{
    if (!m_settings.get(keys::BackupAuto) || m_settings.get(keys::AutomateType) != 4)
        return false;
    makeBackup(!m_settings.get(keys::InSilent), today);
    return true;
}

Maintenance::RestoreResult Maintenance::restoreBackup(const std::function<void()>& beforeSwap)
{
    const QString copy =
        interaction().openFileName(nullptr, u"Восстановление базы данных из резервной копии"_s,
                                   u"Резервные копии базы данных программы|*.kvb"_s, u"kvb"_s);
    if (copy.isEmpty())
        return RestoreResult::Cancelled;
    return restoreFrom(copy, beforeSwap);
}

void Maintenance::showRestoreFailure(const QString& detail)
{
    ShowInfo(u"Операция восстановления завершилась неудачей\n"_s + detail, Attention, true);
}

Maintenance::RestoreResult Maintenance::restoreFrom(const QString& copy,
                                                    const std::function<void()>& beforeSwap)
{
    if (!fileBased())
        return restoreOnServer(copy, beforeSwap);
    if (!isRegisterDatabase(copy)) {
        ShowInfo(NotACopy, Attention, true);
        return RestoreResult::Refused;
    }
    const QString path = databasePath();
    const QString spare = spareFilePath(path);
    const QString kept = KeptInPlace;

    if (beforeSwap)
        beforeSwap();
    m_db.close();
    // A spare file left by an interrupted run would block the swap; it holds nothing the
    // current database lacks.
    if (QFileInfo::exists(spare) && !QFile::remove(spare)) {
        m_db.open();
        showRestoreFailure(kept);
        return RestoreResult::Failed;
    }
    if (!QFile::rename(path, spare)) {
        m_db.open();
        showRestoreFailure(kept);
        return RestoreResult::Failed;
    }
    auto putBack = [&] {
        m_db.close();
        QFile::remove(path);
        QFile::rename(spare, path);
        m_db.open();
        showRestoreFailure(kept);
        return RestoreResult::Failed;
    };
    if (!QFile::copy(copy, path))
        return putBack();
    QFile(path).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
    try {
        m_db.open();
        Schema::upgrade(m_db);
    } catch (const Exception&) {
        return putBack();
    }
    QFile::remove(spare);
    ShowInfo(u"Операция восстановления из резервной копии базы данных завершена успешно"_s, Attention, false);
    return RestoreResult::Restored;
}

Maintenance::RestoreResult Maintenance::restoreOnServer(const QString& copy,
                                                        const std::function<void()>& beforeSwap)
{
    const int version = archivedSchemaVersion(m_db.params(), copy);
    if (version <= 0 || version > Schema::Version) {
        ShowInfo(NotACopy, Attention, true);
        return RestoreResult::Refused;
    }
    if (beforeSwap)
        beforeSwap();
    m_db.close();
    // One transaction drops the register's tables and loads the copy's; when any step fails,
    // the server rolls all of it back and the register keeps its data. --no-owner: whoever
    // restores owns what is restored, whoever made the copy.
    ClientRun run;
    QString failure;
    try {
        run = runClient(u"pg_restore"_s,
                        {u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--exit-on-error"_s,
                         u"--no-owner"_s, u"--no-privileges"_s, u"--dbname"_s, m_db.params().database, copy},
                        m_db.params());
        if (run.exitCode != 0)
            failure = clientFailure(u"pg_restore"_s, run);
    } catch (const Exception& e) {
        failure = e.message();
    }
    m_db.open();
    if (!failure.isEmpty()) {
        showRestoreFailure(KeptInPlace + u'\n' + failure);
        return RestoreResult::Failed;
    }
    Schema::upgrade(m_db);
    ShowInfo(u"Операция восстановления из резервной копии базы данных завершена успешно"_s, Attention, false);
    return RestoreResult::Restored;
}

QString Maintenance::compactionReport(qint64 before, qint64 after)
{
    if (before == after)
        return u"Сжатие базы данных не привело к уменьшению размера файла базы"_s;
    return u"База данных была успешно сжата с "_s + QString::number(before / 1024) + u"kb "_s + u"до "_s +
           QString::number(after / 1024) + u"kb"_s;
}

void Maintenance::compactDatabaseFile(bool report)
{
    qint64 before = 0;
    qint64 after = 0;
    if (fileBased()) {
        const QString path = databasePath();
        const QString spare = spareFilePath(path);
        before = QFileInfo(path).size();
        {
            // A spare file left from an earlier run makes this fail; the error is logged.
            SideConnection side(m_db.params());
            side.db().exec(side.db().dialect().vacuumInto(spare));
        }
        const QString old = path + u".old"_s;
        QFile::remove(old);
        if (!QFile::rename(path, old))
            throw FileError(u"Не удалось заменить файл базы данных %1"_s.arg(QDir::toNativeSeparators(path)));
        if (!QFile::rename(spare, path)) {
            QFile::rename(old, path);
            throw FileError(
                u"Не удалось переименовать сжатую копию %1"_s.arg(QDir::toNativeSeparators(spare)));
        }
        QFile::remove(old);
        after = QFileInfo(path).size();
    } else {
        // The server's own upkeep; the file steps (the spare file, the swap) do not apply.
        SideConnection side(m_db.params());
        const Dialect& d = side.db().dialect();
        before = side.db().scalar(d.databaseSize()).toLongLong();
        side.db().exec(d.vacuum());
        after = side.db().scalar(d.databaseSize()).toLongLong();
    }
    if (report)
        ShowInfo(compactionReport(before, after), u"Сжатие базы данных"_s, false);
}

bool Maintenance::purgeOldestBinEntry()
{
    return OrderOperations(m_db).purgeOldestBinEntry();
}

void Maintenance::emptyBin()
{
    OrderOperations(m_db).emptyBin();
}

} // namespace korvel
