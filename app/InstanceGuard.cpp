#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

using namespace Qt::StringLiterals;

namespace korvel {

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

QString InstanceGuard::serverName() const
{
    const QByteArray hash =
        QCryptographicHash::hash(m_path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return u"korvel2-"_s + QString::fromLatin1(hash);
}

bool InstanceGuard::acquire()
{
    if (m_held)
        return true;
    if (!m_lock.tryLock(10)) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(500)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
        }
        return false;
    }
    m_held = true;
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(serverName()); // a socket left by a copy that crashed
    if (m_server->listen(serverName())) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = m_server->nextPendingConnection()) {
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                emit raiseRequested();
            }
        });
    }
    return true;
}

void InstanceGuard::release()
{
    if (!m_held)
        return;
    m_server.reset();
    m_lock.unlock();
    m_held = false;
}

} // namespace korvel
