#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A plain Unix socket, not QLocalServer: the network module it lives in, with the
// libraries it brings, took longer to load at every start than the whole guard needs.

namespace korvel {

namespace {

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

InstanceGuard::InstanceGuard(const QString& lockFilePath, QObject* parent)
    : QObject(parent), m_path(lockFilePath), m_lock(lockFilePath)
{
    // The lock lives as long as the program; without this Qt would call it stale after 30 s.
    m_lock.setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard()
{
    release();
}

QString InstanceGuard::socketPath() const
{
    const QByteArray hash =
        QCryptographicHash::hash(m_path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(QDir::tempPath()).filePath(u"korvel2-"_s + QString::fromLatin1(hash));
}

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

// Without the socket the guard still keeps a second copy out; only raising the first fails.
void InstanceGuard::listen()
{
    sockaddr_un address{};
    if (!addressOf(socketPath(), &address))
        return;
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return;
    ::unlink(address.sun_path); // a socket left by a copy that crashed
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_socket, 8) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(m_socket), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceGuard::acceptAll);
}

void InstanceGuard::acceptAll()
{
    int peer = -1;
    while ((peer = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        ::close(peer);
        emit raiseRequested();
    }
}

void InstanceGuard::askToRaise() const
{
    sockaddr_un address{};
    if (!addressOf(socketPath(), &address))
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

void InstanceGuard::release()
{
    if (!m_held)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
        QFile::remove(socketPath());
    }
    m_lock.unlock();
    m_held = false;
}

} // namespace korvel
