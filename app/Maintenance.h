#pragma once

// Upkeep of the register database: backup copies named by the day, restore from a copy,
// compaction, and the purge of the recycle bin.
//
// Other programs may have the register file open. Copies of it are made by SQLite itself
// (VACUUM INTO), so a copy taken while another desk writes is still consistent; a byte copy
// of an open file is not. Compaction rewrites the file in place (VACUUM) under SQLite's
// exclusive lock and journal, so the others keep their file and lose nothing; it is refused
// while they hold the file busy. A file that replaces another (the day's backup, a restored
// register) is written beside it, synced and renamed into place in one step, so whenever
// the program is stopped a complete file stands under the name; a restore renames under the
// old file's exclusive lock, so no other program is between noticing the file and writing
// into it (ChangeWatch tells them of the new one). A restore reads only a regular file of a
// bounded size, takes only a copy that RegisterFileCheck finds sound, and checks the copy it
// took, not the file it was given.
// A register on a PostgreSQL server is copied by pg_dump into an archive of the same name
// and restored by pg_restore in one transaction, from a copy of the archive that
// ServerArchiveCheck finds sound; compaction runs VACUUM on the server. The
// file steps (the spare file, the swap) do not apply there; the messages are the same.

#include "data/RegisterFileCheck.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class Database;
class Exception;
class Settings;

class Maintenance
{
public:
    Maintenance(Database& db, Settings& settings);

    // Where the engine's own texts go when no Application logs them (the desk is told in Russian).
    void setErrorLogPath(const QString& path) { m_errorLogPath = path; }

    // The largest copy a restore takes, 16 GiB: many times any workshop's register, yet a disk
    // image or a film given by mistake is refused at once instead of copied for minutes.
    static constexpr qint64 LargestCopy = qint64(16) << 30;
    // What a restore leaves free on the register's disk after taking its copy, 64 MiB, so the
    // register (and the other programs on it) can still write its journal.
    static constexpr qint64 FreeReserve = qint64(64) << 20;

    // "<BackupDir>/2007_3_5.kvb" for the 5th of March 2007.
    static QString backupFilePath(const QString& backupDir, const QDate& day);
    // The database path with its extension replaced by ".bak".
    static QString spareFilePath(const QString& databasePath);
    // Where a restore takes the chosen copy before it replaces the database.
    static QString stagedFilePath(const QString& databasePath);
    // The second name earlier versions gave the database while compacting it into the spare.
    static QString previousFilePath(const QString& databasePath);
    // Whether the file is a sound register database this program can open.
    static bool isRegisterDatabase(const QString& path);

    // Copies the database into today's backup file. Returns false when refused or failed;
    // both are reported, a success only when confirm is set.
    bool makeBackup(bool confirm, const QDate& today = QDate::currentDate());
    // At start: a backup when automatic backups are on by day, week or month and BackUp/NextDate
    // is today or past; NextDate then moves on by the schedule's period. Confirmed only when
    // BackUp/InSilent is off. Returns whether a backup was attempted.
    bool scheduledBackupAtStart(const QDate& today = QDate::currentDate());
    // At exit: a backup when automatic backups run "на выходе из программы".
    bool backupAtExit(const QDate& today = QDate::currentDate());

    enum class RestoreResult
    {
        Cancelled,
        Refused,
        Failed,
        Restored,
    };
    // "Восстановить из копии...": asks for a copy and puts it in place of the database. The
    // connection is closed for the swap and open again afterwards, whatever the outcome; a
    // failed swap puts the previous database back. beforeSwap runs just before the
    // connection closes, once the copy has been chosen and checked.
    RestoreResult restoreBackup(const std::function<void()>& beforeSwap = {});
    RestoreResult restoreFrom(const QString& copy, const std::function<void()>& beforeSwap = {});

    // Compacts the database in place. The caller closes its connection first; it stays
    // closed. Reports the sizes when asked. Returns false, having changed nothing, while
    // another program holds the file busy (told when reporting).
    bool compactDatabaseFile(bool report);
    // The text of the compaction report for two sizes in bytes.
    static QString compactionReport(qint64 before, qint64 after);

    // Removes the oldest order of the recycle bin with its repairs, issues and parts, in one
    // transaction. Returns false when the bin is empty.
    bool purgeOldestBinEntry();
    // Empties the whole bin, oldest entry first.
    void emptyBin();

private:
    bool fileBased() const;
    QString databasePath() const;
    // Why the file given to a restore is not even read; empty when it may be.
    QString sourceRefusal(const QString& copy) const;
    RestoreResult restoreOnServer(const QString& copy, const std::function<void()>& beforeSwap);
    void showRestoreFailure(const QString& detail);
    void logEngineText(const QStringList& classChain, const QString& text) const;
    // The desk's words for a refused copy; a damaged one's engine text goes to errors.log.
    QString refusalText(const RegisterFileCheck::Result& check) const;
    // The desk's words for a failure; an engine error's own text goes to errors.log.
    QString engineFailure(const Exception& e) const;

    Database& m_db;
    Settings& m_settings;
    QString m_errorLogPath;
};

} // namespace korvel
