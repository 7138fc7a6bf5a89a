/*
 * Pushes a job into a device file or a TCP connection and turns each failure into a text for the
 * user. On Unix the descriptors do not block: waitFor polls under a deadline, writeAll alternates
 * waiting and writing, and Descriptor closes on each return. A network job goes in a fixed order:
 * look up, connect, ask for the status if wanted, send, close the sending half, wait for the
 * printer's end. One deadline, set at the start, is shared by these steps. Other systems write
 * devices through QFile and answer network jobs with a message.
 */
#include "counterprint/PrinterTransport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

#ifdef Q_OS_UNIX
QString seconds(int ms)
{
    // Rounds up, so 400 ms reads as 1 and not 0.
    return QString::number((ms + 999) / 1000);
}

// Closes the descriptor however the send ends.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits until fd is ready for events or the deadline passes; false on the deadline.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline, short* got = nullptr)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Worked out anew on each pass, so an interrupting signal does not lengthen the wait. A
        // deadline already past still polls once with 0, and a descriptor that is ready then
        // counts as ready.
        const int left = int(std::max<qint64>(0, deadline.remainingTime()));
        const int n = ::poll(&p, 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (got)
            *got = p.revents;
        // True also when poll reports only POLLERR or POLLHUP, so callers learn of a broken
        // connection from their next call on fd.
        return n > 0;
    }
}

// Writes everything before the deadline; the bytes written, and the error (0 for none, -1
// for the deadline).
qsizetype writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline, int& error, bool socket)
{
    qsizetype done = 0;
    error = 0;
    // One call may take only part of the bytes, so done moves on by what was accepted and the rest
    // waits for room again.
    while (done < bytes.size()) {
        short got = 0;
        if (!waitFor(fd, POLLOUT, deadline, &got)) {
            error = -1;
            return done;
        }
        const size_t chunk = size_t(bytes.size() - done);
        // MSG_NOSIGNAL makes a connection closed by the printer come back as EPIPE; a plain send
        // would raise SIGPIPE, which by default ends the program.
        const ssize_t n = socket ? ::send(fd, bytes.constData() + done, chunk, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.constData() + done, chunk);
        if (n < 0) {
            // Not failures: the loop goes back to waiting under the same deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            error = errno;
            return done;
        }
        done += n;
    }
    return done;
}
#endif

} // namespace

bool PrinterTransport::hasSockets()
{
#ifdef Q_OS_UNIX
    return true;
#else
    return false;
#endif
}

QString PrinterTransport::sendToDevice(const QString& path, const QByteArray& bytes, int timeoutMs)
{
    if (path.isEmpty())
        return u"Не задано устройство принтера."_s;
    const QDeadlineTimer deadline(timeoutMs);
#ifdef Q_OS_UNIX
    Descriptor d;
    // Not blocking: a printer that is off or a port nobody reads must not hold the desk.
    d.fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (d.fd < 0) {
        // Copied at once, before other calls can overwrite errno.
        const int e = errno;
        if (e == ENOENT || e == ENODEV || e == ENXIO)
            return u"Принтер на %1 не найден: он не подключен или выключен. Проверьте кабель и питание "
                   u"принтера и напечатайте снова."_s.arg(path);
        if (e == EACCES || e == EPERM)
            return u"Нет прав на запись в устройство принтера %1. Пользователь должен входить в группу "
                   u"lp (или ту, которой принадлежит устройство)."_s.arg(path);
        return u"Устройство принтера %1 не открывается: %2."_s.arg(path, systemText(e));
    }
    // A serial port or a terminal line passes the bytes as they are: no newline turned into
    // two bytes, no flow characters eaten.
    if (::isatty(d.fd)) {
        termios mode{};
        // A line whose settings cannot be read is left as it is, and the job is still sent.
        if (::tcgetattr(d.fd, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(d.fd, TCSANOW, &mode);
        }
    }
    int error = 0;
    const qsizetype done = writeAll(d.fd, bytes, deadline, error, false);
    // done counts the bytes write accepted, which says nothing of how many are on paper.
    if (error == -1)
        return u"Принтер на %1 не принимает данные (передано %2 из %3 байт за %4 с). Возможно, "
               u"закончилась бумага, открыта крышка или принтер выключен."_s.arg(path)
                   .arg(done)
                   .arg(bytes.size())
                   .arg(seconds(timeoutMs));
    if (error != 0)
        return u"Печать на %1 прервана (передано %2 из %3 байт): %4."_s.arg(path)
            .arg(done)
            .arg(bytes.size())
            .arg(systemText(error));
    return {};
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return u"Устройство принтера %1 не открывается: %2."_s.arg(path, file.errorString());
    // The file is unbuffered, so a failure shows in this count and not at a later flush.
    if (file.write(bytes) != bytes.size())
        return u"Печать на %1 прервана: %2."_s.arg(path, file.errorString());
    Q_UNUSED(deadline);
    return {};
#endif
}

QString PrinterTransport::sendToSocket(const QString& host, int port, const QByteArray& bytes, int timeoutMs,
                                       const PrinterStatusCheck& check)
{
    const QString where = u"%1:%2"_s.arg(host).arg(port);
    if (host.isEmpty() || port <= 0 || port > 65535)
        return u"Не задан сетевой адрес принтера."_s;
#ifdef Q_OS_UNIX
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    // Takes IPv4 and IPv6 addresses alike; the loop below tries them in the order they were
    // returned.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0 ||
        !found)
        return u"Адрес принтера %1 не найден в сети."_s.arg(host);
    // Frees the list on every return below, so the loop may walk the bare pointer found.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);

    Descriptor d;
    int refused = 0;
    // An address that refuses gives way to the next one, but one that stays silent uses up the
    // shared deadline and ends the whole attempt.
    for (addrinfo* a = found; a && d.fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            d.fd = fd;
            break;
        }
        // EINPROGRESS is the usual answer of a non-blocking connect; another error settles this
        // address at once.
        if (errno != EINPROGRESS) {
            refused = errno;
            ::close(fd);
            continue;
        }
        short got = 0;
        if (!waitFor(fd, POLLOUT, deadline, &got)) {
            ::close(fd);
            return u"Принтер %1 не отвечает (ждали %2 с). Проверьте, что он включен и подключен к сети, "
                   u"и напечатайте снова."_s.arg(where, seconds(timeoutMs));
        }
        // Being writable only means that the attempt is over; SO_ERROR tells whether it succeeded.
        int e = 0;
        socklen_t size = sizeof e;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &size);
        if (e == 0) {
            d.fd = fd;
            break;
        }
        // The latest refusal is the one the message below explains.
        refused = e;
        ::close(fd);
    }
    if (d.fd < 0) {
        if (refused == ECONNREFUSED)
            return u"Принтер %1 отказал в соединении: он выключен, занят другим заданием или на нем не "
                   u"включен прием по этому порту."_s.arg(where);
        return u"Нет связи с принтером %1: %2."_s.arg(where, systemText(refused));
    }

    int error = 0;
    if (!check.query.isEmpty() && check.problem) {
        // A query that fails does not end the job here: the reading loop is skipped, and the
        // writeAll for the job sets error back to 0 and meets a broken connection itself.
        writeAll(d.fd, check.query, deadline, error, true);
        QByteArray answer;
        // The shorter of the two waits: with waitMs 400 and 150 ms left of the whole job, the
        // answer gets 150 ms.
        const QDeadlineTimer answering(
            std::min<qint64>(check.waitMs, std::max<qint64>(0, deadline.remainingTime())));
        while (error == 0 && answer.size() < check.answerBytes && waitFor(d.fd, POLLIN, answering)) {
            char byte[16];
            // Asks only for the bytes still missing, so the answer never grows past answerBytes.
            const ssize_t n = ::recv(
                d.fd, byte, std::min<size_t>(sizeof byte, size_t(check.answerBytes - answer.size())), 0);
            if (n <= 0)
                break;
            answer.append(byte, n);
        }
        // An incomplete answer is not interpreted; the job goes out as if none had come.
        if (answer.size() == check.answerBytes)
            if (const QString problem = check.problem(answer); !problem.isEmpty())
                return u"Принтер %1: %2"_s.arg(where, problem);
    }
    const qsizetype done = writeAll(d.fd, bytes, deadline, error, true);
    if (error == -1)
        return u"Принтер %1 перестал принимать данные (передано %2 из %3 байт за %4 с). Возможно, "
               u"закончилась бумага или открыта крышка."_s.arg(where)
                   .arg(done)
                   .arg(bytes.size())
                   .arg(seconds(timeoutMs));
    if (error != 0)
        return u"Принтер %1 прервал прием задания (передано %2 из %3 байт). Проверьте бумагу и крышку "
               u"принтера и напечатайте снова."_s.arg(where)
                   .arg(done)
                   .arg(bytes.size());
    // Everything is in the socket; the printer has it once it closes its end in answer to
    // ours. A reset instead means it dropped what it had not read.
    ::shutdown(d.fd, SHUT_WR);
    // With a 5000 ms timeout of which 4200 are spent, 800 ms remain here and not the full
    // CloseWaitMs.
    const QDeadlineTimer closing(
        std::min<qint64>(CloseWaitMs, std::max<qint64>(0, deadline.remainingTime())));
    char sink[256];
    for (;;) {
        short got = 0;
        if (!waitFor(d.fd, POLLIN, closing, &got))
            return {}; // a printer that keeps the connection open has taken the bytes
        // Whatever the printer still sends, such as a late status byte, is read and dropped to
        // reach the end of the stream.
        const ssize_t n = ::recv(d.fd, sink, sizeof sink, 0);
        // Zero bytes is an orderly close, the printer's answer to the shutdown above.
        if (n == 0)
            return {};
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return u"Принтер %1 прервал прием задания до его конца. Проверьте бумагу и крышку принтера и "
                   u"напечатайте снова."_s.arg(where);
    }
#else
    Q_UNUSED(bytes);
    Q_UNUSED(timeoutMs);
    Q_UNUSED(check);
    return u"Эта сборка программы не печатает на сетевой принтер %1: выберите очередь печати системы."_s.arg(
        where);
#endif
}

} // namespace korvel
