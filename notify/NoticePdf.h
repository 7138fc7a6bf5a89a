#pragma once

// The readiness notice of an order (the document "Уведомление о выполнении заказа", from the
// workshop's own template) drawn by the program's renderer as a PDF, for an e-mail.

#include <QByteArray>
#include <QString>

namespace korvel {

class Database;
class Settings;

class NoticePdf
{
public:
    // Empty when the template is missing or the order is gone.
    static QByteArray make(const Database& db, const Settings& settings, const QString& programFolder,
                           qint64 orderId);
};

} // namespace korvel
