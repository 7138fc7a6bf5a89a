/*
 * Works out which folder holds the program's data, names the files in it and fills it for use.
 * resolve picks the folder; seed creates it, brings the document templates up to date through
 * syncTemplates and writes an empty register through createDatabase. shippedDir depends on the
 * executable's folder alone, so templates and manual come from the same place whichever data
 * folder is chosen. The template record, one hash per relative name, carries from run to run which
 * shipped version was last dealt with.
 */
#include "app/ProgramFolder.h"

#include "core/Exception.h"
#include "core/SafeFile.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "settings/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The templates of earlier versions as they were shipped, by SHA-256: a desk's copy equal to
// one of them was never edited, so a newer shipped template may take its place.
const QSet<QByteArray>& earlierShipped()
{
    // Lower-case hex, like the result of fileHash, since the two are compared byte for byte.
    static const QSet<QByteArray> hashes = {
        "b6aebe6a1e447f4878ce06c2614da685d5c91cc7dccb3fabfcf5ee77205ce163",
        "6ac7eb0c3d20c1c8d74c22e693f2afd49169b283efc7dd4efdeac3b33ce16407",
        "73d05ad17e2eb155b50199969e6d3b13ba4b1ee606af53d69794fd6766aa5d0e",
        "47763685e72219e0bbab51eb3434d9a6c6c3e5a9a0766ec22ea56efe063dd404",
        "922ee9bf34e197983431207be7ac2d0b5846eb6826c8f035d6879227beb529da",
        "31df81306381c1bcde78ec6d0ecda1eed11459f8ec8ac98ddbda17a4ee65008d",
        "250a171df22c0e9af212523a5e0a2c65976da05308501add4e6adab75be154a2",
        "18ba2d965ac2f049be2c39146c2e221909149dc612ffe59b0e4213ed6c979a29",
        "14f5d90c1c49ae56b607a37253b19b10b6682feb4291dd34414575e1b0be4349",
        "6742f07ae2e40dd295f34494a2723f13a4b0a40f4128dc87d00375a0acf417a4",
        "8355939d5c9278ff5d58edbc17d40c8f45c029c7331df72fab9e3f62b8c9da79",
        "1ff4d9296fbb52aebfe5d5a23753b952e5cbf10ae13a5b203984642086b9863e",
        "48cf079d91be4f5838965f21fd2bdcc952fc6bd77d5252d4e0fe58d92ff0d531",
        "0510ff3c2b79cb650ba0194fc967a404094fa5858da670889b9ec6d5d057065b",
    };
    return hashes;
}

// Returns 64 lower-case hex digits. A file that cannot be opened throws, so it is not mistaken for
// an edited template.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(u"Не удалось прочитать файл %1: %2"_s.arg(path, f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// "<hash>  <relative path>" per line, as sha256sum writes it.
QHash<QString, QByteArray> readRecord(const QString& path)
{
    // A record that cannot be opened counts as empty; syncTemplates then has just the two files
    // and earlierShipped to go by.
    QHash<QString, QByteArray> record;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return record;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        const int gap = line.indexOf("  ");
        // A SHA-256 in hex is 64 characters, so the two spaces must start at index 64 and the name
        // at 66. Other lines are skipped.
        if (gap == 64)
            record.insert(QString::fromUtf8(line.mid(gap + 2)), line.left(gap));
    }
    return record;
}

void writeRecord(const QString& path, const QHash<QString, QByteArray>& record)
{
    QStringList names = record.keys();
    // QHash has no fixed order; sorting gives the same file for the same record.
    names.sort();
    // QSaveFile writes to a temporary file that commit moves into place, so a failed write leaves
    // the previous record intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(u"Не удалось записать файл %1: %2"_s.arg(path, f.errorString()));
    for (const QString& name : names)
        f.write(record.value(name) + "  " + name.toUtf8() + '\n');
    if (!f.commit())
        throw FileError(u"Не удалось записать файл %1: %2"_s.arg(path, f.errorString()));
}

// Brings the desk's templates up to the shipped ones: a missing or never edited copy takes
// the shipped template; an edited one is kept, and the desk is told once per shipped version.
void syncTemplates(const QString& from, const QString& to, const QString& recordPath, QStringList* notices)
{
    QHash<QString, QByteArray> record = readRecord(recordPath);
    const QHash<QString, QByteArray> before = record;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = source.relativeFilePath(path);
        const QString target = QDir(to).filePath(name);
        const QByteArray shipped = fileHash(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A template deleted from the desk's folder comes back here, just like one that is new in
        // this version.
        if (!QFileInfo::exists(target)) {
            if (!QFile::copy(path, target))
                throw FileError(u"Не удалось скопировать файл %1 в %2"_s.arg(path, target));
            record.insert(name, shipped);
            continue;
        }
        const QByteArray desk = fileHash(target);
        const QByteArray known = record.value(name);
        // Either the copy is already current, or this shipped version was dealt with on an earlier
        // run. The second case keeps an edited copy from being reported at each start.
        if (desk == shipped || known == shipped) {
            record.insert(name, shipped);
            continue;
        }
        // With A recorded and B shipped, a desk copy A was not edited and is replaced, while a
        // desk copy C is kept and reported. The record becomes B in both cases, so the next run
        // stops at the test above. earlierShipped serves copies the record does not vouch for,
        // such as those in a folder without a record file.
        if (desk == known || earlierShipped().contains(desk)) {
            // The new template is first copied beside the target, so a failed copy leaves the
            // desk's file as it was. QFile::copy does not overwrite, hence the remove of any
            // leftover.
            const QString staged = target + u".new"_s;
            QFile::remove(staged);
            if (!QFile::copy(path, staged))
                throw FileError(u"Не удалось скопировать файл %1 в %2"_s.arg(path, staged));
            safefile::replace(staged, target);
        } else if (notices) {
            *notices << u"Шаблон документа %1 изменен на этом рабочем месте и оставлен как есть. В новой "
                        u"версии программы этот шаблон обновлен; новый шаблон лежит в %2. Чтобы "
                        u"работать с ним, перенесите в него свои изменения или замените им свой шаблон."_s
                            .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(path));
        }
        record.insert(name, shipped);
    }
    if (record != before)
        writeRecord(recordPath, record);
}

} // namespace

// Both paths are made absolute and clean here, so a relative argument is tied to the current
// directory at construction and later comparisons can work on text.
ProgramFolder::ProgramFolder(const QString& folder, const QString& executableDir)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath())),
      m_executableDir(QDir::cleanPath(QDir(executableDir).absolutePath()))
{}

ProgramFolder ProgramFolder::resolve(const QString& homeOverride, const QString& executableDir)
{
    if (!homeOverride.isEmpty())
        return ProgramFolder(homeOverride, executableDir);
    // isInstalled is asked first, so an installed program's folder is not even probed for writing.
    if (!isInstalled(executableDir) && isWritableFolder(executableDir))
        return ProgramFolder(executableDir, executableDir);
    return ProgramFolder(userFolder(), executableDir);
}

bool ProgramFolder::isInstalled(const QString& executableDir)
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(QDir(executableDir).filePath(QString::fromUtf16(UninstallerName)));
#else
    // shippedDir gives back the executable's own folder unless it finds the bin and share pair, so
    // a different result means installed: /usr/bin with /usr/share/korvel2 present is,
    // /home/u/build is not.
    return shippedDir(executableDir) != QDir::cleanPath(QDir(executableDir).absolutePath());
#endif
}

QString ProgramFolder::userFolder()
{
#ifdef Q_OS_WIN
    QString roaming = qEnvironmentVariable("APPDATA");
    if (roaming.isEmpty())
        roaming = QDir::home().filePath(u"AppData/Roaming"_s);
    return QDir(QDir::fromNativeSeparators(roaming)).filePath(u"Korvel2"_s);
#else
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QString::fromUtf16(ProgramName));
#endif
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
    // The folder test runs first, so no file is opened under a missing path. The probe file is
    // deleted when it goes out of scope.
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

// Keeps the executable's folder, so the sample shares the shipped templates and manual but has its
// own settings, database, log and lock file. Nothing is created until seed runs on the result.
ProgramFolder ProgramFolder::demo() const
{
    return ProgramFolder(QDir(m_folder).filePath(u"demo"_s), m_executableDir);
}

QString ProgramFolder::templateRecordPath() const
{
    return file(u"-templates.sha256"_s);
}

bool ProgramFolder::seed(bool withDatabase, QStringList* notices) const
{
    if (!QDir().mkpath(m_folder))
        throw FileError(u"Не удалось создать папку программы %1"_s.arg(m_folder));
    const QString templates = QDir(shippedDir(m_executableDir)).filePath(u"Documents"_s);
    // When the data folder is the executable's own, both paths can name the same Documents folder,
    // and there is nothing to bring in.
    if (QDir(templates).exists() && QDir::cleanPath(templates) != QDir::cleanPath(documentsDir()))
        syncTemplates(templates, documentsDir(), templateRecordPath(), notices);
    if (!withDatabase || QFileInfo::exists(defaultDatabasePath()))
        return false;
    // Asked before anything below writes the settings file. An existing one is left alone, so a
    // database path the desk has chosen stays.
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
        // A half-made file left behind could be refused by the size test above on the next try,
        // and seed would take it for an existing database. db is local to the try block, so it is
        // destroyed before the file is removed.
        QFile::remove(path);
        throw;
    }
}

} // namespace korvel
