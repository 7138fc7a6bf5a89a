#pragma once

// A fresh register database for one test: a real SQLite file in a temporary folder, or,
// for engine PostgreSQL, a new database on the server named by KORVEL_TEST_PG, dropped
// again at the end. Either way the schema is the program's own.

#include "data/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

class TestDatabase
{
public:
    // engine "sqlite" or "postgresql"
    explicit TestDatabase(const QString& engine = QStringLiteral("sqlite"));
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

private:
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    std::unique_ptr<Database> m_db;
};

} // namespace korvel::test
