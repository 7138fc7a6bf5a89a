#include "app/InstanceGuard.h"

#include <QWinEventNotifier>
#include <windows.h>

using namespace Qt::StringLiterals;

// A named event of the session: it exists while a first copy holds it open (the system closes
// it when that copy ends, however it ends), and a second copy sets it to call the first.

namespace korvel {

namespace {

std::wstring eventName(const QString& channel)
{
    return (u"Local\\"_s + channel).toStdWString();
}

} // namespace

bool InstanceGuard::acquire()
{
    if (m_held)
        return true;
    if (!listen()) {
        askToRaise();
        return false;
    }
    // No copy of this session runs: a lock file there was left by one that was stopped (its
    // process number may be a new program's by now), or is held open by a copy of another
    // session, which the system then keeps from being removed.
    if (!m_lock.tryLock(10) && !(m_lock.removeStaleLockFile() && m_lock.tryLock(10))) {
        stopListening();
        return false;
    }
    m_held = true;
    return true;
}

bool InstanceGuard::listen()
{
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, eventName(channelName()).c_str());
    if (!event)
        return true; // the lock alone keeps a second copy out
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(event);
        return false;
    }
    m_channel = reinterpret_cast<qintptr>(event);
    auto* notifier = new QWinEventNotifier(event, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { emit raiseRequested(); });
    m_notifier = notifier;
    return true;
}

void InstanceGuard::askToRaise() const
{
    HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName(channelName()).c_str());
    if (!event)
        return;
    ::SetEvent(event);
    ::CloseHandle(event);
}

void InstanceGuard::stopListening()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_channel != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(m_channel));
        m_channel = -1;
    }
}

} // namespace korvel
