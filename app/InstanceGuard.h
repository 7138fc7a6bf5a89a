#pragma once

// One running copy per program folder. The first copy holds a lock file in the folder and
// listens on a local socket; a second copy finds the lock taken, asks the first to show
// its window, and ends.

#include <QLockFile>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace korvel {

class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit InstanceGuard(const QString& lockFilePath, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this copy is the first; false when another copy holds the lock (it is then
    // asked to raise its window).
    bool acquire();
    bool isHeld() const { return m_held; }
    void release();

signals:
    // Another copy tried to start.
    void raiseRequested();

private:
    QString socketPath() const;
    void listen();
    void askToRaise() const;
    void acceptAll();

    QString m_path;
    QLockFile m_lock;
    int m_socket = -1;
    QSocketNotifier* m_notifier = nullptr;
    bool m_held = false;
};

} // namespace korvel
