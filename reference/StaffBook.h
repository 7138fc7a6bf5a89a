#pragma once

// The workshop's masters and their pay schemes: 1 a fixed monthly amount, 2 a percentage of
// the master's own repair prices, 3 a percentage of all repair prices.

#include "data/RowGuard.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct MasterData
{
    QString lastName;
    QString firstName;
    QString fatherName;
    QString address;
    QString phone;
    int cashType = 1;
    double cashValue = 0;
};

struct MasterRow
{
    qint64 id = 0;
    QString name; // surname, given name and patronymic
    MasterData data;
};

class StaffBook
{
public:
    explicit StaffBook(Database& db) : m_db(db) {}

    // Every master, ordered by the full name.
    QList<MasterRow> list() const;
    std::optional<MasterData> master(qint64 id) const;
    // What a save of the master's data checks against; read it before the data shown.
    RowGuard watch(qint64 id) const;

    qint64 addMaster(const MasterData& data);
    // Unless another desk changed or deleted the master since the reading (RowChanged).
    void updateMaster(const RowGuard& read, const MasterData& data);
    // Whether any order, in any status or in the bin, names the master.
    bool inUse(qint64 id) const;
    void deleteMaster(qint64 id);

private:
    Database& m_db;
};

} // namespace korvel
