#include "app/Maintenance.h"

#include "app/Application.h"
#include "app/ErrorLog.h"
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
#include "settings/editors/ConfigValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Attention = u"Внимание"_s;
const QString KeptInPlace = u"Прежняя база данных оставлена на месте."_s;
const QString CompactionCaption = u"Сжатие базы данных"_s;
const QString CopyDamaged =
    u"Выбранная копия базы данных повреждена: часть её файла испорчена (недописана или повреждена на "
    u"диске), и прочитать из неё базу целиком нельзя. Выберите копию за другой день. Подробности "
    u"записаны в журнал ошибок errors.log."_s;
const QString CopyUnreadable =
    u"Выбранную копию не удалось прочитать как базу данных программы: её файл поврежден или неполон. "
    u"Выберите копию за другой день. Подробности записаны в журнал ошибок errors.log."_s;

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

const QString Busy =
    u"Файл базы данных сейчас занят другой программой (другим рабочим местом), которая читает "
    u"или записывает его."_s;

// Runs a statement on a SQLite connection. False when other programs kept the file busy
// past the connection's wait; any other failure throws.
bool runUnlessBusy(Database& db, const QString& sql)
{
    sqlite3* handle = db.sqliteHandle();
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(handle, text.constData(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return false;
    if (rc != SQLITE_OK)
        throw DatabaseError(u"Ошибка выполнения запроса: "_s + QString::fromUtf8(sqlite3_errmsg(handle)) +
                            u"\n"_s + sql);
    return true;
}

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
    const int schedule = m_settings.get(keys::AutomateType);
    if (schedule == ConfigValues::AtExit)
        return false;
    const QDate next = m_settings.readDate(QString::fromUtf16(keys::NextDate.section),
                                           QString::fromUtf16(keys::NextDate.key), today);
    // A desk that was not started on the planned day backs up at its next start; waiting for
    // that exact day again would end the backups for good.
    if (next > today)
        return false;
    makeBackup(!m_settings.get(keys::InSilent), today);
    // Each schedule moves on by its own period; AutomateDate only where none was chosen.
    QDate following = ConfigValues::plannedBackup(schedule, today);
    if (!following.isValid()) {
        switch (m_settings.get(keys::AutomateDate)) {
        case 1:
            following = today.addDays(1);
            break;
        case 2:
            following = today.addMonths(1);
            break;
        case 3:
            following = today.addYears(1);
            break;
        default:
            break;
        }
    }
    if (following.isValid())
        m_settings.set(keys::NextDate, following);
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
    // The copies are in the backup folder; the working directory means nothing to the desk.
    const QString copy =
        interaction().openFileName(nullptr, u"Восстановление базы данных из резервной копии"_s,
                                   u"Резервные копии базы данных программы|*.kvb"_s, u"kvb"_s,
                                   m_settings.get(keys::BackupDir).trimmed());
    if (copy.isEmpty())
        return RestoreResult::Cancelled;
    return restoreFrom(copy, beforeSwap);
}

void Maintenance::logEngineText(const QStringList& classChain, const QString& text) const
{
    if (text.isEmpty())
        return;
    if (Application* app = Application::instance())
        app->errorLog().append(classChain, text);
    else if (!m_errorLogPath.isEmpty())
        ErrorLog(m_errorLogPath).append(classChain, text);
}

QString Maintenance::refusalText(const RegisterFileCheck::Result& check) const
{
    if (check.verdict != RegisterFileCheck::Verdict::Damaged)
        return RegisterFileCheck::describe(check);
    // The engine's words ("database disk image is malformed") are for errors.log.
    logEngineText({u"RegisterFileCheck"_s}, check.detail);
    return CopyDamaged;
}

QString Maintenance::engineFailure(const Exception& e) const
{
    if (!dynamic_cast<const DatabaseError*>(&e))
        return e.message();
    logEngineText(e.classChain(), e.message());
    return CopyUnreadable;
}

void Maintenance::showRestoreFailure(const QString& detail)
{
    ShowInfo(u"Операция восстановления завершилась неудачей\n"_s + detail, Attention, true);
}

QString Maintenance::sourceRefusal(const QString& copy) const
{
    constexpr qint64 MiB = 1 << 20;
    const QString name = QDir::toNativeSeparators(copy);
    const safefile::Examined source = safefile::examine(copy);
    switch (source.kind) {
    case safefile::Examined::Kind::Missing:
        return u"Выбранный файл %1 не найден."_s.arg(name);
    case safefile::Examined::Kind::Other:
        return u"Выбранный файл %1 не является обычным файлом (это устройство, канал, сокет или папка), "
               u"резервной копией базы данных он быть не может."_s.arg(name);
    case safefile::Examined::Kind::Regular:
        break;
    }
    if (fileBased()) {
        const qint64 free = safefile::freeBytes(QFileInfo(databasePath()).absolutePath());
        if (free >= 0 && source.size > free - FreeReserve)
            return u"На диске базы данных недостаточно места для выбранной копии: её размер %1 МБ, свободно "
                   u"%2 МБ, а после восстановления должно оставаться не меньше %3 МБ."_s
                       .arg(source.size / MiB)
                       .arg(free / MiB)
                       .arg(FreeReserve / MiB);
    }
    if (source.size > LargestCopy)
        return u"Выбранный файл %1 больше, чем может быть резервная копия базы данных (%2 МБ при пределе "
               u"%3 МБ)."_s.arg(name)
                   .arg(source.size / MiB)
                   .arg(LargestCopy / MiB);
    return {};
}

Maintenance::RestoreResult Maintenance::restoreFrom(const QString& copy,
                                                    const std::function<void()>& beforeSwap)
{
    // Looked at before anything reads it: a device or a pipe would be read for ever or waited on.
    const QString refusal = sourceRefusal(copy);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal + u"\nВосстановление не выполнено."_s, Attention, true);
        return RestoreResult::Refused;
    }
    if (!fileBased())
        return restoreOnServer(copy, beforeSwap);
    const QString path = databasePath();
    const QString staged = stagedFilePath(path);
    const QString spare = spareFilePath(path);

    // The copy is taken beside the register first and checked there, so what is checked is
    // what goes in place, and nothing of the register is touched until it has passed.
    QFile::remove(staged); // left by a run that was stopped
    try {
        safefile::copyPrivate(copy, staged, LargestCopy);
    } catch (const FileError& e) {
        QFile::remove(staged);
        showRestoreFailure(KeptInPlace + u'\n' + e.message());
        return RestoreResult::Failed;
    }
    safefile::checkpoint("restore-staged");
    const RegisterFileCheck::Result check = RegisterFileCheck::inspect(staged);
    if (!check.sound()) {
        QFile::remove(staged);
        ShowInfo(refusalText(check) + u"\nВосстановление не выполнено."_s, Attention, true);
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
        showRestoreFailure(KeptInPlace + u'\n' + engineFailure(e));
        return RestoreResult::Failed;
    }
    safefile::checkpoint("restore-checked");

    if (beforeSwap)
        beforeSwap();
    m_db.close();
    safefile::checkpoint("restore-closed");
    QString failure;
    try {
        // The file is replaced under its exclusive lock: another program on it has finished
        // writing or waits, and once it holds the lock SQLite finds the file gone from under
        // the name and writes nothing into it.
        auto holder = std::make_unique<SideConnection>(m_db.params());
        if (!runUnlessBusy(holder->db(), u"BEGIN EXCLUSIVE"_s)) {
            failure = Busy + u" Повторите восстановление позже."_s;
        } else {
            // The register keeps a second name until the copy stands in its place.
            safefile::keepAsSpare(path, spare);
            safefile::checkpoint("restore-spare-kept");
            // Windows replaces no file that a program holds open: the lock is let go first,
            // and a program still on the file then makes the replace fail, touching nothing.
            if (!safefile::ReplacesOpenFiles)
                holder.reset();
            safefile::replace(staged, path);
            safefile::checkpoint("restore-replaced");
        }
    } catch (const Exception& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        QFile::remove(staged);
        QFile::remove(spare);
        m_db.open();
        showRestoreFailure(KeptInPlace + u'\n' + failure);
        return RestoreResult::Failed;
    }
    try {
        m_db.open();
        Schema::storedVersion(m_db);
    } catch (const Exception& e) {
        m_db.close();
        safefile::replace(spare, path);
        m_db.open();
        showRestoreFailure(KeptInPlace + u'\n' + engineFailure(e));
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
        showRestoreFailure(KeptInPlace + u'\n' + engineFailure(e));
        return RestoreResult::Failed;
    }
    if (!check.sound()) {
        ShowInfo(refusalText(check) + u"\nВосстановление не выполнено."_s, Attention, true);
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
    Schema::dropLaterTables(m_db);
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

bool Maintenance::compactDatabaseFile(bool report)
{
    qint64 before = 0;
    qint64 after = 0;
    if (fileBased()) {
        const QString path = databasePath();
        before = QFileInfo(path).size();
        SideConnection side(m_db.params());
        safefile::checkpoint("compact-opened");
        // VACUUM rewrites the file in place, under SQLite's exclusive lock and through its
        // journal: other programs on the file wait for it and then read the compact file, and
        // a stop at any instant is rolled back whole at the next opening. A copy put in its
        // place by a rename would leave them writing into a file no longer under the name.
        if (!runUnlessBusy(side.db(), side.db().dialect().vacuum())) {
            if (report)
                ShowInfo(u"Сжатие базы данных не выполнено: "_s + Busy.at(0).toLower() + Busy.mid(1) +
                             u"\nПовторите сжатие позже."_s,
                         CompactionCaption, true);
            return false;
        }
        safefile::checkpoint("compact-vacuumed");
        after = QFileInfo(path).size();
    } else {
        // The server's own upkeep; the file steps (the spare file, the swap) do not apply.
        SideConnection side(m_db.params());
        // The server skips, with a mere warning, the tables a login does not own.
        if (const QString owner = Schema::ownerIfNotUs(side.db()); !owner.isEmpty()) {
            if (report)
                ShowInfo(u"Сжатие базы данных не выполнено: сжать базу данных на сервере может только "
                         u"владелец ее таблиц (роль %1). Запустите сжатие в программе, запущенной под "
                         u"этой ролью."_s.arg(owner),
                         CompactionCaption, true);
            return false;
        }
        const Dialect& d = side.db().dialect();
        before = side.db().scalar(d.databaseSize()).toLongLong();
        side.db().exec(d.vacuum());
        after = side.db().scalar(d.databaseSize()).toLongLong();
    }
    if (report)
        ShowInfo(compactionReport(before, after), CompactionCaption, false);
    return true;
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
