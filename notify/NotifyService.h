#pragma once

// The desk's sender on a thread of its own, with its own connection to the register: a pass
// every half minute and whenever poke() is called (an order was marked repaired), so the
// window never waits for a modem or a mail server. What is queued stays in the register when
// the desk closes, for its next start or another desk.

#include "data/Database.h"
#include "notify/OutboxDispatch.h"

#include <QObject>
#include <QThread>

namespace korvel {

class CallerIdListener;

class NotifyService : public QObject
{
    Q_OBJECT

public:
    NotifyService(ConnectionParams params, QString settingsPath, QString programFolder,
                  QObject* parent = nullptr);
    ~NotifyService() override;

    void start(int intervalMs = 30000);
    void stop();
    // A pass soon, without waiting for the interval.
    void poke();
    // Caller ID on the modem's port, let go while SMS are sent; false, with the reason,
    // when the port cannot be opened.
    bool listenForCalls(const QString& device, int speed, QString* error = nullptr);
    CallerIdListener* listener() const { return m_listener; }

signals:
    // After each pass that queued, sent or failed something (queued to the window's thread).
    void passDone(int queued, int sent, int failed, const QStringList& errors);
    void ringing(const QString& number);

private:
    ConnectionParams m_params;
    QString m_settingsPath;
    QString m_programFolder;
    QThread m_thread;
    QObject* m_worker = nullptr;
    CallerIdListener* m_listener = nullptr;
};

} // namespace korvel
