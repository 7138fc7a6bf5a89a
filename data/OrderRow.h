#pragma once

// One new row of MainTable with its fields named: Database::append takes the values by
// position, and fifteen of them in a row are easy to shift by one. Unset fields keep the
// values a fresh order takes (no master, no client, in repair, taken today, no flags).
//
//   db.append(u"MainTable"_s, OrderRow().status(2).model(u"KV"_s).docNum(17).values());

#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace korvel {

class OrderRow
{
public:
    OrderRow();

    OrderRow& masterId(const QVariant& v) { return set(u"MasterId", v); }
    OrderRow& clientId(const QVariant& v) { return set(u"ClientId", v); }
    OrderRow& status(const QVariant& v) { return set(u"Status", v); }
    OrderRow& getDate(const QVariant& v) { return set(u"GetDate", v); }
    OrderRow& type(const QVariant& v) { return set(u"Type", v); }
    OrderRow& firm(const QVariant& v) { return set(u"Firm", v); }
    OrderRow& model(const QVariant& v) { return set(u"Model", v); }
    OrderRow& number(const QVariant& v) { return set(u"Number", v); }
    OrderRow& complection(const QVariant& v) { return set(u"Complection", v); }
    OrderRow& diagnose(const QVariant& v) { return set(u"Diagnose", v); }
    // Urgent repair.
    OrderRow& attention1(const QVariant& v) { return set(u"Attention1", v); }
    // Came back under warranty.
    OrderRow& attention2(const QVariant& v) { return set(u"Attention2", v); }
    OrderRow& erased(const QVariant& v) { return set(u"Erased", v); }
    OrderRow& docNum(const QVariant& v) { return set(u"DocNum", v); }
    OrderRow& memo(const QVariant& v) { return set(u"MemoField", v); }

    // The values after the key, in MainTable's column order as the schema declares it.
    QVariantList values() const;

private:
    OrderRow& set(const char16_t* column, const QVariant& v);

    QVariantMap m_values;
};

} // namespace korvel
