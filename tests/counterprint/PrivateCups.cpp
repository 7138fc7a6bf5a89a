/*
 * Builds a CUPS server inside a temporary folder and runs it as a child process, so that a test
 * can print to a real queue. The constructor lays out folders, backend and configuration first,
 * then starts cupsd and polls lpstat, returning only once the queue is reported idle. The backend
 * drops each job into the jobs folder, where jobs() polls for it, while log() supplies the
 * daemon's own words for error texts. The destructor stops the daemon before the members, and with
 * them the folder, are destroyed.
 */
#include "tests/counterprint/PrivateCups.h"

#include "tests/counterprint/VirtualPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// A short write counts as a failure too. Empty permissions leave the file with the default ones.
void write(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        throw u"cannot write "_s + path;
    f.close();
    if (permissions)
        f.setPermissions(permissions);
}

} // namespace

PrivateCups::PrivateCups(const QString& queue) : m_queue(queue)
{
    const QString cupsd = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/sbin"_s});
    const QString exec = u"/usr/lib/cups/daemon/cups-exec"_s;
    if (cupsd.isEmpty() || !QFile::exists(exec))
        throw u"cupsd is not installed (cups-daemon)"_s;
    const QDir d(m_dir.path());
    QFile::setPermissions(d.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* sub :
         {"conf", "spool", "tmp", "cache", "state", "log", "bin/backend", "bin/filter", "bin/daemon", "jobs"})
        d.mkpath(QString::fromLatin1(sub));
    // ServerBin below points into the private folder, so cupsd looks for its cups-exec helper
    // there and not in the system's folder.
    QFile::link(exec, d.filePath(u"bin/daemon/cups-exec"_s));
    // Owner-only: cupsd runs such a backend as its own user, root or not.
    write(d.filePath(u"bin/backend/capture"_s),
          "#!/bin/sh\n"
          "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
          "dest=\"${DEVICE_URI#capture:}\"\n"
          "if [ -n \"$6\" ]; then cat \"$6\" > \"$dest.$1.tmp\"; else cat > \"$dest.$1.tmp\"; fi\n"
          "mv \"$dest.$1.tmp\" \"$dest.$1\"\n",
          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Listen below and server() both use this number, so it is fixed before the configuration is
    // written.
    m_port = VirtualPrinter::refusingPort();
    write(d.filePath(u"conf/cupsd.conf"_s),
          u"Listen 127.0.0.1:%1\nLogLevel debug\nDefaultEncryption Never\n"
          u"WebInterface No\nBrowsing No\nDefaultAuthType None\n"
          u"<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          u"<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
          u"</Policy>\n"_s.arg(m_port)
              .toUtf8());
    const QString root = d.path();
    // Everything cupsd writes goes under root; only DataDir stays with the installed CUPS.
    write(d.filePath(u"conf/cups-files.conf"_s),
          u"ServerRoot %1/conf\nServerBin %1/bin\nDataDir /usr/share/cups\nRequestRoot %1/spool\n"
          u"TempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
          u"AccessLog %1/log/access_log\nPageLog %1/log/page_log\nSandboxing Relaxed\n"_s.arg(root)
              .toUtf8());
    // The backend strips "capture:" from the URI and appends the job id, so job 1 ends up as
    // jobs/job.1.
    write(d.filePath(u"conf/printers.conf"_s),
          u"<Printer %1>\nInfo %1\nDeviceURI capture:%2/jobs/job\nState Idle\nAccepting Yes\nShared No\n"
          u"</Printer>\n"_s.arg(queue, root)
              .toUtf8());

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so m_cupsd tracks the daemon itself and state() and
    // terminate() apply to it.
    m_cupsd.start(cupsd, {u"-f"_s, u"-c"_s, d.filePath(u"conf/cupsd.conf"_s), u"-s"_s,
                          d.filePath(u"conf/cups-files.conf"_s)});
    if (!m_cupsd.waitForStarted(5000))
        throw u"cupsd did not start"_s;
    // Ready once lpstat finds the queue there.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        QProcess lpstat;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Sends the question to this daemon instead of the system's. The C locale matters because
        // the answer is searched for the English word "idle".
        env.insert(u"CUPS_SERVER"_s, server());
        env.insert(u"LC_ALL"_s, u"C"_s);
        lpstat.setProcessEnvironment(env);
        lpstat.start(u"lpstat"_s, {u"-p"_s, queue});
        if (lpstat.waitForFinished(3000) && lpstat.exitCode() == 0 &&
            lpstat.readAllStandardOutput().contains("idle"))
            return;
        // Looked at after each failed query, so a daemon that died over its configuration is
        // reported at once, not after the full 15 seconds.
        if (m_cupsd.state() != QProcess::Running)
            throw u"cupsd stopped: "_s + QString::fromLocal8Bit(m_cupsd.readAll()) + log();
        QThread::msleep(100);
    }
    throw u"cupsd did not offer the queue in time: "_s + log();
}

PrivateCups::~PrivateCups()
{
    if (m_cupsd.state() == QProcess::Running) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        // Also collects the process after kill(), which does not wait for the end by itself.
        m_cupsd.waitForFinished(2000);
    }
}

// Returns whatever is there when time runs out, possibly fewer files than count, so callers check
// the size. The folder is looked at once even with ms at 0.
QStringList PrivateCups::jobs(int count, int ms) const
{
    const QDir dir(QDir(m_dir.path()).filePath(u"jobs"_s));
    const QDeadlineTimer deadline(ms);
    QStringList files;
    do {
        files.clear();
        // The backend writes to a .tmp name and renames it when complete; skipping those names
        // keeps half-written jobs out. Names sort as text, which follows job order while the ids
        // have equally many digits.
        for (const QString& name : dir.entryList({u"job.*"_s}, QDir::Files, QDir::Name))
            if (!name.endsWith(u".tmp"_s))
                files << dir.filePath(name);
        if (files.size() >= count)
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return files;
}

QString PrivateCups::log() const
{
    QFile f(QDir(m_dir.path()).filePath(u"log/error_log"_s));
    // Only the last 4000 bytes, to keep failure messages readable; empty when the log cannot be
    // opened.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
}

} // namespace korvel::test
