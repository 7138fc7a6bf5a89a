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

    // The server's password: KORVEL_DB_PASSWORD when set, else the setting.
    static QString serverPassword(const Settings& settings);

    // Parameters for the configured engine; path is used for SQLite only.
    static ConnectionParams connectionParams(const Settings& settings, const QString& path);
};

} // namespace korvel
