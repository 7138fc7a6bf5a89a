/*
 * Builds the value list of one new order: it starts from a full set of defaults, lets single
 * fields be overwritten by column name, and at the end reads the map back in the order the schema
 * declares.
 */
#include "data/OrderRow.h"

#include "core/Exception.h"
#include "data/Schema.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace korvel {

OrderRow::OrderRow()
{
    // DocNum starts as null, not 0, because its unique index admits many nulls but only one 0.
    m_values = {
        {u"MasterId"_s, 0},
        {u"ClientId"_s, 0},
        {u"Status"_s, 1},
        {u"GetDate"_s, QDate::currentDate()},
        {u"Type"_s, 0},
        {u"Firm"_s, 0},
        {u"Model"_s, u""_s},
        {u"Number"_s, u""_s},
        {u"Complection"_s, u""_s},
        {u"Diagnose"_s, u""_s},
        {u"Attention1"_s, false},
        {u"Attention2"_s, false},
        {u"Erased"_s, false},
        {u"DocNum"_s, QVariant()},
        {u"MemoField"_s, QVariant()},
    };
}

OrderRow& OrderRow::set(const char16_t* column, const QVariant& v)
{
    m_values.insert(QString::fromUtf16(column), v);
    return *this;
}

QVariantList OrderRow::values() const
{
    QVariantList list;
    for (const ColumnDef& c : Schema::table(u"MainTable"_s).columns) {
        if (c.type == ColumnType::Key)
            continue;
        const auto found = m_values.constFind(c.name);
        // A column the schema gained that this builder does not know must not go in empty.
        if (found == m_values.constEnd())
            throw Exception(u"OrderRow has no value for MainTable.%1"_s.arg(c.name));
        list.append(*found);
    }
    // Each schema column was found above, so the sizes differ only when the map holds an extra
    // name.
    if (list.size() != m_values.size())
        throw Exception(u"OrderRow names a column MainTable does not have"_s);
    return list;
}

} // namespace korvel
