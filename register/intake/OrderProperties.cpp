#include "register/intake/OrderProperties.h"

#include "core/Exception.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "register/MainTableQuery.h"

#include <QSqlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A cleared field is stored as an empty text, not as a missing value.
QString stored(const QString& text)
{
    return text.isNull() ? u""_s : text;
}

} // namespace

QString OrderProperties::noMaster()
{
    return u"не определен"_s;
}

OrderProperties::OrderProperties(Database& db, const Settings& settings, qint64 orderId)
    : m_db(db), m_settings(settings), m_attributes(db, settings), m_orderId(orderId)
{
    QSqlQuery q = m_db.query(MainTableQuery::forOrder(orderId));
    if (q.next())
        m_order = q.record();
}

int OrderProperties::status() const
{
    return m_order.value(u"Status"_s).toInt();
}

QString OrderProperties::attribute(int code) const
{
    return m_attributes.value(m_order, code);
}

QString OrderProperties::stateText(int selectionMode)
{
    switch (selectionMode) {
    case 1:
        return u"находится в ремонте"_s;
    case 2:
        return u"отремонтирован"_s;
    case 3:
        return u"выдан и находится на гарантии"_s;
    case 4:
        return u"находится в архиве"_s;
    case 5:
        return u"удален и находится в корзине"_s;
    default:
        return {};
    }
}

QString OrderProperties::qualityText(const QString& priority)
{
    if (priority == u"0")
        return u"обычный клиент"_s;
    if (priority == u"1")
        return u"в черном списке"_s;
    if (priority == u"2")
        return u"в белом списке"_s;
    return {};
}

QList<NamedItem> OrderProperties::masters() const
{
    QList<NamedItem> list;
    QSqlQuery q = m_db.query(
        u"SELECT Id, COALESCE(LastName, '') || ' ' || substr(COALESCE(FirstName, ''), 1, 1) || '.' || "
        u"substr(COALESCE(FatherName, ''), 1, 1) || '.' FROM Users ORDER BY %1, Id"_s.arg(m_db.dialect().collated(
            u"(COALESCE(LastName, '') || ' ' || COALESCE(FirstName, '') || ' ' || COALESCE(FatherName, ''))"_s)));
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString()});
    return list;
}

QStringList OrderProperties::names(const QString& table) const
{
    QStringList names;
    QSqlQuery q =
        m_db.query(u"SELECT Name FROM %1 ORDER BY %2, Id"_s.arg(table, m_db.dialect().collated(u"Name"_s)));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList OrderProperties::typeNames() const
{
    return names(u"Types"_s);
}

QStringList OrderProperties::firmNames() const
{
    return names(u"Firms"_s);
}

QString OrderProperties::masterName() const
{
    const qint64 id = m_order.value(u"MasterId"_s).toLongLong();
    if (id == 0)
        return {};
    for (const NamedItem& m : masters())
        if (m.id == id)
            return m.name;
    return {};
}

std::optional<qint64> OrderProperties::masterIdByName(const QString& shortName) const
{
    if (shortName == noMaster())
        return 0;
    for (const NamedItem& m : masters())
        if (m.name == shortName)
            return m.id;
    return std::nullopt;
}

PartsSummary OrderProperties::parts() const
{
    PartsSummary s;
    const QString suffix = CurrencySuffix(m_settings);
    Money total;
    QSqlQuery q =
        m_db.query(u"SELECT Name, Price FROM Details WHERE HardwareId = %1 ORDER BY Id"_s.arg(m_orderId));
    while (q.next()) {
        const Money price = Money::fromStored(q.value(1));
        total += price;
        ++s.count;
        s.lines << u"%1. %2 (%3%4)"_s.arg(s.count).arg(q.value(0).toString(), price.text(), suffix);
    }
    s.countText = QString::number(s.count) + u" шт."_s;
    s.sumText = total.text() + suffix;
    return s;
}

std::optional<qint64> OrderProperties::rowOf(const QString& table) const
{
    const QVariant id =
        m_db.scalar(u"SELECT MIN(Id) FROM %1 WHERE HardwareId = %2"_s.arg(table).arg(m_orderId));
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

RepairInfo OrderProperties::repair() const
{
    RepairInfo info;
    const std::optional<qint64> row = rowOf(u"Repaired"_s);
    if (!row)
        return info;
    QSqlQuery q = m_db.query(u"SELECT Diagnose, Price FROM Repaired WHERE Id = %1"_s.arg(*row));
    if (!q.next())
        return info;
    info.exists = true;
    info.work = q.value(0).isNull() ? QString() : q.value(0).toString();
    info.price = Money::fromStored(q.value(1)).text();
    return info;
}

IssueInfo OrderProperties::issue(const QDate& today) const
{
    IssueInfo info;
    const std::optional<qint64> row = rowOf(u"Sended"_s);
    if (!row)
        return info;
    QSqlQuery q = m_db.query(u"SELECT SendDate, GuarantyDate FROM Sended WHERE Id = %1"_s.arg(*row));
    if (!q.next())
        return info;
    info.exists = true;
    info.sendDate = q.value(0).toDate();
    info.months = attribute(OrderAttribute::WarrantyLength);
    info.endDate = attribute(OrderAttribute::WarrantyEnd);
    info.presence = info.months == u"0 мес." ? u"отсутствует или закончилась"_s : u"присутствует"_s;
    const QDate end = q.value(1).toDate();
    if (end.isValid())
        info.remaining = today > end ? u"кончилась"_s : QString::number(today.daysTo(end)) + u" дней"_s;
    return info;
}

std::optional<qint64> OrderProperties::idByName(const QString& table, const QString& name) const
{
    const QVariant id = m_db.scalar(u"SELECT Id FROM %1 WHERE Name = ? ORDER BY Id"_s.arg(table), {name});
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

QString OrderProperties::badPriceMessage()
{
    return u"Цена ремонта введена неверно. "_s + Money::inputRule();
}

void OrderProperties::save(const PropertiesChanges& c)
{
    // Everything is read and checked before the first write: a price that cannot be read
    // refuses the whole save, and the writes go in one transaction, so a failure part way
    // leaves the order as it was.
    const std::optional<Money> price = c.saveRepair ? Money::parse(c.price) : Money();
    if (!price)
        throw Exception(badPriceMessage());
    const std::optional<qint64> master = c.masterName ? masterIdByName(*c.masterName) : std::nullopt;
    const std::optional<qint64> type = c.typeName ? idByName(u"Types"_s, *c.typeName) : std::nullopt;
    const std::optional<qint64> firm = c.firmName ? idByName(u"Firms"_s, *c.firmName) : std::nullopt;
    const std::optional<qint64> repairRow = c.saveRepair ? rowOf(u"Repaired"_s) : std::nullopt;
    const std::optional<qint64> issueRow =
        c.saveIssue && c.sendDate.isValid() ? rowOf(u"Sended"_s) : std::nullopt;

    m_db.transaction([&] {
        const QString order = u"MainTable"_s;
        if (master)
            m_db.setField(order, m_orderId, u"MasterId"_s, *master);
        m_db.setField(order, m_orderId, u"GetDate"_s,
                      c.intakeDate.isValid() ? QVariant(c.intakeDate) : QVariant());
        if (type)
            m_db.setField(order, m_orderId, u"Type"_s, *type);
        if (firm)
            m_db.setField(order, m_orderId, u"Firm"_s, *firm);
        m_db.setField(order, m_orderId, u"Model"_s, stored(c.model));
        m_db.setField(order, m_orderId, u"Number"_s, stored(c.serialNumber));
        m_db.setField(order, m_orderId, u"Attention1"_s, c.urgent);
        m_db.setField(order, m_orderId, u"MemoField"_s, stored(c.notes));
        m_db.setField(order, m_orderId, u"Diagnose"_s, stored(c.statedFault));
        if (repairRow) {
            m_db.setField(u"Repaired"_s, *repairRow, u"Diagnose"_s, stored(c.work));
            m_db.setField(u"Repaired"_s, *repairRow, u"Price"_s, price->toStored());
        }
        if (issueRow)
            m_db.setField(u"Sended"_s, *issueRow, u"SendDate"_s, c.sendDate);
    });
}

} // namespace korvel
