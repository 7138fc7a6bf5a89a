/*
 * Finds a PostgreSQL client program, runs it with connection options built from ConnectionParams
 * and waits for it to end. Standard output goes either to onLine while the child works or into
 * Run::output after it ends; standard error goes into Run::errors in both cases. A program that
 * cannot be found or started raises FileError, while a failing exit code is just returned, so the
 * caller has to check exitCode and can turn it into text with failure.
 */
#include "app/PostgresClient.h"

#include "core/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Found on PATH or, where Debian keeps them without the wrapper, under
// /usr/lib/postgresql/<version>/bin, newest first.
QString clientProgram(const QString& name)
{
    QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QList<QVersionNumber> versions;
    const QDir lib(u"/usr/lib/postgresql"_s);
    for (const QString& v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        versions << QVersionNumber::fromString(v);
    // Compared as version numbers, so the order is 16, 14, 9.6; as text 9.6 would come first.
    std::sort(versions.rbegin(), versions.rend());
    for (const QVersionNumber& v : versions) {
        QString candidate = lib.filePath(v.toString() + u"/bin/"_s + name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

} // namespace

PostgresClient::Run PostgresClient::run(const QString& name, const QStringList& arguments,
                                        const ConnectionParams& params,
                                        const std::function<void(const QByteArray& line)>& onLine)
{
    const QString program = clientProgram(name);
    if (program.isEmpty())
        throw FileError(u"Не найдена программа %1 (пакет postgresql-client)"_s.arg(name));
    QStringList connection;
    if (!params.host.isEmpty())
        connection << u"--host"_s << params.host;
    connection << u"--port"_s << QString::number(params.port);
    if (!params.user.isEmpty())
        connection << u"--username"_s << params.user;
    connection << u"--no-password"_s; // never wait for a password typed on a console
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this, a PGPASSWORD inherited from the program's own environment would reach the
    // child when params.password is empty.
    env.remove(u"PGPASSWORD"_s);
    if (!params.password.isEmpty())
        env.insert(u"PGPASSWORD"_s, params.password);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, connection + arguments);
    if (!process.waitForStarted())
        throw FileError(u"Не удалось запустить программу %1: %2"_s.arg(program, process.errorString()));
    // A child that reads its standard input gets end of file instead of waiting.
    process.closeWriteChannel();
    Run run;
    if (onLine) {
        process.setReadChannel(QProcess::StandardOutput);
        auto takeLines = [&] {
            while (process.canReadLine()) {
                QByteArray line = process.readLine();
                // canReadLine promises a closing line feed, so exactly that byte is dropped; a
                // blank line arrives as an empty array.
                line.chop(1);
                onLine(line);
            }
        };
        while (process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(1000);
            takeLines();
        }
        // Output can still be buffered once the child has ended. After the whole lines are taken,
        // what remains is a last line without a line feed.
        takeLines();
        const QByteArray last = process.readAllStandardOutput();
        if (!last.isEmpty())
            onLine(last);
    }
    process.waitForFinished(-1);
    // A crashed child has no meaningful exit code and is reported as -1, the same value Run starts
    // with.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (!onLine)
        run.output = process.readAllStandardOutput();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

QString PostgresClient::failure(const QString& name, const Run& run)
{
    return u"%1 завершилась с кодом %2"_s.arg(name).arg(run.exitCode) +
           (run.errors.isEmpty() ? QString() : u":\n"_s + run.errors);
}

} // namespace korvel
