#pragma once

// Where the program keeps its files: korvel2.ini, korvel2.dat, errors.log and Documents/.
// That is the executable's folder when it may be written to (a build tree, an unpacked
// copy), otherwise the user's folder ($XDG_DATA_HOME/korvel2, on Windows %APPDATA%\Korvel2);
// "--home DIR" names another. An installed program (bin/korvel2 with its templates and manual
// in share/korvel2; on Windows a folder with the installer's uninstall.exe) always keeps the
// data in the user's folder, even when run by someone who could write beside it. The manual
// is read where it was shipped, whichever folder holds the data.

#include <QString>
#include <QStringList>

namespace korvel {

class ProgramFolder
{
public:
    ProgramFolder(const QString& folder, const QString& executableDir);

    // The folder for this run: homeOverride when given, else the executable's folder when
    // writable, else the per-user data folder.
    static ProgramFolder resolve(const QString& homeOverride, const QString& executableDir);
    static bool isWritableFolder(const QString& path);
    // Whether executableDir is an installed copy rather than a build tree or an unpacked one.
    static bool isInstalled(const QString& executableDir);
    // The per-user folder an installed program keeps its data in.
    static QString userFolder();

    const QString& path() const { return m_folder; }
    const QString& executableDir() const { return m_executableDir; }

    // Where the templates and the manual were shipped: share/korvel2 beside bin/ for an
    // installed program, else the executable's own folder.
    static QString shippedDir(const QString& executableDir);

    QString settingsPath() const;
    QString defaultDatabasePath() const;
    QString errorLogPath() const;
    QString documentsDir() const;
    QString lockFilePath() const;
    QString helpFile() const;

    // A folder for the sample register beside the real one.
    ProgramFolder demo() const;

    // The shipped templates' SHA-256 as last put in Documents/, to tell a never edited copy
    // from one the desk changed.
    QString templateRecordPath() const;

    // Makes the folder usable: creates it, brings in the shipped templates (a missing or never
    // edited copy takes the shipped one; an edited one is kept and named once in notices) and,
    // when asked, writes an empty register if it holds no database. Returns true when it
    // created the database.
    bool seed(bool withDatabase = true, QStringList* notices = nullptr) const;

    // Writes a new, empty register database; refuses a file that exists and is not empty.
    static void createDatabase(const QString& path);

    static constexpr const char16_t* ProgramName = u"korvel2";
    // Written beside the program by the Windows installer.
    static constexpr const char16_t* UninstallerName = u"uninstall.exe";

private:
    QString file(const QString& suffix) const;

    QString m_folder;
    QString m_executableDir;
};

} // namespace korvel
