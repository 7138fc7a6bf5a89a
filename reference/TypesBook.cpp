/*
 * Reads and writes device types and their repair prices with SQL on the database it is given. A
 * price edit runs in a fixed order: watchPrice reads the pair's row into a guard, priceOf takes
 * the shown price from that guard, and setPrice writes against the same guard, so that a change
 * made in between is noticed. Types follow simpler rules: a new one needs a free name, and a
 * deleted one takes its prices along.
 */
#include "reference/TypesBook.h"

#include "core/Exception.h"
#include "data/Addition.h"
#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The table name goes into the SQL text as it stands, so callers pass fixed names only.
QList<NamedRow> namedRows(const Database& db, const QString& table)
{
    QSqlQuery q = db.query(u"SELECT Id, Name FROM %1 ORDER BY Id"_s.arg(table));
    QList<NamedRow> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

} // namespace

QList<NamedRow> TypesBook::types() const
{
    return namedRows(m_db, u"Types"_s);
}

QList<NamedRow> TypesBook::categories() const
{
    return namedRows(m_db, u"Categories"_s);
}

std::optional<QString> TypesBook::categoryName(qint64 id) const
{
    const QVariant v = m_db.scalar(u"SELECT Name FROM Categories WHERE Id = %1"_s.arg(id));
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

QHash<QPair<qint64, qint64>, Money> TypesBook::prices() const
{
    QSqlQuery q = m_db.query(u"SELECT TypeId, CategoryId, Price FROM Prices ORDER BY Id"_s);
    // Rows come in Id order and insert replaces, so if a pair had several rows, the price with the
    // highest Id would stay.
    QHash<QPair<qint64, qint64>, Money> result;
    while (q.next())
        result.insert({q.value(0).toLongLong(), q.value(1).toLongLong()}, Money::fromStored(q.value(2)));
    return result;
}

std::optional<Money> TypesBook::price(qint64 type, qint64 category) const
{
    const QVariant v = m_db.scalar(
        u"SELECT Price FROM Prices WHERE CategoryId = %1 AND TypeId = %2"_s.arg(category).arg(type));
    if (!v.isValid())
        return std::nullopt;
    return Money::fromStored(v);
}

namespace {

const QList<WatchedColumn> PriceColumns = {{u"Price"_s, u"Цена ремонта"_s}};

QVariant priceRowOf(const Database& db, qint64 type, qint64 category)
{
    return db.scalar(
        u"SELECT Id FROM Prices WHERE CategoryId = %1 AND TypeId = %2 ORDER BY Id"_s.arg(category).arg(type));
}

} // namespace

RowGuard TypesBook::watchPrice(qint64 type, qint64 category) const
{
    // A pair without a row gives a default guard, which tells setPrice to append rather than
    // update.
    const QVariant id = priceRowOf(m_db, type, category);
    if (!id.isValid())
        return RowGuard();
    return RowGuard::read(m_db, u"Prices"_s, id.toLongLong(), PriceColumns);
}

std::optional<Money> TypesBook::priceOf(const RowGuard& read)
{
    if (!read.exists())
        return std::nullopt;
    return Money::fromStored(read.value(u"Price"_s));
}

void TypesBook::setPrice(const RowGuard& read, qint64 type, qint64 category, const QString& text)
{
    // Stays empty only for the exact text "0", which stands for deletion. Any other text must
    // parse, or the call throws before the database is touched.
    std::optional<Money> value;
    if (text != u"0") {
        value = Money::parse(text);
        if (!value)
            throw Exception(badPriceMessage());
    }
    if (read.exists()) {
        if (value)
            read.update(m_db, {{u"Price"_s, value->toStored()}});
        else
            read.remove(m_db);
        return;
    }
    // No price when the entry opened: one set meanwhile by another desk is not replaced.
    m_db.transaction([&] {
        // The check and the append share one transaction, so the pair is looked up again right
        // before its row is written.
        if (priceRowOf(m_db, type, category).isValid())
            throw RowChanged(false, {PriceColumns.constFirst().label});
        // "0" typed for a pair that had no price leaves nothing to delete, so nothing is written.
        if (value)
            m_db.append(u"Prices"_s, {type, category, value->toStored()});
    });
}

QString TypesBook::badPriceMessage()
{
    return u"Цена ремонта введена неверно. "_s + Money::inputRule();
}

bool TypesBook::typeExists(const QString& name) const
{
    return m_db.scalar(u"SELECT Id FROM Types WHERE Name = ?"_s, {name}).isValid();
}

std::optional<qint64> TypesBook::addType(const QString& name)
{
    if (typeExists(name))
        return std::nullopt;
    return m_db.append(u"Types"_s, {name});
}

void TypesBook::renameType(qint64 id, const QString& oldName, const QString& newName)
{
    // The guard is built from the name the list showed, not from a fresh read; a fresh read would
    // hide a rename made since.
    RowGuard(u"Types"_s, id, {{u"Name"_s, u"Название типа устройства"_s}}, {oldName})
        .update(m_db, {{u"Name"_s, newName}});
}

bool TypesBook::typeInUse(qint64 type) const
{
    return m_db.scalar(u"SELECT COUNT(Type) FROM MainTable WHERE Type = %1"_s.arg(type)).toInt() > 0;
}

void TypesBook::deleteType(qint64 type)
{
    // One transaction, so that the type and its prices go together.
    m_db.transaction([&] {
        m_db.exec(u"DELETE FROM Prices WHERE TypeId = %1"_s.arg(type));
        m_db.exec(u"DELETE FROM Types WHERE Id = %1"_s.arg(type));
    });
}

} // namespace korvel
