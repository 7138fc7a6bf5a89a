/*
 * Fills a two-column tree with customers and lets its owner step through and pick rows without
 * giving up keyboard focus. setClients() keeps the list and builds the rows in the same order, so
 * a row number from currentRow() or picked() is also an index into clients(). Stepping stops at
 * both ends.
 */
#include "register/intake/FindedList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

FindedList::FindedList(QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_view(new QTreeWidget(this))
{
    setObjectName(u"findedList"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    m_view->setObjectName(u"findedView"_s);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setColumnCount(2);
    m_view->setHeaderLabels({u"Ф.И.О. клиента"_s, u"Адрес"_s});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setColumnWidth(0, 200);
    m_view->header()->setStretchLastSection(true);
    // A click only reports the row; hiding the list and using the customer are left to the
    // receiver.
    connect(m_view, &QTreeWidget::clicked, this,
            [this](const QModelIndex& index) { emit picked(index.row()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(400, 140);
}

void FindedList::setClients(const QList<ClientMatch>& clients)
{
    m_clients = clients;
    m_view->clear();
    for (const ClientMatch& c : clients)
        new QTreeWidgetItem(m_view, {c.name, c.address.toString()});
    // The first match is highlighted at once, so a non-empty list has a current row from the
    // start.
    setCurrentRow(clients.isEmpty() ? -1 : 0);
}

int FindedList::currentRow() const
{
    QTreeWidgetItem* item = m_view->currentItem();
    return item ? m_view->indexOfTopLevelItem(item) : -1;
}

void FindedList::setCurrentRow(int row)
{
    QTreeWidgetItem* item = row >= 0 ? m_view->topLevelItem(row) : nullptr;
    m_view->setCurrentItem(item);
    if (item)
        m_view->scrollToItem(item);
}

void FindedList::moveDown()
{
    const int row = currentRow();
    // With nothing highlighted row is -1, so the step lands on row 0; in an empty list 0 < 0 fails
    // and nothing moves.
    if (row + 1 < m_view->topLevelItemCount())
        setCurrentRow(row + 1);
}

void FindedList::moveUp()
{
    const int row = currentRow();
    if (row > 0)
        setCurrentRow(row - 1);
}

void FindedList::showAt(const QPoint& topLeft)
{
    move(topLeft);
    show();
}

} // namespace korvel
