#pragma once

// A program folder of its own for one test: a temporary folder with (by default) an empty
// register database, and a separate folder standing in for the executable's.

#include "app/ProgramFolder.h"
#include "data/Database.h"
#include "settings/Settings.h"

#include <QDir>
#include <QTemporaryDir>

namespace korvel::test {

struct TempProgram
{
    explicit TempProgram(bool withDatabase = true)
        : folder(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("bin")))
    {
        QDir().mkpath(folder.path());
        QDir().mkpath(folder.executableDir());
        if (withDatabase)
            ProgramFolder::createDatabase(folder.defaultDatabasePath());
    }

    Settings settings() const { return Settings(folder.settingsPath()); }
    // Points the program at a register on a server.
    void useServer(const ConnectionParams& server) const
    {
        Settings s = settings();
        s.set(keys::Engine, QStringLiteral("postgresql"));
        s.set(keys::ServerHost, server.host);
        s.set(keys::ServerPort, server.port);
        s.set(keys::ServerDatabase, server.database);
        s.set(keys::ServerUser, server.user);
        s.set(keys::DatabasePassword, server.password);
    }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }

    QTemporaryDir dir;
    ProgramFolder folder;
};

} // namespace korvel::test
