#pragma once

// One running copy per program folder. The first copy holds a lock file in the folder and
// listens for a call (a local socket on Linux, a named event on Windows); a second copy finds
// the lock taken, asks the first to show its window, and ends.

#include <QLockFile>
#include <QObject>
#include <QString>

namespace korvel {

class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& lockFilePath, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this copy is the first; false when another copy holds the lock (it is then
    // asked to raise its window). One file per platform, with the calls below.
    bool acquire();
    bool isHeld() const { return m_held; }
    void release();

signals:
    // Another copy tried to start.
    void raiseRequested();

private:
    // The name both copies call each other by, made of the folder's path.
    QString channelName() const;
    // Platform parts (InstanceGuardUnix.cpp, InstanceGuardWindows.cpp). false when another
    // copy already listens.
    bool listen();
    void askToRaise() const;
    void stopListening();

    QString m_path;
    QLockFile m_lock;
    qintptr m_channel = -1;
    QObject* m_notifier = nullptr;
    bool m_held = false;
};

} // namespace korvel
