#include "app/Maintenance.h"

#include "app/PostgresClient.h"
#include "app/ServerArchiveCheck.h"
#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/RegisterFileCheck.h"
#include "data/Schema.h"
#include "register/operations/OrderOperations.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Attention = u"Внимание"_s;
const QString KeptInPlace = u"Прежняя база данных оставлена на месте."_s;

// Writes a pg_dump archive (custom format) of the server's register into path.
void dumpServer(const ConnectionParams& params, const QString& path)
{
    const PostgresClient::Run run = PostgresClient::run(
        u"pg_dump"_s, {u"--format=custom"_s, u"--file"_s, path, u"--dbname"_s, params.database}, params);
    if (run.exitCode != 0 || !QFileInfo(path).isFile())
        throw DatabaseError(PostgresClient::failure(u"pg_dump"_s, run));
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
    return RegisterFileCheck::inspect(path).sound();
}

QString Maintenance::stagedFilePath(const QString& databasePath)
{
    return databasePath + u".new"_s;
}

QString Maintenance::previousFilePath(const QString& databasePath)
{
    return databasePath + u".old"_s;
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
        QFile::remove(scratch); // left by a run that was stopped
        // VACUUM INTO and pg_dump both write into an empty file that exists, keeping its
        // permissions.
        safefile::createPrivate(scratch);
        if (!fileBased()) {
            dumpServer(m_db.params(), scratch);
        } else {
            if (m_db.isOpen()) {
                m_db.exec(m_db.dialect().vacuumInto(scratch));
            } else {
                SideConnection side(m_db.params());
                side.db().exec(side.db().dialect().vacuumInto(scratch));
            }
        }
        safefile::checkpoint("backup-written");
        safefile::sync(scratch);
        safefile::checkpoint("backup-synced");
        // The day's earlier copy stays whole until the new one takes its name.
        safefile::replace(scratch, target);
        safefile::checkpoint("backup-in-place");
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
    const QString path = databasePath();
    const QString staged = stagedFilePath(path);
    const QString spare = spareFilePath(path);

    // The copy is taken beside the register first and checked there, so what is checked is
    // what goes in place, and nothing of the register is touched until it has passed.
    QFile::remove(staged); // left by a run that was stopped
    try {
        safefile::copyPrivate(copy, staged);
    } catch (const FileError& e) {
        QFile::remove(staged);
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    safefile::checkpoint("restore-staged");
    const RegisterFileCheck::Result check = RegisterFileCheck::inspect(staged);
    if (!check.sound()) {
        QFile::remove(staged);
        ShowInfo(RegisterFileCheck::describe(check) + u"\nВосстановление не выполнено."_s, Attention, true);
        return RestoreResult::Refused;
    }
    try {
        ConnectionParams p = m_db.params();
        p.path = staged;
        Database copyDb(p);
        copyDb.open();
        Schema::upgrade(copyDb); // a copy of an older version takes the same steps as a register
        copyDb.close();
        safefile::sync(staged);
    } catch (const Exception& e) {
        QFile::remove(staged);
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    safefile::checkpoint("restore-checked");

    if (beforeSwap)
        beforeSwap();
    m_db.close();
    safefile::checkpoint("restore-closed");
    try {
        // The register keeps a second name until the copy stands in its place.
        safefile::keepAsSpare(path, spare);
        safefile::checkpoint("restore-spare-kept");
        safefile::replace(staged, path);
        safefile::checkpoint("restore-replaced");
    } catch (const FileError& e) {
        QFile::remove(staged);
        QFile::remove(spare);
        m_db.open();
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    try {
        m_db.open();
        Schema::storedVersion(m_db);
    } catch (const Exception& e) {
        m_db.close();
        safefile::replace(spare, path);
        m_db.open();
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    QFile::remove(spare);
    safefile::syncFolder(QFileInfo(path).absolutePath());
    safefile::checkpoint("restore-spare-removed");
    ShowInfo(u"Операция восстановления из резервной копии базы данных завершена успешно"_s, Attention, false);
    return RestoreResult::Restored;
}

Maintenance::RestoreResult Maintenance::restoreOnServer(const QString& chosen,
                                                        const std::function<void()>& beforeSwap)
{
    // The archive is taken into a folder of the program's own first, so what pg_restore
    // loads is what was checked, whatever becomes of the chosen file meanwhile.
    const QTemporaryDir stage;
    const QString copy = stage.filePath(u"copy.kvb"_s);
    RegisterFileCheck::Result check;
    try {
        if (!stage.isValid())
            throw FileError(u"Не удалось создать временный каталог: "_s + stage.errorString());
        if (QFileInfo(chosen).isFile())
            safefile::copyPrivate(chosen, copy);
        check = ServerArchiveCheck::inspect(m_db.params(), copy);
    } catch (const Exception& e) {
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    if (!check.sound()) {
        ShowInfo(RegisterFileCheck::describe(check) + u"\nВосстановление не выполнено."_s, Attention, true);
        return RestoreResult::Refused;
    }
    if (beforeSwap)
        beforeSwap();
    m_db.close();
    // One transaction drops the register's tables and loads the copy's; when any step fails,
    // the server rolls all of it back and the register keeps its data. --no-owner: whoever
    // restores owns what is restored, whoever made the copy.
    PostgresClient::Run run;
    QString failure;
    try {
        run = PostgresClient::run(u"pg_restore"_s,
                                  {u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s,
                                   u"--exit-on-error"_s, u"--no-owner"_s, u"--no-privileges"_s, u"--dbname"_s,
                                   m_db.params().database, copy},
                                  m_db.params());
        if (run.exitCode != 0)
            failure = PostgresClient::failure(u"pg_restore"_s, run);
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
        const QString previous = previousFilePath(path);
        before = QFileInfo(path).size();
        // A spare file left from an earlier run makes VACUUM INTO fail, and is left alone;
        // the error is logged.
        const bool spareIsNew = !QFileInfo::exists(spare);
        if (spareIsNew)
            safefile::createPrivate(spare);
        try {
            SideConnection side(m_db.params());
            side.db().exec(side.db().dialect().vacuumInto(spare));
        } catch (...) {
            if (spareIsNew)
                QFile::remove(spare);
            throw;
        }
        safefile::checkpoint("compact-written");
        safefile::restrictToOwner(spare);
        safefile::sync(spare);
        safefile::checkpoint("compact-synced");
        // The register keeps a second name until the compact copy stands in its place.
        safefile::keepAsSpare(path, previous);
        safefile::checkpoint("compact-previous-kept");
        safefile::replace(spare, path);
        safefile::checkpoint("compact-replaced");
        QFile::remove(previous);
        safefile::syncFolder(QFileInfo(path).absolutePath());
        safefile::checkpoint("compact-previous-removed");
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
