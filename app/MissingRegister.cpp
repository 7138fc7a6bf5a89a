/*
 * Decides what a start does when neither the configured nor the default database path holds a
 * file. atStart builds the list of paths, offerSpare collects the candidates that spares finds
 * beside each, keeps the newest one that passes RegisterFileCheck and asks the user, and bringBack
 * puts the chosen file in place. atStart answers true only when no candidate exists and there is
 * no settings file, so it has to run before anything creates either file.
 */
#include "app/MissingRegister.h"

#include "app/Maintenance.h"
#include "app/ProgramFolder.h"
#include "core/SafeFile.h"
#include "data/Interaction.h"
#include "data/RegisterFileCheck.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Puts a copy of spare in place of the missing register, the same way a restore does.
void bringBack(const QString& spare, const QString& databasePath)
{
    const QString staged = Maintenance::stagedFilePath(databasePath);
    // The staged file is itself one of the candidates. When it is the chosen one it goes straight
    // to replace, because the remove below would delete the very file being restored.
    if (QFileInfo(spare).absoluteFilePath() != QFileInfo(staged).absoluteFilePath()) {
        QFile::remove(staged);
        safefile::copyPrivate(spare, staged);
    }
    safefile::replace(staged, databasePath);
}

} // namespace

QStringList MissingRegister::spares(const QString& databasePath)
{
    QStringList found;
    for (const QString& candidate :
         {Maintenance::previousFilePath(databasePath), Maintenance::spareFilePath(databasePath),
          Maintenance::stagedFilePath(databasePath)})
        if (QFileInfo(candidate).isFile())
            found << candidate;
    return found;
}

MissingRegister::Outcome MissingRegister::offerSpare(const QStringList& databasePaths)
{
    QStringList all;
    QString best;
    QString bestRegister;
    QDateTime bestTime;
    for (const QString& path : databasePaths) {
        for (const QString& spare : spares(path)) {
            // A candidate reached through two paths is listed and inspected once.
            if (all.contains(spare))
                continue;
            all << spare;
            if (!RegisterFileCheck::inspect(spare).sound())
                continue;
            const QDateTime modified = QFileInfo(spare).lastModified();
            // The strict comparison keeps the earlier find on a tie: with times 10:00, 12:00 and
            // 12:00 the second wins. The isEmpty test lets the first sound candidate in while
            // bestTime is still unset.
            if (best.isEmpty() || modified > bestTime) {
                best = spare;
                bestRegister = path;
                bestTime = modified;
            }
        }
    }
    // Unsound files are in this list too, so empty means that no candidate exists; damaged ones
    // lead to the message below.
    if (all.isEmpty())
        return Outcome::NoSpare;
    const QString missing = native(databasePaths.value(0));
    if (best.isEmpty()) {
        QStringList names;
        for (const QString& s : std::as_const(all))
            names << native(s);
        ShowInfo(
            u"Файл базы данных %1 не найден. Рядом с ним лежат файлы, которые могут быть его копиями:\n%2\n"
            u"Ни один из них не является целой базой данных программы. Новая пустая база данных не "
            u"создана, чтобы не закрыть собой эти файлы; перенесите их в другое место, если они не нужны."_s
                .arg(missing, names.join(u'\n')),
            u"Внимание"_s, true);
        return Outcome::NoSoundSpare;
    }
    const QString when = QLocale().toString(bestTime, QLocale::ShortFormat);
    if (!AskYesNo(
            u"Файл базы данных %1 не найден, но рядом с ним лежит его запасная копия %2 (изменена %3).\n"
            u"Восстановить базу данных из этой копии?"_s.arg(native(bestRegister), native(best), when),
            u"Внимание"_s))
        return Outcome::Declined;
    bringBack(best, bestRegister);
    return Outcome::BroughtBack;
}

bool MissingRegister::atStart(const Settings& settings, const ProgramFolder& folder)
{
    const QString fallback = folder.defaultDatabasePath();
    const QString configured = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                                   QString::fromUtf16(keys::BasePath.key), QString());
    if (QFileInfo(configured).isFile() || QFileInfo(fallback).isFile())
        return false;
    QStringList paths;
    // The configured path goes first because offerSpare names the first path as the missing file
    // when no spare is sound.
    if (!configured.isEmpty())
        paths << QFileInfo(configured).absoluteFilePath();
    if (!paths.contains(QFileInfo(fallback).absoluteFilePath()))
        paths << QFileInfo(fallback).absoluteFilePath();
    // BroughtBack gives false as well: a register stands in place again, so no empty one is
    // wanted.
    if (offerSpare(paths) != Outcome::NoSpare)
        return false;
    return !QFileInfo::exists(folder.settingsPath());
}

} // namespace korvel
