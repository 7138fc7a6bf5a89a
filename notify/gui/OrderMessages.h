#pragma once

// An order's messages to its client, newest first: what, how, to whom, and how it went.

#include <QTableWidget>

namespace korvel {

class Database;

class OrderMessages : public QTableWidget
{
    Q_OBJECT

public:
    OrderMessages(Database& db, qint64 orderId, QWidget* parent = nullptr);
    void refresh();

private:
    Database& m_db;
    qint64 m_orderId;
};

} // namespace korvel
