#pragma once

// Who is calling: the clients whose mobile number or home or work phone is the caller's
// number (compared in the international form, so 8 912..., +7 912... and 912... meet), with
// their open orders and their last ones.

#include <QDate>
#include <QList>
#include <QString>

namespace korvel {

class Database;
class Settings;

struct CallerOrder
{
    qint64 id = 0;
    QDate taken;
    QString device;
    int status = 0;
    QString statusWord;
    QString price; // the full price, with the currency
};

struct CallerClient
{
    qint64 id = 0;
    QString name;
    QList<CallerOrder> open; // in repair or repaired, not collected
    QList<CallerOrder> last; // the latest others, newest first
};

class CallerLookup
{
public:
    static constexpr int LastOrders = 5;

    CallerLookup(const Database& db, const Settings& settings) : m_db(db), m_settings(settings) {}

    QList<CallerClient> find(const QString& number) const;

private:
    const Database& m_db;
    const Settings& m_settings;
};

} // namespace korvel
