#pragma once

// What the report windows read besides their figures: whether there is anything to report
// on, the span of intake years and the staff with their short names and pay schemes.

#include "access/Rights.h"

#include <QList>
#include <QString>

namespace korvel {

class Database;
class Settings;

struct StaffMember
{
    qint64 id = 0;
    QString shortName; // Иванов И.П.
    int cashType = 0;
    double cashValue = 0;
};

class ReportLookups
{
public:
    explicit ReportLookups(const Database& db) : m_db(db) {}

    // The guards of a report command: the account's right, then a database with at least
    // one order to report on. Shows the refusal and returns false otherwise.
    bool mayOpen(Command command, int accountType) const;
    // Orders outside the bin, not warranty cases and not in the legacy status 5.
    bool hasOrdersForReport() const;

    // Every year from the first to the last intake year, empty when there are no orders.
    QList<int> intakeYears(const Settings& settings) const;

    // Staff ordered by the short name (the year report's list).
    QList<StaffMember> staffByShortName() const;
    // Staff ordered by surname, name and patronymic run together (the salary's bars).
    QList<StaffMember> staffByFullName() const;
    // The first in the list with this short name; 0 when there is none.
    static qint64 idOfShortName(const QList<StaffMember>& staff, const QString& shortName);

    static QString shortName(const QString& lastName, const QString& firstName, const QString& fatherName);

private:
    const Database& m_db;
};

} // namespace korvel
