#include "app/DatabaseLocation.h"

#include "app/ProgramFolder.h"
#include "core/Exception.h"
#include "data/Schema.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

QString DatabaseLocation::locate(Settings& settings, const QString& defaultPath)
{
    QString configured = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                             QString::fromUtf16(keys::BasePath.key), defaultPath);
    if (QFileInfo(configured).isFile())
        return configured;
    if (!QFileInfo(defaultPath).isFile())
        return {};
    settings.set(keys::BasePath, defaultPath);
    return defaultPath;
}

bool DatabaseLocation::usesServer(const Settings& settings)
{
    // Case and outer spaces do not matter: " Postgres " selects the server, while an empty or
    // unknown name means SQLite.
    const QString engine = settings.get(keys::Engine).trimmed().toLower();
    return engine == u"postgresql" || engine == u"postgres";
}

QString DatabaseLocation::serverPassword(const Settings& settings)
{
    // A variable that is set wins over the setting even when its value is empty.
    if (qEnvironmentVariableIsSet("KORVEL_DB_PASSWORD"))
        return qEnvironmentVariable("KORVEL_DB_PASSWORD");
    // The key's default is the old file password, which means nothing to a server.
    return settings.readString(QString::fromUtf16(keys::DatabasePassword.section),
                               QString::fromUtf16(keys::DatabasePassword.key), QString());
}

ConnectionParams DatabaseLocation::connectionParams(const Settings& settings, const QString& path)
{
    ConnectionParams p;
    if (!usesServer(settings)) {
        p.engine = u"sqlite"_s;
        p.path = path;
        p.pageCacheMiB = settings.get(keys::PageCache);
        return p;
    }
    p.engine = u"postgresql"_s;
    p.host = settings.get(keys::ServerHost);
    p.port = settings.get(keys::ServerPort);
    p.database = settings.get(keys::ServerDatabase);
    p.user = settings.get(keys::ServerUser);
    p.password = serverPassword(settings);
    return p;
}

QString DatabaseLocation::createConfigured(const Settings& settings, const QString& defaultPath)
{
    if (usesServer(settings)) {
        const ConnectionParams params = connectionParams(settings, QString());
        const QString deskRole = settings.get(keys::ServerDeskRole).trimmed();
        createOnServer(params, deskRole);
        QString made = u"Таблицы реестра созданы в базе данных %1 на сервере %2"_s.arg(
            params.database, params.host.isEmpty() ? u"localhost"_s : params.host);
        if (!deskRole.isEmpty())
            made += u"; роль %1 может читать и записывать их строки"_s.arg(deskRole);
        return made + u'.';
    }
    const QString configured = settings.readString(QString::fromUtf16(keys::BasePath.section),
                                                   QString::fromUtf16(keys::BasePath.key), QString());
    const QString path = configured.isEmpty() ? defaultPath : configured;
    return createFile(path);
}

QString DatabaseLocation::createFile(const QString& path)
{
    ProgramFolder::createDatabase(path);
    return u"Создана новая база данных: %1"_s.arg(
        QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void DatabaseLocation::createOnServer(const ConnectionParams& params, const QString& deskRole)
{
    Database db(params);
    db.open();
    if (!db.handle().tables(QSql::TableType(QSql::Tables | QSql::Views)).isEmpty())
        throw DatabaseError(u"База данных %1 на сервере %2 не пуста; новая база данных не создана"_s.arg(
            params.database, params.host.isEmpty() ? u"localhost"_s : params.host));
    Schema::create(db);
    if (!deskRole.isEmpty())
        Schema::grantRowAccess(db, deskRole);
}

} // namespace korvel
