/*
 * Builds the database a test runs on and takes it down again. Each constructor goes through
 * makeEmpty or loadFixture, which leave an open connection in m_db; for the server engine
 * makeEmpty also notes the name of the new database in m_pgDatabase, and dropServerDatabase goes
 * by that name. The schema constructor then either creates the current schema or upgrades a
 * fixture and empties it, depending on KORVEL_TEST_UPGRADED_FROM.
 */
#include "tests/support/TestDatabase.h"

#include "core/Exception.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// What a new register holds rows of; everything else an upgraded fixture brings is emptied.
const QStringList RowsOfANewRegister = {u"Captions"_s, u"ToolBar"_s, u"SchemaInfo"_s};

QString fixtureDir()
{
    // KORVEL_SOURCE_DIR wins over the path compiled in; unset and set but empty both fall back to
    // the compiled one.
    const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR");
    return QDir(source.isEmpty() ? QStringLiteral(KORVEL_TEST_SOURCE_DIR) : source)
        .filePath(u"tests/data/fixtures"_s);
}

} // namespace

QStringList TestDatabase::engines()
{
    QStringList list{u"sqlite"_s};
    if (!qEnvironmentVariable("KORVEL_TEST_PG").isEmpty())
        list << u"postgresql"_s;
    return list;
}

ConnectionParams TestDatabase::serverParams()
{
    // KORVEL_TEST_PG: "host=/tmp/sock port=5432 user=postgres password=..." (dbname ignored)
    ConnectionParams p;
    p.engine = u"postgresql"_s;
    p.database = u"postgres"_s;
    const QStringList parts = qEnvironmentVariable("KORVEL_TEST_PG").split(u' ', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString key = part.section(u'=', 0, 0);
        // Everything after the first equals sign belongs to the value: "password=a=b" gives "a=b".
        // A value cannot hold a blank, because the split above cuts there.
        const QString value = part.section(u'=', 1);
        if (key == u"host")
            p.host = value;
        else if (key == u"port")
            p.port = value.toInt();
        else if (key == u"user")
            p.user = value;
        else if (key == u"password")
            p.password = value;
    }
    return p;
}

QList<int> TestDatabase::fixtureVersions()
{
    return {1, 2, 3};
}

QString TestDatabase::fixturePath(int version, const QString& engine)
{
    return QDir(fixtureDir())
        .filePath(u"register-v%1.%2"_s.arg(version).arg(engine == u"postgresql" ? u"pgdump"_s : u"dat"_s));
}

int TestDatabase::upgradedFrom()
{
    // Unset, or text that is not a number, gives 0, which the schema constructor takes as "create
    // a fresh schema".
    return qEnvironmentVariableIntValue("KORVEL_TEST_UPGRADED_FROM");
}

TestDatabase::TestDatabase(const QString& engine)
{
    const int from = upgradedFrom();
    try {
        if (from == 0) {
            makeEmpty(engine);
            Schema::create(*m_db);
            return;
        }
        loadFixture(engine, from);
        Schema::upgrade(*m_db);
        if (Schema::storedVersion(*m_db) != Schema::Version)
            throw DatabaseError(u"Фикстура версии %1 не обновилась"_s.arg(from));
        m_db->transaction([&] {
            for (const TableDef& t : Schema::tables())
                if (!RowsOfANewRegister.contains(t.name))
                    m_db->exec(u"DELETE FROM "_s + t.name);
        });
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the server
        // database has to be dropped here or it would outlive the test.
        dropServerDatabase();
        throw;
    }
}

TestDatabase::TestDatabase(const QString& engine, NoSchema)
{
    makeEmpty(engine);
}

TestDatabase::TestDatabase(const QString& engine, int fixtureVersion)
{
    try {
        loadFixture(engine, fixtureVersion);
    } catch (...) {
        // A missing fixture throws before any database is created, and the drop then returns
        // early; a failed pg_restore leaves one to remove.
        dropServerDatabase();
        throw;
    }
}

void TestDatabase::makeEmpty(const QString& engine)
{
    if (engine == u"postgresql") {
        ConnectionParams admin = serverParams();
        // 12 characters of prefix and 16 hex digits make 28, well inside PostgreSQL's limit of 63
        // bytes, and need no quoting. The name is stored before CREATE DATABASE runs, and the
        // drop's IF EXISTS copes with a creation that failed.
        m_pgDatabase = u"korvel_test_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
        {
            Database server(admin);
            server.open();
            server.exec(u"CREATE DATABASE "_s + m_pgDatabase);
        }
        ConnectionParams p = admin;
        p.database = m_pgDatabase;
        m_db = std::make_unique<Database>(p);
        m_db->open();
    } else {
        m_db = Database::openSqlite(m_dir.filePath(u"korvel2.dat"_s));
    }
}

void TestDatabase::loadFixture(const QString& engine, int version)
{
    const QString fixture = fixturePath(version, engine);
    if (!QFile::exists(fixture))
        throw FileError(u"Нет фикстуры "_s + fixture);
    if (engine != u"postgresql") {
        const QString path = m_dir.filePath(u"korvel2.dat"_s);
        if (!QFile::copy(fixture, path))
            throw FileError(u"Не удалось скопировать "_s + fixture);
        // QFile::copy carries the permissions over, so a read-only fixture would give a register
        // no test could write to.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_db = Database::openSqlite(path);
        return;
    }
    makeEmpty(engine);
    // As the program restores a server backup, into a database of the test's own.
    const ConnectionParams& p = m_db->params();
    // Owners and grants are left out because the roles named in the archive need not exist on this
    // server.
    QStringList args = {u"--no-owner"_s,           u"--no-privileges"_s, u"--exit-on-error"_s,
                        u"--single-transaction"_s, u"--dbname"_s,        p.database};
    if (!p.host.isEmpty())
        args << u"--host"_s << p.host;
    args << u"--port"_s << QString::number(p.port);
    if (!p.user.isEmpty())
        args << u"--username"_s << p.user;
    args << fixture;
    QProcess restore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // pg_restore has no option that takes a password, but libpq reads it from PGPASSWORD.
    if (!p.password.isEmpty())
        env.insert(u"PGPASSWORD"_s, p.password);
    restore.setProcessEnvironment(env);
    restore.start(u"pg_restore"_s, args);
    // The wait, two minutes at most, also fails when the program could not be started; standard
    // error is then empty and errorString gives the reason.
    if (!restore.waitForFinished(120000) || restore.exitStatus() != QProcess::NormalExit ||
        restore.exitCode() != 0)
        throw DatabaseError(u"pg_restore не загрузил %1: %2"_s.arg(
            fixture, QString::fromUtf8(restore.readAllStandardError()) + restore.errorString()));
}

std::unique_ptr<Database> TestDatabase::secondDesk() const
{
    auto desk = std::make_unique<Database>(m_db->params());
    desk->open();
    return desk;
}

TestDatabase::~TestDatabase()
{
    dropServerDatabase();
}

void TestDatabase::dropServerDatabase()
{
    m_db.reset();
    if (m_pgDatabase.isEmpty())
        return;
    Database server(serverParams());
    server.open();
    // FORCE ends sessions still connected, such as a second desk's, which would otherwise make the
    // drop fail.
    server.exec(u"DROP DATABASE IF EXISTS "_s + m_pgDatabase + u" WITH (FORCE)"_s);
    m_pgDatabase.clear();
}

} // namespace korvel::test
