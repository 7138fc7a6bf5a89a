#pragma once

// A fresh register database for one test: a real SQLite file in a temporary folder, or,
// for engine PostgreSQL, a new database on the server named by KORVEL_TEST_PG, dropped
// again at the end. Either way the schema is the program's own.
//
// With KORVEL_TEST_UPGRADED_FROM=N in the environment, the fresh register is instead the one
// the program of schema version N wrote (tests/data/fixtures), brought up to date by
// Schema::upgrade and then emptied of every row a new register does not hold: the tests run
// on the tables, indexes and view the upgrade steps made.

#include "data/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

class TestDatabase
{
public:
    // engine "sqlite" or "postgresql"
    explicit TestDatabase(const QString& engine = QStringLiteral("sqlite"));
    // A database with nothing in it yet, for a test that writes a schema of its own.
    struct NoSchema
    {
    };
    TestDatabase(const QString& engine, NoSchema);
    // The register the program of that schema version wrote, as it wrote it: the fixture
    // file copied, or on the server its archive restored with pg_restore. Not upgraded.
    TestDatabase(const QString& engine, int fixtureVersion);
    ~TestDatabase();

    Database& db() { return *m_db; }
    Database* operator->() { return m_db.get(); }
    const QTemporaryDir& dir() const { return m_dir; }
    QString path() const { return m_db->params().path; }
    // Another desk on the same register: a connection of its own to the same file or
    // server database.
    std::unique_ptr<Database> secondDesk() const;

    // Engines to run data tests on: SQLite always, PostgreSQL when KORVEL_TEST_PG is set.
    static QStringList engines();
    // The server named by KORVEL_TEST_PG, as connection parameters for its admin database.
    static ConnectionParams serverParams();
    // The schema versions older programs wrote fixtures of, oldest first.
    static QList<int> fixtureVersions();
    // The fixture of a version: the SQLite file, or the server archive (pg_dump, custom format).
    static QString fixturePath(int version, const QString& engine);
    // KORVEL_TEST_UPGRADED_FROM, or 0.
    static int upgradedFrom();

private:
    // An empty database: no file yet, or a new one on the server.
    void makeEmpty(const QString& engine);
    void loadFixture(const QString& engine, int version);
    void dropServerDatabase();

    QTemporaryDir m_dir;
    QString m_pgDatabase;
    std::unique_ptr<Database> m_db;
};

} // namespace korvel::test
