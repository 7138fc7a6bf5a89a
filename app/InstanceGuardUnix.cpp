#include "app/InstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

// A plain Unix socket, not QLocalServer: the network module it lives in, with the
// libraries it brings, took longer to load at every start than the whole guard needs.

namespace korvel {

namespace {

QString socketPath(const QString& name)
{
    return QDir(QDir::tempPath()).filePath(name);
}

bool addressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(address, 0, sizeof(*address));
    if (name.size() >= qsizetype(sizeof(address->sun_path)))
        return false;
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

} // namespace

bool InstanceGuard::acquire()
{
    if (m_held)
        return true;
    if (!m_lock.tryLock(10)) {
        askToRaise();
        return false;
    }
    m_held = true;
    listen();
    return true;
}

// Without the socket the guard still keeps a second copy out (the lock does); only raising
// the first fails.
bool InstanceGuard::listen()
{
    sockaddr_un address{};
    if (!addressOf(socketPath(channelName()), &address))
        return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    ::unlink(address.sun_path); // a socket left by a copy that crashed
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return true;
    }
    m_channel = fd;
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        int peer = -1;
        while ((peer = ::accept4(int(m_channel), nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
            ::close(peer);
            emit raiseRequested();
        }
    });
    m_notifier = notifier;
    return true;
}

void InstanceGuard::askToRaise() const
{
    sockaddr_un address{};
    if (!addressOf(socketPath(channelName()), &address))
        return;
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer < 0)
        return;
    // A first copy that hangs must not hang this one.
    const timeval limit{0, 500000};
    ::setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    // The first copy may close its end before the message arrives: that must end in an error
    // here, not in the signal that would end this copy before it says why.
    if (::connect(peer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        (void)::send(peer, "raise\n", 6, MSG_NOSIGNAL);
    ::close(peer);
}

void InstanceGuard::stopListening()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_channel >= 0) {
        ::close(int(m_channel));
        m_channel = -1;
        QFile::remove(socketPath(channelName()));
    }
}

} // namespace korvel
