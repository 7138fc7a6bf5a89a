#pragma once

// A PostgreSQL cluster of one test's own, in a temporary folder, reached through a socket
// there: the test may stop and restart it without disturbing anyone else's server. Made
// with the server's own initdb and pg_ctl; as root they run as the postgres user, since
// the server refuses to run as root.

#include "data/Database.h"

#include <QTemporaryDir>

namespace korvel::test {

class PrivateServer
{
public:
    // Whether the server's programs are installed here.
    static bool available();

    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Empty when the cluster runs; otherwise what went wrong.
    const QString& failure() const { return m_failure; }

    bool start();
    // A fast shutdown: the server ends every session, as on a restart by the administrator.
    bool stop();
    bool restart();

    // Connection parameters for a database of the cluster.
    ConnectionParams params(const QString& database = QStringLiteral("postgres")) const;
    // A new database holding the program's empty register.
    ConnectionParams createRegister(const QString& name);

private:
    bool pgCtl(const QStringList& arguments);
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
    QString m_failure;
};

} // namespace korvel::test
