/*
 * Turns requests about the book into SQL over Categories, Firms, MainTable and Prices and hands
 * rows back as plain structs. Nothing is cached between calls, so an answer reflects the tables at
 * the moment of asking. Adding checks the name first, and renaming goes through a RowGuard holding
 * the name the user saw. The deletes do not look for orders themselves: ask firmInUse() or
 * categoryHasFirmInUse() beforehand.
 */
#include "reference/FirmsBook.h"

#include "data/Database.h"
#include "data/RowGuard.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

QList<CategoryRow> FirmsBook::categories() const
{
    // The LEFT JOIN keeps a category without firms, and COUNT(f.Id) skips its NULL, giving 0 where
    // COUNT(*) would give 1.
    QSqlQuery q = m_db.query(u"SELECT c.Id, c.Name, COUNT(f.Id) FROM Categories c "
                             u"LEFT JOIN Firms f ON f.Category = c.Id GROUP BY c.Id, c.Name ORDER BY c.Id"_s);
    QList<CategoryRow> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()});
    return rows;
}

QList<FirmRow> FirmsBook::firms(qint64 category) const
{
    // Firms without orders stay listed with a count of 0. The trailing f.Id fixes the order of
    // names that the collation treats as equal.
    QSqlQuery q = m_db.query(u"SELECT f.Id, f.Category, f.Name, COUNT(m.Id) FROM Firms f "
                             u"LEFT JOIN MainTable m ON m.Firm = f.Id WHERE f.Category = %1 "
                             u"GROUP BY f.Id, f.Category, f.Name ORDER BY %2, f.Id"_s.arg(category)
                                 .arg(m_db.dialect().collated(u"f.Name"_s)));
    QList<FirmRow> rows;
    while (q.next())
        rows.append(
            {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

std::optional<QString> FirmsBook::categoryName(qint64 id) const
{
    const QVariant v = m_db.scalar(u"SELECT Name FROM Categories WHERE Id = %1"_s.arg(id));
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool FirmsBook::categoryExists(const QString& name) const
{
    return m_db.scalar(u"SELECT Id FROM Categories WHERE Name = ?"_s, {name}).isValid();
}

bool FirmsBook::firmExists(const QString& name) const
{
    return m_db.scalar(u"SELECT Id FROM Firms WHERE Name = ?"_s, {name}).isValid();
}

std::optional<FirmRow> FirmsBook::firstFirmStartingWith(const QString& prefix) const
{
    // An empty prefix would compare two empty strings and so match every firm.
    if (prefix.isEmpty())
        return std::nullopt;
    // Compares the leading characters instead of using LIKE, so % and _ in the typed text stay
    // ordinary characters. For a three-letter prefix the condition tests substr(Name, 1, 3)
    // against the bound text.
    const QString condition =
        m_db.dialect().equalsIgnoringCase(u"substr(Name, 1, %1)"_s.arg(prefix.size()), u"?"_s);
    QSqlQuery q = m_db.query(u"SELECT Id, Category, Name FROM Firms WHERE "_s + condition + u" ORDER BY "_s +
                                 m_db.dialect().collated(u"Name"_s) + u", Id"_s,
                             {prefix});
    if (!q.next())
        return std::nullopt;
    // The order count is not queried here; its 0 does not mean the firm is unused.
    return FirmRow{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(), 0};
}

std::optional<qint64> FirmsBook::addCategory(const QString& name)
{
    if (categoryExists(name))
        return std::nullopt;
    return m_db.append(u"Categories"_s, {name});
}

std::optional<qint64> FirmsBook::addFirm(qint64 category, const QString& name)
{
    if (firmExists(name))
        return std::nullopt;
    return m_db.append(u"Firms"_s, {category, name});
}

void FirmsBook::moveFirm(qint64 firm, qint64 category)
{
    m_db.setField(u"Firms"_s, firm, u"Category"_s, category);
}

void FirmsBook::renameCategory(qint64 id, const QString& oldName, const QString& name)
{
    // The watched column and the old value are paired by position, so both lists must keep the
    // same order.
    RowGuard(u"Categories"_s, id, {{u"Name"_s, u"Название категории"_s}}, {oldName})
        .update(m_db, {{u"Name"_s, name}});
}

void FirmsBook::renameFirm(qint64 id, const QString& oldName, const QString& name)
{
    RowGuard(u"Firms"_s, id, {{u"Name"_s, u"Название фирмы"_s}}, {oldName}).update(m_db, {{u"Name"_s, name}});
}

bool FirmsBook::firmInUse(qint64 firm) const
{
    return m_db.scalar(u"SELECT Id FROM MainTable WHERE Firm = %1"_s.arg(firm)).isValid();
}

bool FirmsBook::categoryHasFirmInUse(qint64 category) const
{
    return m_db
        .scalar(
            u"SELECT m.Id FROM MainTable m INNER JOIN Firms f ON f.Id = m.Firm WHERE f.Category = %1"_s.arg(
                category))
        .isValid();
}

void FirmsBook::deleteCategory(qint64 category)
{
    // All three deletes share one transaction, so a failure midway cannot leave a category
    // stripped of its firms or prices. Orders in MainTable are not touched.
    m_db.transaction([&] {
        m_db.exec(u"DELETE FROM Firms WHERE Category = %1"_s.arg(category));
        m_db.exec(u"DELETE FROM Prices WHERE CategoryId = %1"_s.arg(category));
        m_db.exec(u"DELETE FROM Categories WHERE Id = %1"_s.arg(category));
    });
}

void FirmsBook::deleteFirm(qint64 firm)
{
    m_db.exec(u"DELETE FROM Firms WHERE Id = %1"_s.arg(firm));
}

} // namespace korvel
