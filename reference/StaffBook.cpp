/*
 * Maps staff records to rows of Users. Columns are matched by position throughout, so a new field
 * must be added at the same place in the select list, readRow(), the guard and both value lists.
 * An edit starts with watch(), whose guard is later handed to updateMaster() with the new data.
 * deleteMaster() does not check for orders; inUse() answers that.
 */
#include "reference/StaffBook.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Without COALESCE one NULL part would make the whole name NULL. A missing part leaves its spaces:
// "A", nothing and "C" give "A  C" with two spaces.
const QString fullName = u"COALESCE(LastName, '') || ' ' || COALESCE(FirstName, '') || ' ' || "
                         u"COALESCE(FatherName, '')"_s;
// Must stay below fullName, which it uses during static initialization.
const QString columns = u"Id, LastName, FirstName, FatherName, Address, Phone, CashType, CashValue, "_s +
                        fullName + u" AS FullName"_s;

// The query must already stand on a row. NULL columns become empty strings or zeros.
MasterRow readRow(const QSqlQuery& q)
{
    MasterRow row;
    row.id = q.value(0).toLongLong();
    row.data.lastName = q.value(1).toString();
    row.data.firstName = q.value(2).toString();
    row.data.fatherName = q.value(3).toString();
    row.data.address = q.value(4).toString();
    row.data.phone = q.value(5).toString();
    row.data.cashType = q.value(6).toInt();
    row.data.cashValue = q.value(7).toDouble();
    row.name = q.value(8).toString();
    return row;
}

} // namespace

QList<MasterRow> StaffBook::list() const
{
    // The parentheses make the collation apply to the joined name as a whole; Id settles equal
    // names.
    QSqlQuery q = m_db.query(u"SELECT "_s + columns + u" FROM Users ORDER BY "_s +
                             m_db.dialect().collated(u'(' + fullName + u')') + u", Id"_s);
    QList<MasterRow> rows;
    while (q.next())
        rows.append(readRow(q));
    return rows;
}

std::optional<MasterData> StaffBook::master(qint64 id) const
{
    QSqlQuery q = m_db.query(u"SELECT "_s + columns + u" FROM Users WHERE Id = %1"_s.arg(id));
    if (!q.next())
        return std::nullopt;
    return readRow(q).data;
}

qint64 StaffBook::addMaster(const MasterData& d)
{
    return m_db.append(u"Users"_s,
                       {d.lastName, d.firstName, d.fatherName, d.address, d.phone, d.cashType, d.cashValue});
}

RowGuard StaffBook::watch(qint64 id) const
{
    // Both pay columns carry the same label, so a conflict in either is named alike to the user.
    return RowGuard::read(m_db, u"Users"_s, id,
                          {{u"LastName"_s, u"Фамилия"_s},
                           {u"FirstName"_s, u"Имя"_s},
                           {u"FatherName"_s, u"Отчество"_s},
                           {u"Address"_s, u"Адрес"_s},
                           {u"Phone"_s, u"Телефон"_s},
                           {u"CashType"_s, u"Зарплата"_s},
                           {u"CashValue"_s, u"Зарплата"_s}});
}

void StaffBook::updateMaster(const RowGuard& read, const MasterData& d)
{
    // The values follow the column order given in watch().
    read.updateAll(m_db,
                   {d.lastName, d.firstName, d.fatherName, d.address, d.phone, d.cashType, d.cashValue});
}

bool StaffBook::inUse(qint64 id) const
{
    return m_db.scalar(u"SELECT Id FROM MainTable WHERE MasterId = %1"_s.arg(id)).isValid();
}

void StaffBook::deleteMaster(qint64 id)
{
    m_db.exec(u"DELETE FROM Users WHERE Id = %1"_s.arg(id));
}

} // namespace korvel
