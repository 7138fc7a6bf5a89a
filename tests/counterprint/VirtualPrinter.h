#pragma once

// Printers of the tests' own that record what they receive: a listener on a loopback TCP
// port, a FIFO and a pseudo-terminal standing for a device file. Each may misbehave as a
// real printer does: refuse, take nothing, or hang up in the middle of a job.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace korvel::test {

class VirtualPrinter
{
public:
    enum Behaviour
    {
        Records,      // takes everything until the sender closes, then closes
        NeverReads,   // accepts (or opens) and never reads
        HangsUpAfter, // reads some bytes, then closes with the rest unread
    };

    ~VirtualPrinter();

    // A loopback listener; port() is where it listens.
    static std::unique_ptr<VirtualPrinter> network(Behaviour behaviour, int hangUpAfter = 0, int port = 0);
    // A port on loopback where nothing listens: the connection is refused.
    static int refusingPort();
    // A listener that never accepts, its queue full: a new connection is never answered, as
    // with a printer switched off behind a switch.
    static std::unique_ptr<VirtualPrinter> unanswering();
    // A FIFO at path, read by the printer (none reading: with reader false).
    static std::unique_ptr<VirtualPrinter> fifo(const QString& path, Behaviour behaviour, bool reader = true);
    // A pseudo-terminal; path() is its device file.
    static std::unique_ptr<VirtualPrinter> terminal();

    // A network printer that answers the ESC/POS status queries (DLE EOT 2 and 4) with these
    // bytes; by default it does not answer.
    void setStatusAnswers(char offline, char paper)
    {
        m_offline = offline;
        m_paper = paper;
        m_answers = true;
    }

    int port() const { return m_port; }
    QString path() const { return m_path; }
    // Waits up to ms, the event loop running, for the printer to have read n bytes (or for
    // its job to end); the bytes so far.
    QByteArray received(int n = -1, int ms = 10000);
    int connections() const { return m_connections; }

private:
    VirtualPrinter() = default;
    void append(const char* data, qsizetype size);

    int m_listen = -1;
    int m_port = 0;
    QString m_path;
    int m_master = -1;
    std::vector<int> m_waiting; // the connections that fill an unanswering listener's queue
    int m_slave = -1;           // kept open, so the terminal's reader sees no hang-up between jobs
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_answers{false};
    std::atomic<char> m_offline{0};
    std::atomic<char> m_paper{0};
    std::mutex m_mutex;
    QByteArray m_bytes;
};

} // namespace korvel::test
