#pragma once

// "Звонит клиент": who is calling, found by the number, with their open orders (status and
// price) and their last ones; a double click opens an order. An unknown number says so.

#include "notify/CallerLookup.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

namespace korvel {

class CallerWindow : public QDialog
{
    Q_OBJECT

public:
    explicit CallerWindow(QWidget* parent = nullptr);

    void showCall(const QString& number, const QList<CallerClient>& clients);

signals:
    void openOrder(qint64 orderId);

private:
    QLabel* m_who;
    QTreeWidget* m_orders;
};

} // namespace korvel
