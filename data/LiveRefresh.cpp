#include "data/LiveRefresh.h"

#include "data/ChangeWatch.h"
#include "data/LiveView.h"

#include <QAbstractItemView>
#include <QApplication>

namespace korvel {

LiveRefresh::LiveRefresh(QWidget* mainWindow, std::function<void()> refreshMain, QObject* parent)
    : QObject(parent), m_main(mainWindow), m_refreshMain(std::move(refreshMain))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &LiveRefresh::showWaiting);
}

bool LiveRefresh::undisturbed(const QWidget* window)
{
    // A window works on what it read while a dialog of its own is open over it.
    const QWidget* modal = QApplication::activeModalWidget();
    if ((modal && modal != window) || QApplication::activePopupWidget() || !window->isEnabled())
        return false;
    // An editor in a list's cell is a widget on the list's viewport.
    const QList<QAbstractItemView*> views = window->findChildren<QAbstractItemView*>();
    for (const QAbstractItemView* view : views)
        for (const QWidget* child : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                return false;
    return true;
}

void LiveRefresh::noticed(const QStringList& tables)
{
    m_mainWaiting = true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        const auto* view = dynamic_cast<LiveView*>(w);
        if (view && w->isVisible() && ChangeWatch::concerns(tables, view->watchedTables()) &&
            !m_waiting.contains(w))
            m_waiting.append(w);
    }
    showWaiting();
}

void LiveRefresh::showWaiting()
{
    // Closed windows read afresh when they open again.
    m_waiting.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    for (qsizetype i = 0; i < m_waiting.size();) {
        QWidget* w = m_waiting.at(i);
        if (!undisturbed(w)) {
            ++i;
            continue;
        }
        m_waiting.removeAt(i);
        dynamic_cast<LiveView*>(w)->showOtherDesksWork();
    }
    if (m_mainWaiting && undisturbed(m_main)) {
        m_mainWaiting = false;
        m_refreshMain();
    }
    if (m_mainWaiting || !m_waiting.isEmpty())
        m_retry.start();
}

} // namespace korvel
