/*
 * Collects the files that hold the settings, the error log and register data, and closes them to
 * other users. restrict walks the list that of returns, then handles the output folder and the
 * documents directly in it, and gathers the paths for which restrictToOwner returns true. Each
 * path has its own try block, so a FileError is logged and the remaining paths are still handled.
 */
#include "app/PrivateFiles.h"

#include "app/ErrorLog.h"
#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/Exception.h"
#include "core/SafeFile.h"
#include "documents/OoxmlSpreadsheet.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

QStringList PrivateFiles::of(const ProgramFolder& folder, const Settings& settings)
{
    QStringList databases{folder.defaultDatabasePath()};
    const QString configured = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                                   QString::fromUtf16(keys::BasePath.key), QString());
    // The default path is absolute already, so the configured one is made absolute before the two
    // are compared; without the test, a setting that names the default would list each of its
    // files twice.
    if (!configured.isEmpty() && QFileInfo(configured).absoluteFilePath() != databases.constFirst())
        databases << QFileInfo(configured).absoluteFilePath();
    QStringList candidates{folder.settingsPath(), folder.errorLogPath()};
    // SQLite's rollback journal and write-ahead log hold pages of the register, so they are listed
    // with it. Two databases give 2 + 2 * 6 = 14 candidates, before those that do not exist are
    // dropped.
    for (const QString& db : std::as_const(databases))
        candidates << db << db + u"-journal"_s << db + u"-wal"_s << Maintenance::spareFilePath(db)
                   << Maintenance::previousFilePath(db) << Maintenance::stagedFilePath(db);
    QStringList existing;
    for (const QString& path : std::as_const(candidates))
        if (QFileInfo(path).isFile())
            existing << path;
    return existing;
}

QStringList PrivateFiles::restrict(const ProgramFolder& folder, const Settings& settings, const ErrorLog& log)
{
    QStringList tightened;
    for (const QString& path : of(folder, settings)) {
        try {
            if (!safefile::restrictToOwner(path))
                continue;
            tightened << path;
            log.append({u"Notice"_s}, u"Доступ к файлу %1 закрыт для всех, кроме его владельца."_s.arg(
                                          QDir::toNativeSeparators(path)));
        } catch (const FileError& e) {
            // A file of another owner cannot be changed; the start goes on all the same.
            log.append(e.classChain(), e.message());
        }
    }
    const QString output = OoxmlSpreadsheet::defaultOutputFolder(folder.path());
    if (!QFileInfo(output).isDir())
        return tightened;
    QStringList documents{output};
    // Links are left out so that a file elsewhere is not changed through one. Subfolders are not
    // entered.
    for (const QFileInfo& f : QDir(output).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        documents << f.absoluteFilePath();
    bool any = false;
    for (const QString& path : std::as_const(documents)) {
        try {
            if (safefile::restrictToOwner(path)) {
                tightened << path;
                any = true;
            }
        } catch (const FileError& e) {
            log.append(e.classChain(), e.message());
        }
    }
    if (any)
        log.append({u"Notice"_s}, u"Доступ к папке документов %1 и к файлам в ней закрыт для всех, кроме её "
                                  u"владельца."_s.arg(QDir::toNativeSeparators(output)));
    return tightened;
}

} // namespace korvel
