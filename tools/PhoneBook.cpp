/*
 * Reads and writes the PhoneTabs and Phones tables, reads masters from Users, and turns an entry
 * into the texts and links of the details panel. Entries are reached through a tab's caption,
 * which tabIdByName() resolves to a key for both reading and adding. details() replaces missing
 * contact values with none(), and the link methods of PhoneDetails test for that same marker, so
 * the two sides must keep using one string.
 */
#include "tools/PhoneBook.h"

#include "data/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString orShown(const QString& text)
{
    return text.isEmpty() ? PhoneBook::none() : text;
}

QString direction(bool ascending)
{
    return ascending ? u"ASC"_s : u"DESC"_s;
}

} // namespace

QString PhoneBook::staffTabName()
{
    return u"Мастера организации"_s;
}

QString PhoneBook::none()
{
    return u"---"_s;
}

std::optional<QString> PhoneDetails::numberToDial() const
{
    // Compares with the marker, not with an empty string, so these methods expect values that went
    // through PhoneBook::details().
    if (phone1 != PhoneBook::none())
        return phone1;
    if (phone2 != PhoneBook::none())
        return phone2;
    return std::nullopt;
}

std::optional<QString> PhoneDetails::mailLink() const
{
    if (email == PhoneBook::none())
        return std::nullopt;
    return u"mailto:"_s + email;
}

std::optional<QString> PhoneDetails::siteLink() const
{
    if (site == PhoneBook::none())
        return std::nullopt;
    static const QRegularExpression scheme(u"^([a-z][a-z0-9+.-]*://|mailto:)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const QString link = site.trimmed();
    return scheme.match(link).hasMatch() ? link : u"http://"_s + link;
}

QList<PhoneTab> PhoneBook::tabs(bool ascending) const
{
    QList<PhoneTab> list;
    // %2 is used twice, so the key follows the same direction as the name: equal names keep a
    // fixed order, and descending is the exact reverse of ascending.
    QSqlQuery q = m_db.query(u"SELECT Id, Name FROM PhoneTabs ORDER BY %1 %2, Id %2"_s.arg(
        m_db.dialect().collated(u"Name"_s), direction(ascending)));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}

void PhoneBook::addTab(const QString& name)
{
    m_db.append(u"PhoneTabs"_s, {name});
}

void PhoneBook::renameTab(qint64 id, const QString& name)
{
    m_db.setField(u"PhoneTabs"_s, id, u"Name"_s, name);
}

bool PhoneBook::tabHasEntries(qint64 id) const
{
    // Any one matching row is enough; a null scalar means that no entry refers to the tab.
    return !m_db.scalar(u"SELECT Id FROM Phones WHERE TabId = %1"_s.arg(id)).isNull();
}

// The statement names only PhoneTabs, so ask tabHasEntries() first if entries must not be left
// pointing at a removed tab.
void PhoneBook::deleteTab(qint64 id)
{
    m_db.exec(u"DELETE FROM PhoneTabs WHERE Id = %1"_s.arg(id));
}

std::optional<qint64> PhoneBook::tabIdByName(const QString& name) const
{
    // Ordering by key makes the choice repeatable when names repeat: with keys 4 and 9 under one
    // name, 4 is returned.
    const QVariant id = m_db.scalar(u"SELECT Id FROM PhoneTabs WHERE Name = ? ORDER BY Id LIMIT 1"_s, {name});
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

QList<PhoneEntry> PhoneBook::entries(bool staff, const QString& tabName, int sortColumn, bool ascending) const
{
    QList<PhoneEntry> list;
    const QString dir = direction(ascending);
    if (staff) {
        // COALESCE is needed because joining with NULL in SQL gives NULL, so one missing part
        // would wipe out the whole name. The separating spaces stay even when a part is empty.
        const QString fullName = u"(COALESCE(LastName, '') || ' ' || COALESCE(FirstName, '') || ' ' || "
                                 u"COALESCE(FatherName, ''))"_s;
        QSqlQuery q =
            m_db.query(u"SELECT Id, %1 AS FullName, Address, Phone FROM Users ORDER BY %2 %3, Id %3"_s.arg(
                fullName, m_db.dialect().collated(sortColumn == 1 ? u"Phone"_s : fullName), dir));
        while (q.next()) {
            // The id stays 0, as a key from Users must not be taken for one from Phones.
            PhoneEntry e;
            e.name = q.value(1).toString();
            e.address = q.value(2).toString();
            e.phone1 = q.value(3).toString();
            list.append(e);
        }
        return list;
    }
    const auto tab = tabIdByName(tabName);
    if (!tab)
        return list;
    QSqlQuery q =
        m_db.query(u"SELECT Id, Name, Address, Phone1, Phone2, EMail, Site, Memo FROM Phones "
                   u"WHERE TabId = %1 ORDER BY %2 %3, Id %3"_s.arg(*tab)
                       .arg(m_db.dialect().collated(sortColumn == 1 ? u"Phone1"_s : u"Name"_s), dir));
    // The list fills PhoneEntry by position, so the SELECT columns and the struct's fields must
    // keep the same order.
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toString()});
    return list;
}

bool PhoneBook::addEntry(const QString& tabName, const PhoneEntry& e)
{
    const auto tab = tabIdByName(tabName);
    if (!tab)
        return false;
    // No column names are passed: the values go by position, the tab's key first.
    m_db.append(u"Phones"_s, {*tab, e.name, e.address, e.phone1, e.phone2, e.email, e.site, e.memo});
    return true;
}

void PhoneBook::deleteEntry(qint64 id)
{
    m_db.exec(u"DELETE FROM Phones WHERE Id = %1"_s.arg(id));
}

PhoneDetails PhoneBook::details(const PhoneEntry& e, bool staff)
{
    // A master has no second phone, e-mail or site here, so those get the marker and offer no
    // link; the memo is a fixed text.
    if (staff)
        return {e.name, e.address, e.phone1, none(), none(), none(), u"работник организации"_s};
    return {e.name,           e.address,       orShown(e.phone1), orShown(e.phone2),
            orShown(e.email), orShown(e.site), orShown(e.memo)};
}

} // namespace korvel
