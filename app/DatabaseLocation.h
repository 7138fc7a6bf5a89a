#pragma once

// Finding the register at start and the connection parameters for it.

#include "data/Database.h"

#include <QString>

namespace korvel {

class Settings;

class DatabaseLocation
{
public:
    // The database file to open: Main/BasePath when a file is there; otherwise the default
    // path, which is then written back to Main/BasePath; empty when neither file exists.
    static QString locate(Settings& settings, const QString& defaultPath);

    // Main/Engine "postgresql" means a shared server; anything else a SQLite file.
    static bool usesServer(const Settings& settings);

    // The server's password: KORVEL_DB_PASSWORD when set, else Main/DatabasePassword as
    // written (without it, none: the server's own means such as ~/.pgpass then apply).
    static QString serverPassword(const Settings& settings);

    // Parameters for the configured engine; path is used for SQLite only.
    static ConnectionParams connectionParams(const Settings& settings, const QString& path);

    // Writes a new, empty register where the settings say: the schema into the configured
    // server's database, which must exist and hold no tables yet (Server/DeskRole then gets
    // the rights to read and write rows), or a new database file at
    // Main/BasePath, else at defaultPath. Refuses to touch a register that is there already.
    // Returns what was made, for the person who asked.
    static QString createConfigured(const Settings& settings, const QString& defaultPath);
    // deskRole, when not empty, is given the rights to read and write rows.
    // A new database file at path; returns what was made.
    static QString createFile(const QString& path);
    static void createOnServer(const ConnectionParams& params, const QString& deskRole = QString());
};

} // namespace korvel
