#pragma once

// A print server of the test's own: cupsd with its own configuration, port, spool and logs
// in a temporary folder (no system daemon involved), and one raw queue whose backend keeps
// every job it is given in a file. The program reaches it through CUPS_SERVER, set before
// the first use of Qt's printing.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace korvel::test {

class PrivateCups
{
public:
    // Throws a text when cupsd cannot be started.
    explicit PrivateCups(const QString& queue);
    ~PrivateCups();

    QString queue() const { return m_queue; }
    QString server() const { return u"127.0.0.1:"_qs + QString::number(m_port); }
    // The files of the jobs the queue has printed so far, waiting up to ms for count of them.
    QStringList jobs(int count, int ms = 20000) const;
    QString log() const;

private:
    QTemporaryDir m_dir;
    QString m_queue;
    int m_port = 0;
    QProcess m_cupsd;
};

} // namespace korvel::test
