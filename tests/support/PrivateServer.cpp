/*
 * Sets up a real PostgreSQL cluster in a temporary folder and controls it through the server's own
 * programs. Construction runs initdb and then starts the server; each command goes through run(),
 * which leaves its outcome in m_failure. Callers check failure() first, then connect with params()
 * or createRegister().
 */
#include "tests/support/PrivateServer.h"

#include "data/Schema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

const QString Bin = u"/usr/lib/postgresql/15/bin/"_s;

bool asRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

} // namespace

bool PrivateServer::available()
{
#ifdef Q_OS_WIN
    return false; // the server's programs are Linux ones
#endif
    return QFileInfo(Bin + u"initdb"_s).isExecutable() && QFileInfo(Bin + u"pg_ctl"_s).isExecutable();
}

// The port falls between 20000 and 39999: process 45678 gets 25678. With TCP switched off in
// pgCtl(), it serves to name the socket file.
PrivateServer::PrivateServer() : m_port(20000 + int(QCoreApplication::applicationPid() % 20000))
{
    if (!m_dir.isValid()) {
        m_failure = u"no temporary folder"_s;
        return;
    }
    // The folder belongs to root at this point, and initdb, run as postgres, must be able to write
    // there.
    if (asRoot() && !run(u"chown"_s, {u"postgres"_s, m_dir.path()}))
        return;
    if (!run(Bin + u"initdb"_s,
             {u"-D"_s, m_dir.filePath(u"data"_s), u"-U"_s, u"postgres"_s, u"--auth=trust"_s, u"-E"_s,
              u"UTF8"_s, u"--locale=C.UTF-8"_s, u"--no-sync"_s}))
        return;
    start();
}

PrivateServer::~PrivateServer()
{
    // The body runs before m_dir is destroyed, so the server is down when its folder is deleted.
    // An immediate stop skips the clean shutdown, as the data goes too.
    if (m_running)
        pgCtl({u"-m"_s, u"immediate"_s, u"stop"_s});
}

// Waits up to 60 seconds. A program that cannot start, times out, crashes or returns non-zero
// counts as failed; a success clears any earlier failure text.
bool PrivateServer::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot() && program != u"chown")
        p.start(u"runuser"_s, QStringList{u"-u"_s, u"postgres"_s, u"--"_s, program} + arguments);
    else
        p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_failure = program + u": "_s + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    m_failure.clear();
    return true;
}

bool PrivateServer::pgCtl(const QStringList& arguments)
{
    const QString options =
        u"-c listen_addresses='' -c unix_socket_directories='%1' -c port=%2 -c fsync=off"_s.arg(m_dir.path())
            .arg(m_port);
    return run(Bin + u"pg_ctl"_s, QStringList{u"-D"_s, m_dir.filePath(u"data"_s), u"-l"_s,
                                              m_dir.filePath(u"log"_s), u"-w"_s, u"-o"_s, options} +
                                      arguments);
}

bool PrivateServer::start()
{
    m_running = pgCtl({u"start"_s});
    return m_running;
}

bool PrivateServer::stop()
{
    const bool stopped = pgCtl({u"-m"_s, u"fast"_s, u"stop"_s});
    // After a failed stop the flag stays true, so the destructor tries again.
    m_running = !stopped;
    return stopped;
}

bool PrivateServer::restart()
{
    m_running = pgCtl({u"-m"_s, u"fast"_s, u"restart"_s});
    return m_running;
}

ConnectionParams PrivateServer::params(const QString& database) const
{
    ConnectionParams p;
    p.engine = u"postgresql"_s;
    // libpq takes a host that begins with a slash as the folder of the socket.
    p.host = m_dir.path();
    p.port = m_port;
    p.user = u"postgres"_s;
    p.database = database;
    return p;
}

ConnectionParams PrivateServer::createRegister(const QString& name)
{
    {
        Database admin(params());
        admin.open();
        // The name goes in unquoted, and PostgreSQL folds such names to lower case, so it must be
        // a plain lowercase identifier for the connection below to find it.
        admin.exec(u"CREATE DATABASE "_s + name);
    }
    Database db(params(name));
    db.open();
    Schema::create(db);
    return params(name);
}

} // namespace korvel::test
