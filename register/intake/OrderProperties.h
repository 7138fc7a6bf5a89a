#pragma once

// One order as the properties dialog shows it, and saving the corrections: the intake data
// on the order itself, the work done and its price on the order's repair row, the issue
// date on its issue row. Each column is written by a statement of its own, all of them in
// one transaction.
//
// An order may lack the rows its status implies (no client, no repair or issue row): such
// parts read as empty and nothing is ever written into a row that does not exist.
//
// The three rows are written only while they still hold what was read of them: a save over
// another desk's change throws RowChanged and writes nothing at all.

#include "data/RowGuard.h"
#include "register/OrderAttribute.h"
#include "register/intake/Intake.h"

#include <QDate>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

namespace korvel {

class Database;
class Settings;

struct PartsSummary
{
    QStringList lines; // "1. name (price руб.)"
    int count = 0;
    QString countText; // "2 шт."
    QString sumText;   // "150 руб."
};

struct RepairInfo
{
    bool exists = false;
    QString work;
    QString price; // decimal text, "0" when the row holds none
};

struct IssueInfo
{
    bool exists = false;
    QDate sendDate;
    QString presence;  // "присутствует" / "отсутствует или закончилась"
    QString months;    // "6 мес."
    QString endDate;   // the warranty's last day as text
    QString remaining; // "12 дней" / "кончилась"
};

// The dialog's fields at "сохранить". A list without a choice leaves its column alone.
struct PropertiesChanges
{
    std::optional<QString> masterName; // a short name, or the "не определен" entry
    QDate intakeDate;                  // invalid: stored as empty
    std::optional<QString> typeName;
    std::optional<QString> firmName;
    QString model;
    QString serialNumber;
    bool urgent = false;
    QString notes;
    QString statedFault;

    bool saveRepair = false; // the repair fields were open for editing
    QString work;
    QString price; // as typed; refused unless Money::parse reads it

    bool saveIssue = false; // the issue date was open for editing
    QDate sendDate;
};

class OrderProperties
{
public:
    // The first entry of the masters list, standing for "no master".
    static QString noMaster();

    OrderProperties(Database& db, const Settings& settings, qint64 orderId);

    // Reads the order afresh; a save then checks the rows against this reading.
    void reload();

    qint64 orderId() const { return m_orderId; }
    // The order's row of the main query; empty when the order is gone.
    const QSqlRecord& order() const { return m_order; }
    int status() const;
    QString attribute(int code) const;

    // The state as the selection mode names it.
    static QString stateText(int selectionMode);
    // The client's quality by the order summary's priority code; empty for an unknown code.
    static QString qualityText(const QString& priority);

    // Masters by short name, in the order of their full names.
    QList<NamedItem> masters() const;
    QStringList typeNames() const;
    QStringList firmNames() const;
    // The short name of the order's master; empty when the order has none or it is gone.
    QString masterName() const;
    // The master whose short name this is, the first in full-name order; 0 for noMaster().
    std::optional<qint64> masterIdByName(const QString& shortName) const;

    PartsSummary parts() const;
    RepairInfo repair() const;
    IssueInfo issue(const QDate& today) const;

    // Writes the changes, all or none. Throws Exception, writing nothing, when the repair
    // price cannot be read, and RowChanged when another desk changed what is written since
    // the last reading (gone() only when the order itself was deleted).
    void save(const PropertiesChanges& changes);
    static QString badPriceMessage();

private:
    QStringList names(const QString& table) const;
    std::optional<qint64> rowOf(const QString& table) const;
    std::optional<qint64> idByName(const QString& table, const QString& name) const;

    Database& m_db;
    const Settings& m_settings;
    OrderAttribute m_attributes;
    qint64 m_orderId;
    QSqlRecord m_order;
    RowGuard m_orderRow;
    RowGuard m_repairRow;
    RowGuard m_issueRow;
};

} // namespace korvel
