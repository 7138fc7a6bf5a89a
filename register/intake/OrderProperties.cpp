/*
 * Holds one order in memory, answers the dialog's questions about it and writes corrections back
 * in one transaction. reload() takes guard readings of the order, repair and issue rows, then the
 * main query's record, which status(), attribute() and masterName() read. repair() and issue()
 * query the rows whose ids the guards hold. save() turns names into ids and the price into a Money
 * first, then updates through the same guards, so it depends on the latest reload(). It ends with
 * a reload() of its own.
 */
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
    // Qt's SQL drivers bind a null QString as NULL, which is why null and empty are told apart
    // here.
    return text.isNull() ? u""_s : text;
}

// The same list serves the guard's reading in reload() and the labels of a refusal in save(), so a
// column added to the repair update belongs here too.
const QList<WatchedColumn> RepairColumns = {{u"Diagnose"_s, u"Найденная неисправность"_s},
                                            {u"Price"_s, u"Цена ремонта"_s}};
const QList<WatchedColumn> IssueColumns = {{u"SendDate"_s, u"Дата выдачи аппарата"_s}};

QStringList labelsOf(const QList<WatchedColumn>& columns)
{
    QStringList labels;
    for (const WatchedColumn& c : columns)
        labels << c.label;
    return labels;
}

} // namespace

QString OrderProperties::noMaster()
{
    return u"не определен"_s;
}

OrderProperties::OrderProperties(Database& db, const Settings& settings, qint64 orderId)
    : m_db(db), m_settings(settings), m_attributes(db, settings), m_orderId(orderId)
{
    reload();
}

void OrderProperties::reload()
{
    // What a save checks is read before what the dialog shows: a change in between then
    // refuses the save instead of slipping under it.
    m_orderRow = RowGuard::read(m_db, u"MainTable"_s, m_orderId,
                                {{u"MasterId"_s, u"Мастер"_s},
                                 {u"GetDate"_s, u"Дата принятия в ремонт"_s},
                                 {u"Type"_s, u"Тип устройства"_s},
                                 {u"Firm"_s, u"Фирма-производитель"_s},
                                 {u"Model"_s, u"Модель"_s},
                                 {u"Number"_s, u"Заводской номер"_s},
                                 {u"Attention1"_s, u"срочный ремонт"_s},
                                 {u"MemoField"_s, u"Примечание"_s},
                                 {u"Diagnose"_s, u"Предварительный диагноз"_s}});
    const std::optional<qint64> repairRow = rowOf(u"Repaired"_s);
    m_repairRow = repairRow ? RowGuard::read(m_db, u"Repaired"_s, *repairRow, RepairColumns) : RowGuard();
    const std::optional<qint64> issueRow = rowOf(u"Sended"_s);
    m_issueRow = issueRow ? RowGuard::read(m_db, u"Sended"_s, *issueRow, IssueColumns) : RowGuard();
    // Emptied first, so an order that is no longer found leaves an empty record and not the
    // previous reading. status() then gives 0, since an absent field reads as an invalid QVariant.
    m_order = QSqlRecord();
    QSqlQuery q = m_db.query(MainTableQuery::forOrder(m_orderId));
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
    // COALESCE keeps one missing name part from turning the whole text into NULL. The dots are
    // added regardless: a first name but no patronymic gives "Иванов И..". Sorting goes by the
    // full name and then Id, so masters who share a short name keep a steady order.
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
    // Zero is a real answer, stored as "no master". nullopt means the name is not on file, and
    // save() then leaves the column alone.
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
        // The last three values go in with one arg() call, which fills them in a single pass; a
        // part name that itself holds something like "%3" is therefore left as it is.
        s.lines << u"%1. %2 (%3%4)"_s.arg(s.count).arg(q.value(0).toString(), price.text(), suffix);
    }
    s.countText = QString::number(s.count) + u" шт."_s;
    s.sumText = total.text() + suffix;
    return s;
}

std::optional<qint64> OrderProperties::rowOf(const QString& table) const
{
    // MIN over no rows still returns one row, holding NULL, which becomes nullopt here. If the
    // order has several rows in the table, the one with the lowest id is used.
    const QVariant id =
        m_db.scalar(u"SELECT MIN(Id) FROM %1 WHERE HardwareId = %2"_s.arg(table).arg(m_orderId));
    return id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
}

RepairInfo OrderProperties::repair() const
{
    RepairInfo info;
    if (!m_repairRow.exists())
        return info;
    // Read by the id the guard holds and not by the order, so the dialog shows the same row that
    // save() would write. The row can vanish after the guard's reading, which the test of next()
    // catches.
    QSqlQuery q = m_db.query(u"SELECT Diagnose, Price FROM Repaired WHERE Id = %1"_s.arg(m_repairRow.id()));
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
    if (!m_issueRow.exists())
        return info;
    QSqlQuery q =
        m_db.query(u"SELECT SendDate, GuarantyDate FROM Sended WHERE Id = %1"_s.arg(m_issueRow.id()));
    if (!q.next())
        return info;
    info.exists = true;
    info.sendDate = q.value(0).toDate();
    info.months = attribute(OrderSummaryCode::WarrantyLength);
    info.endDate = attribute(OrderSummaryCode::WarrantyEnd);
    info.presence = info.months == u"0 мес." ? u"отсутствует или закончилась"_s : u"присутствует"_s;
    const QDate end = q.value(1).toDate();
    // The last day still counts: on the end date itself the text is "0 дней", and the day after it
    // is "кончилась". Without an end date the text stays empty.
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
    // refuses the whole save, and the writes go in one transaction, so a failure or another
    // desk's change found part way leaves the order as it was.
    const std::optional<Money> price = c.saveRepair ? Money::parse(c.price) : Money();
    // With the repair fields closed the price is a default Money, so this refuses only a text that
    // was open for editing and could not be read.
    if (!price)
        throw Exception(badPriceMessage());
    const std::optional<qint64> master = c.masterName ? masterIdByName(*c.masterName) : std::nullopt;
    const std::optional<qint64> type = c.typeName ? idByName(u"Types"_s, *c.typeName) : std::nullopt;
    const std::optional<qint64> firm = c.firmName ? idByName(u"Firms"_s, *c.firmName) : std::nullopt;

    // The repair or issue row gone (a return to rework) or come is a change of the order,
    // not its end; one that was missing and still is has nothing to write into.
    const auto updatePart = [this](const QString& table, const RowGuard& row,
                                   const QList<WatchedColumn>& columns, const RowGuard::Values& values) {
        // This runs inside the transaction, after the order's own update, so a throw from here
        // undoes that update too.
        if (!row.exists()) {
            if (rowOf(table))
                throw RowChanged(false, labelsOf(columns));
            return;
        }
        try {
            row.update(m_db, values);
        } catch (const RowChanged& refused) {
            // Changed contents are passed on as they are. A vanished row is reported with gone()
            // false, because the dialog closes on gone() while the order itself still exists.
            if (!refused.gone())
                throw;
            throw RowChanged(false, labelsOf(columns));
        }
    };
    m_db.transaction([&] {
        RowGuard::Values order;
        if (master)
            order.append({u"MasterId"_s, *master});
        // Unlike master, type and firm, the date is part of every save: an empty field stores NULL
        // over the old date.
        order.append({u"GetDate"_s, c.intakeDate.isValid() ? QVariant(c.intakeDate) : QVariant()});
        if (type)
            order.append({u"Type"_s, *type});
        if (firm)
            order.append({u"Firm"_s, *firm});
        order.append({u"Model"_s, stored(c.model)});
        order.append({u"Number"_s, stored(c.serialNumber)});
        order.append({u"Attention1"_s, c.urgent});
        order.append({u"MemoField"_s, stored(c.notes)});
        order.append({u"Diagnose"_s, stored(c.statedFault)});
        // First of the three updates, so a deleted order is reported as gone before the repair or
        // issue check can report a mere change.
        m_orderRow.update(m_db, order);
        if (c.saveRepair)
            updatePart(u"Repaired"_s, m_repairRow, RepairColumns,
                       {{u"Diagnose"_s, stored(c.work)}, {u"Price"_s, price->toStored()}});
        // A cleared issue date is skipped, and the row keeps the date it had.
        if (c.saveIssue && c.sendDate.isValid())
            updatePart(u"Sended"_s, m_issueRow, IssueColumns, {{u"SendDate"_s, c.sendDate}});
    });
    // The next save checks against the order as this one left it.
    reload();
}

} // namespace korvel
