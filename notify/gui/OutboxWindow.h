#pragma once

// "Исходящие сообщения": the outbox with filters by state, channel and order; a failed or
// cancelled message can be queued again, a queued one cancelled. With an order given it
// shows that order's messages only (the order's properties).

#include "notify/Outbox.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace korvel {

class Database;

class OutboxWindow : public QDialog
{
    Q_OBJECT

public:
    explicit OutboxWindow(Database& db, qint64 orderId = 0, QWidget* parent = nullptr);

    void refresh();
    int rowCount() const;

signals:
    // A message was queued again: the sender may look now.
    void requeued();

private:
    std::optional<qint64> currentId() const;
    void showCurrent();
    void retryCurrent();
    void cancelCurrent();

    Database& m_db;
    QComboBox* m_state;
    QComboBox* m_channel;
    QLineEdit* m_order;
    QTableWidget* m_table;
    QPlainTextEdit* m_text;
    QList<OutboxMessage> m_rows;
};

} // namespace korvel
