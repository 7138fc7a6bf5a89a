#pragma once

// Shows other desks' writes in the windows that are open: the main window and any LiveView
// (the reference books). A window is refreshed only when nothing is open over it: no dialog
// on top, no popup menu, no cell being edited in place, and it is enabled. Until then its
// refresh waits, one per window however many changes come, and is retried on a timer.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace korvel {

class LiveRefresh : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryMs = 500;

    // mainWindow is refreshed by refreshMain on a change of any table.
    LiveRefresh(QWidget* mainWindow, std::function<void()> refreshMain, QObject* parent = nullptr);

    // Other desks wrote these tables (empty: which is not known, so every window follows).
    void noticed(const QStringList& tables);
    // Whether nothing is open over window, so that re-reading its rows disturbs no one.
    static bool undisturbed(const QWidget* window);

private:
    void showWaiting();

    QWidget* m_main;
    std::function<void()> m_refreshMain;
    bool m_mainWaiting = false;
    QList<QPointer<QWidget>> m_waiting; // LiveView windows
    QTimer m_retry;
};

} // namespace korvel
