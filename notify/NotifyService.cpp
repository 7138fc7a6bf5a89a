/*
 * Runs OutboxDispatch passes on a background thread and reports the results by signal. A Worker
 * living in that thread receives the timer's ticks and poke()'s requests through one event loop,
 * so passes never overlap. When a caller-ID listener exists, the worker asks the listener's thread
 * to free the port before SMS and to take it back after. stop() is the only way the worker ends:
 * it deletes it in its own thread, then joins the thread.
 */
#include "notify/NotifyService.h"

#include "core/Exception.h"
#include "notify/CallerIdListener.h"
#include "settings/Settings.h"

#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <atomic>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Constructed in the caller's thread and then moved, so the database is opened in pass() rather
// than in the constructor: a Qt SQL connection belongs to the thread that made it.
class Worker : public QObject
{
public:
    Worker(ConnectionParams params, QString settingsPath, QString programFolder, NotifyService& service)
        : m_params(std::move(params)), m_settings(std::move(settingsPath)),
          m_programFolder(std::move(programFolder)), m_service(service)
    {}

    std::atomic<bool> stopping{false};

    void pass()
    {
        if (stopping)
            return;
        try {
            // A connection of the pass's own: a register replaced meanwhile (a restored copy)
            // or a server that restarted is found afresh.
            m_db = std::make_unique<Database>(m_params);
            m_db->open();
            OutboxDispatch dispatch(*m_db, m_settings, m_programFolder);
            dispatch.setStopRequested([this] { return stopping.load(); });
            if (QPointer<CallerIdListener> l = m_service.listener())
                dispatch.setModemTurn(
                    [l] {
                        // The window's thread lets the port go; a window too busy to answer
                        // leaves it held, and the SMS is tried again later.
                        auto done = std::make_shared<QSemaphore>();
                        // The semaphore is shared because the wait may give up after 3 seconds
                        // while this call is still queued; the late call then releases an object
                        // that still exists. The limit also ends the wait when the window's thread
                        // is itself blocked in stop().
                        QMetaObject::invokeMethod(
                            l,
                            [l, done] {
                                if (l)
                                    l->pause();
                                done->release();
                            },
                            Qt::QueuedConnection);
                        done->tryAcquire(1, 3000);
                    },
                    [l] {
                        // Queued to the same object as pause(), so it runs after it even when
                        // pause() was late.
                        QMetaObject::invokeMethod(
                            l,
                            [l] {
                                if (l)
                                    l->resume();
                            },
                            Qt::QueuedConnection);
                    });
            const OutboxDispatch::Pass p = dispatch.run();
            m_db.reset();
            if (p.queued || p.sent || p.failed)
                emit m_service.passDone(p.queued, p.sent, p.failed, p.errors);
        } catch (const std::exception& e) {
            // The register is out of reach for now; the next pass tries again.
            m_db.reset();
            emit m_service.passDone(0, 0, 0, {QString::fromUtf8(e.what())});
        }
    }
    void finish() { m_db.reset(); }

private:
    ConnectionParams m_params;
    Settings m_settings;
    QString m_programFolder;
    NotifyService& m_service;
    std::unique_ptr<Database> m_db;
};

} // namespace

NotifyService::NotifyService(ConnectionParams params, QString settingsPath, QString programFolder,
                             QObject* parent)
    : QObject(parent), m_params(std::move(params)), m_settingsPath(std::move(settingsPath)),
      m_programFolder(std::move(programFolder))
{}

NotifyService::~NotifyService()
{
    stop();
}

void NotifyService::start(int intervalMs)
{
    if (m_worker)
        return;
    auto* worker = new Worker(m_params, m_settingsPath, m_programFolder, *this);
    worker->moveToThread(&m_thread);
    m_worker = worker;
    // Created without a parent because Qt does not move an object that has one to another thread.
    // Once moved, it becomes the worker's child and is deleted with it.
    auto* timer = new QTimer;
    timer->setInterval(intervalMs);
    timer->moveToThread(&m_thread);
    timer->setParent(worker);
    connect(timer, &QTimer::timeout, worker, [worker] { worker->pass(); });
    connect(&m_thread, &QThread::started, timer, qOverload<>(&QTimer::start));
    // The first pass runs as soon as the thread is up, without waiting for an interval. Deleting
    // the worker drops these connections, so a later start() does not double them.
    connect(&m_thread, &QThread::started, worker, [worker] { worker->pass(); });
    m_thread.start();
}

void NotifyService::poke()
{
    if (auto* worker = static_cast<Worker*>(m_worker))
        QMetaObject::invokeMethod(
            worker, [worker] { worker->pass(); }, Qt::QueuedConnection);
}

bool NotifyService::listenForCalls(const QString& device, int speed, QString* error)
{
    if (!m_listener) {
        m_listener = new CallerIdListener(device, speed, this);
        connect(m_listener, &CallerIdListener::ringing, this, &NotifyService::ringing);
    }
    const bool ok = m_listener->start();
    if (error)
        *error = m_listener->errorText();
    return ok;
}

// Must be called from outside the worker's thread, since a blocking queued call to one's own
// thread deadlocks. It waits for the running pass to return.
void NotifyService::stop()
{
    auto* worker = static_cast<Worker*>(m_worker);
    if (!worker)
        return;
    // Set directly rather than queued, so a running pass sees it before its next message and
    // passes still waiting in the event queue return at once.
    worker->stopping = true;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->finish();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    m_worker = nullptr;
}

} // namespace korvel
