/*
 * A read-only table of one order's messages, filled on construction and again on each refresh().
 * The rows are read anew from the outbox every time and not kept, so the table shows the state as
 * of the last refresh().
 */
#include "notify/gui/OrderMessages.h"

#include "notify/Outbox.h"
#include "notify/PhoneNumber.h"

#include <QHeaderView>

using namespace Qt::StringLiterals;

namespace korvel {

OrderMessages::OrderMessages(Database& db, qint64 orderId, QWidget* parent)
    : QTableWidget(parent), m_db(db), m_orderId(orderId)
{
    setObjectName(u"orderMessages"_s);
    const QStringList titles = {u"Создано"_s,   u"Событие"_s,    u"Способ"_s, u"Адрес"_s,
                                u"Состояние"_s, u"Отправлено"_s, u"Причина"_s};
    setColumnCount(int(titles.size()));
    setHorizontalHeaderLabels(titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    refresh();
}

void OrderMessages::refresh()
{
    QList<OutboxMessage> rows = Outbox(m_db).ofOrder(m_orderId);
    // Turns the outbox's order round to put the newest message on top.
    std::reverse(rows.begin(), rows.end());
    setRowCount(int(rows.size()));
    auto when = [](const QDateTime& t) {
        // A message not sent yet has no valid time and gets an empty cell.
        return t.isValid() ? t.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) : QString();
    };
    for (int r = 0; r < rows.size(); ++r) {
        const OutboxMessage& m = rows.at(r);
        // The cells must follow the order of the titles in the constructor.
        const QStringList cells = {when(m.createdAt),
                                   MessageTemplates::eventTitle(m.event),
                                   MessageTemplates::channelTitle(m.channel),
                                   m.channel == NotifyChannel::Sms ? PhoneNumber::display(m.address)
                                                                   : m.address,
                                   Outbox::stateTitle(m.state),
                                   when(m.sentAt),
                                   m.lastError};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // The full text has no column of its own; it shows as a tooltip on every cell of the
            // row.
            item->setToolTip(m.body);
            // The table takes ownership and deletes the item it replaces, so repeated refreshes do
            // not pile up items.
            setItem(r, c, item);
        }
    }
    resizeColumnsToContents();
}

} // namespace korvel
