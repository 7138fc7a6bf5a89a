/*
 * Sets up a register in the constructor and takes it down in the destructor. A server database is
 * created and dropped over short-lived connections to the admin database, because PostgreSQL will
 * not drop the database a session is connected to. m_pgDatabase stays empty for SQLite, which is
 * how the destructor knows there is nothing to drop on a server.
 */
#include "tests/support/TestDatabase.h"

#include "data/Schema.h"

#include <QProcessEnvironment>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace korvel::test {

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
        // Takes everything after the first equals sign, so password=a=b yields a=b. Keys not
        // listed below are skipped.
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

TestDatabase::TestDatabase(const QString& engine)
{
    if (engine == u"postgresql") {
        ConnectionParams admin = serverParams();
        // Id128 is 32 hex digits without braces or dashes; 16 of them after the prefix make a
        // 28-character lower-case name that needs no quoting in SQL.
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
    Schema::create(*m_db);
}

std::unique_ptr<Database> TestDatabase::secondDesk() const
{
    auto desk = std::make_unique<Database>(m_db->params());
    desk->open();
    return desk;
}

TestDatabase::~TestDatabase()
{
    // The test's own connection closes before the drop; FORCE ends sessions still open, such as
    // one from secondDesk().
    m_db.reset();
    if (!m_pgDatabase.isEmpty()) {
        Database server(serverParams());
        server.open();
        server.exec(u"DROP DATABASE IF EXISTS "_s + m_pgDatabase + u" WITH (FORCE)"_s);
    }
}

} // namespace korvel::test
