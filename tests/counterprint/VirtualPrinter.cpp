/*
 * Plays a printer on a background thread that reads a descriptor and stores what arrives in a
 * buffer shared with the test. A factory sets up the socket, FIFO or pseudo-terminal before it
 * starts the thread, so the test can send as soon as it returns; an unanswering listener and a
 * FIFO without a reader need no thread. The thread appends under the mutex and raises m_done when
 * its job ends, and received() polls both from the test's side. Its waits are short, so it soon
 * sees m_stop and can be joined.
 */
#include "tests/counterprint/VirtualPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// port goes in as the wanted number and comes out as the bound one. Given 0, the kernel picks a
// free port and getsockname() reads it back.
int loopbackListener(int& port)
{
    const int wanted = port;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(wanted));
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)
        throw std::runtime_error("no loopback listener");
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
    return fd;
}

// Reads from fd until its end, the stop flag, or limit bytes (-1: none).
void readFrom(int fd, VirtualPrinter& printer, const std::atomic<bool>& stop, qsizetype limit,
              const std::function<void(const char*, qsizetype)>& append)
{
    Q_UNUSED(printer);
    char buffer[65536];
    qsizetype total = 0;
    while (!stop) {
        // The 50 ms limit bounds how long a raised stop flag goes unseen; a bare read() would
        // block until the sender wrote or closed.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        // Asks for no more than the limit leaves: at a limit of 1000 with 600 read, the next read
        // takes at most 400 and the rest stays in the kernel's buffer.
        const qsizetype want =
            limit < 0 ? qsizetype(sizeof buffer) : std::min<qsizetype>(sizeof buffer, limit - total);
        const ssize_t n = ::read(fd, buffer, size_t(want));
        if (n <= 0)
            return;
        append(buffer, n);
        total += n;
        if (limit >= 0 && total >= limit)
            return;
    }
}

} // namespace

VirtualPrinter::~VirtualPrinter()
{
    // The thread uses m_listen or m_master until it is joined, so the descriptors may be closed
    // only after that.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : m_waiting)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Only a FIFO is a file to delete. A terminal has a path too, but its open m_master tells it
    // apart, and its device node belongs to the system.
    if (!m_path.isEmpty() && m_master < 0)
        QFile::remove(m_path);
}

void VirtualPrinter::append(const char* data, qsizetype size)
{
    const std::lock_guard lock(m_mutex);
    m_bytes.append(data, size);
}

// With n >= 0 the wait is for n bytes in all since the printer was made, not per job; with n
// negative it is for m_done, which is not reset, so a wait for a second job needs n. Past the
// deadline the caller gets a short result, not an error.
QByteArray VirtualPrinter::received(int n, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if ((n >= 0 && m_bytes.size() >= n) || (n < 0 && m_done) || deadline.hasExpired())
                return m_bytes;
        }
        // The sender may be waiting for this thread's events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

std::unique_ptr<VirtualPrinter> VirtualPrinter::network(Behaviour behaviour, int hangUpAfter, int port)
{
    std::unique_ptr<VirtualPrinter> p(new VirtualPrinter);
    p->m_port = port;
    p->m_listen = loopbackListener(p->m_port);
    VirtualPrinter* self = p.get();
    p->m_thread = std::thread([self, behaviour, hangUpAfter] {
        while (!self->m_stop) {
            pollfd l{self->m_listen, POLLIN, 0};
            if (::poll(&l, 1, 50) <= 0)
                continue;
            const int c = ::accept(self->m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            ++self->m_connections;
            if (behaviour == NeverReads) {
                // A tiny window: the sender's bytes pile up at once.
                const int small = 1024;
                ::setsockopt(c, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
                while (!self->m_stop)
                    QThread::msleep(20);
            } else {
                // With HangsUpAfter the read stops at hangUpAfter bytes. If the sender has sent
                // more, the close below leaves it unread, and TCP reports that to the sender as a
                // reset.
                readFrom(c, *self, self->m_stop, behaviour == HangsUpAfter ? hangUpAfter : -1,
                         [self, c](const char* d, qsizetype n) {
                             self->append(d, n);
                             if (!self->m_answers)
                                 return;
                             const QByteArray chunk(d, n);
                             // send() needs an address to read from, so the atomics are copied
                             // first. MSG_NOSIGNAL keeps a peer that has already closed from
                             // ending the test with SIGPIPE.
                             const char offline = self->m_offline;
                             const char paper = self->m_paper;
                             if (chunk.contains(QByteArray("\x10\x04\x02", 3)))
                                 ::send(c, &offline, 1, MSG_NOSIGNAL);
                             if (chunk.contains(QByteArray("\x10\x04\x04", 3)))
                                 ::send(c, &paper, 1, MSG_NOSIGNAL);
                         });
            }
            ::close(c);
            self->m_done = true;
        }
    });
    return p;
}

std::unique_ptr<VirtualPrinter> VirtualPrinter::unanswering()
{
    std::unique_ptr<VirtualPrinter> p(new VirtualPrinter);
    p->m_listen = loopbackListener(p->m_port);
    ::listen(p->m_listen, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(p->m_port));
    // At a backlog of 0 Linux still has room for one finished connection, so several attempts are
    // made to overfill the queue; the sockets stay open in m_waiting to hold their places.
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Not blocking: in progress is all it is to be.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
            throw std::runtime_error("cannot fill the listener's queue");
        p->m_waiting.push_back(fd);
    }
    QThread::msleep(200);
    return p;
}

int VirtualPrinter::refusingPort()
{
    int port = 0;
    const int fd = loopbackListener(port);
    // Closed at once: nothing listens there.
    ::close(fd);
    return port;
}

std::unique_ptr<VirtualPrinter> VirtualPrinter::fifo(const QString& path, Behaviour behaviour, bool reader)
{
    std::unique_ptr<VirtualPrinter> p(new VirtualPrinter);
    p->m_path = path;
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("no fifo");
    if (!reader)
        return p;
    // Opened here, so the sender finds a reader at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    VirtualPrinter* self = p.get();
    p->m_thread = std::thread([self, fd, behaviour] {
        if (behaviour == NeverReads) {
            while (!self->m_stop)
                QThread::msleep(20);
        } else {
            // A FIFO reports its end only once a writer has come and gone.
            bool written = false;
            char buffer[65536];
            while (!self->m_stop) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    written = true;
                    self->append(buffer, n);
                } else if (n == 0 && written) {
                    break;
                } else {
                    // Nothing to read yet, or a writer that closed without writing. The pause
                    // keeps the loop from spinning, as poll() returns at once on a hang-up.
                    QThread::msleep(10);
                }
            }
        }
        ::close(fd);
        self->m_done = true;
    });
    return p;
}

// The thread reads on between jobs, so m_done does not mark the end of one; a caller of received()
// should give n here, or it waits out its time.
std::unique_ptr<VirtualPrinter> VirtualPrinter::terminal()
{
    std::unique_ptr<VirtualPrinter> p(new VirtualPrinter);
    p->m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p->m_master < 0 || ::grantpt(p->m_master) != 0 || ::unlockpt(p->m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    p->m_path = QString::fromLocal8Bit(::ptsname(p->m_master));
    p->m_slave = ::open(::ptsname(p->m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    VirtualPrinter* self = p.get();
    p->m_thread = std::thread([self] {
        readFrom(self->m_master, *self, self->m_stop, -1,
                 [self](const char* d, qsizetype n) { self->append(d, n); });
        self->m_done = true;
    });
    return p;
}

} // namespace korvel::test
