#include "app/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>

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

QString InstanceGuard::channelName() const
{
    QString path = QDir::cleanPath(QDir(m_path).absolutePath());
#ifdef Q_OS_WIN
    path = path.toLower(); // one folder, however its name is spelled
#endif
    const QByteArray hash =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return u"korvel2-"_s + QString::fromLatin1(hash);
}

void InstanceGuard::release()
{
    if (!m_held)
        return;
    stopListening();
    m_lock.unlock();
    m_held = false;
}

} // namespace korvel
