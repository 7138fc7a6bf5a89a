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

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QString Attention = u"Внимание"_s;

QString serverRefusal()
{
    return u"База данных находится на сервере PostgreSQL.\nРезервные копии такой базы данных эта версия "
           u"программы не создает и не восстанавливает."_s;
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
    if (!fileBased()) {
        ShowInfo(serverRefusal(), Attention, true);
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
        if (m_db.isOpen()) {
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
    if (!fileBased()) {
        ShowInfo(serverRefusal(), Attention, true);
        return RestoreResult::Refused;
    }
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
    if (!fileBased()) {
        ShowInfo(serverRefusal(), Attention, true);
        return RestoreResult::Refused;
    }
    if (!isRegisterDatabase(copy)) {
        ShowInfo(u"Выбранный файл не является резервной копией базы данных программы.\n"
                 u"Восстановление не выполнено."_s,
                 Attention, true);
        return RestoreResult::Refused;
    }
    const QString path = databasePath();
    const QString spare = spareFilePath(path);
    const QString kept = u"Прежняя база данных оставлена на месте."_s;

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
        SideConnection side(m_db.params());
        const QString size = u"SELECT pg_database_size(current_database())"_s;
        before = side.db().scalar(size).toLongLong();
        side.db().exec(u"VACUUM"_s);
        after = side.db().scalar(size).toLongLong();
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
