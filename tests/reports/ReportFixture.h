#pragma once

// Small registers for the report tests: masters with their pay schemes, and orders with
// their repair, issue and parts records, written row by row as the program writes them.

#include "data/Database.h"

#include <QDate>

namespace korvel::test {

class ReportFixture
{
public:
    explicit ReportFixture(Database& db) : m_db(db) {}

    qint64 master(const QString& last, const QString& first, const QString& father, int cashType = 1,
                  double cashValue = 0)
    {
        return m_db.append(QStringLiteral("Users"),
                           {last, first, father, QString(), QString(), cashType, cashValue});
    }

    qint64 order(qint64 masterId, int status, const QDate& got, bool erased = false, bool warranty = false,
                 qint64 type = 0, qint64 firm = 0)
    {
        return m_db.append(QStringLiteral("MainTable"),
                           {masterId, 0, status, got, type, firm, QStringLiteral("M"), QString(), QString(),
                            QString(), false, warranty, erased, ++m_docNum, QString()});
    }

    void repaired(qint64 order, const QDate& date, double price)
    {
        m_db.append(QStringLiteral("Repaired"), {order, date, price, QString()});
    }

    void issued(qint64 order, const QDate& date)
    {
        m_db.append(QStringLiteral("Sended"), {order, date, date.addMonths(6)});
    }

    void part(qint64 order, double price)
    {
        m_db.append(QStringLiteral("Details"), {order, QStringLiteral("part"), price});
    }

    // An order repaired and issued on the given days, with its parts.
    qint64 done(qint64 masterId, int status, const QDate& repairedOn, double price, const QDate& issuedOn,
                std::initializer_list<double> parts = {}, bool erased = false)
    {
        const qint64 id = order(masterId, status, repairedOn.addDays(-5), erased);
        repaired(id, repairedOn, price);
        issued(id, issuedOn);
        for (double p : parts)
            part(id, p);
        return id;
    }

private:
    Database& m_db;
    int m_docNum = 0;
};

} // namespace korvel::test
