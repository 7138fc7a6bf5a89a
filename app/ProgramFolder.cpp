#include "app/ProgramFolder.h"

#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "settings/Settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFileInfo::exists(target) && !QFile::copy(path, target))
            throw FileError(u"Не удалось скопировать файл %1 в %2"_s.arg(path, target));
    }
}

} // namespace

ProgramFolder::ProgramFolder(const QString& folder, const QString& executableDir)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath())),
      m_executableDir(QDir::cleanPath(QDir(executableDir).absolutePath()))
{}

ProgramFolder ProgramFolder::resolve(const QString& homeOverride, const QString& executableDir)
{
    if (!homeOverride.isEmpty())
        return ProgramFolder(homeOverride, executableDir);
    const bool installed = shippedDir(executableDir) != QDir::cleanPath(QDir(executableDir).absolutePath());
    if (!installed && isWritableFolder(executableDir))
        return ProgramFolder(executableDir, executableDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return ProgramFolder(QDir(data).filePath(QString::fromUtf16(ProgramName)), executableDir);
}

QString ProgramFolder::shippedDir(const QString& executableDir)
{
    const QDir bin(executableDir);
    QString share = QDir::cleanPath(bin.absoluteFilePath(u"../share/"_s + QString::fromUtf16(ProgramName)));
    if (bin.dirName() == u"bin"_s && QFileInfo(share).isDir())
        return share;
    return QDir::cleanPath(bin.absolutePath());
}

bool ProgramFolder::isWritableFolder(const QString& path)
{
    // Permission bits alone mislead on read-only mounts; try to write.
    QTemporaryFile probe(QDir(path).filePath(u".korvel2-probe-XXXXXX"_s));
    return QFileInfo(path).isDir() && probe.open();
}

QString ProgramFolder::file(const QString& suffix) const
{
    return QDir(m_folder).filePath(QString::fromUtf16(ProgramName) + suffix);
}

QString ProgramFolder::settingsPath() const
{
    return file(u".ini"_s);
}

QString ProgramFolder::defaultDatabasePath() const
{
    return file(u".dat"_s);
}

QString ProgramFolder::errorLogPath() const
{
    return QDir(m_folder).filePath(u"errors.log"_s);
}

QString ProgramFolder::documentsDir() const
{
    return QDir(m_folder).filePath(u"Documents"_s);
}

QString ProgramFolder::lockFilePath() const
{
    return file(u".lock"_s);
}

QString ProgramFolder::helpFile() const
{
    return QDir(shippedDir(m_executableDir)).filePath(u"help/index.html"_s);
}

ProgramFolder ProgramFolder::demo() const
{
    return ProgramFolder(QDir(m_folder).filePath(u"demo"_s), m_executableDir);
}

bool ProgramFolder::seed(bool withDatabase) const
{
    if (!QDir().mkpath(m_folder))
        throw FileError(u"Не удалось создать папку программы %1"_s.arg(m_folder));
    const QString templates = QDir(shippedDir(m_executableDir)).filePath(u"Documents"_s);
    if (QDir(templates).exists() && QDir::cleanPath(templates) != QDir::cleanPath(documentsDir()))
        copyFolder(templates, documentsDir());
    if (!withDatabase || QFileInfo::exists(defaultDatabasePath()))
        return false;
    const bool newFolder = !QFileInfo::exists(settingsPath());
    createDatabase(defaultDatabasePath());
    // The settings file marks the folder as set up: a later start that finds the database
    // gone must not take the folder for a new one. It also shows staff where to look.
    if (newFolder)
        Settings(settingsPath()).set(keys::BasePath, defaultDatabasePath());
    return true;
}

void ProgramFolder::createDatabase(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0)
        throw FileError(u"Файл %1 уже существует; новая база данных не создана"_s.arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        throw FileError(u"Не удалось создать папку %1"_s.arg(info.absolutePath()));
    try {
        // The register is its owner's alone; SQLite's journals take the same permissions.
        if (!info.exists())
            safefile::createPrivate(path);
        auto db = Database::openSqlite(path);
        Schema::create(*db);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

} // namespace korvel
