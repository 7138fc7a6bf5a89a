#pragma once

// Registering a device accepted for repair, without any widget: the lists the wizard offers,
// the receipt-number commands, the hints it shows (a master's workload, the repair price),
// the customer suggestions, the street completion, and writing the order.
//
// The order and a new customer are written in one transaction. The receipt number is
// checked before writing and guarded again by the unique index on MainTable.DocNum, so two
// desks that take the same number at the same moment cannot both succeed.
//
// Messages go through ShowInfo; the functions that refuse return what they refused.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace korvel {

class Database;
class Settings;

struct NamedItem
{
    qint64 id = 0;
    QString name;
};

// A customer on file whose name begins with the typed text. The text columns stay null
// when the row holds no value.
struct ClientMatch
{
    qint64 id = 0;
    QString name;
    QVariant address;
    QVariant homePhone;
    QVariant workPhone;
    bool blackListed = false;
    bool whiteListed = false;
};

// What the wizard collected.
struct IntakeOrder
{
    QString receiptNumber; // as typed
    QDate intakeDate;
    qint64 masterId = 0; // 0: no master assigned
    qint64 typeId = 0;
    qint64 firmId = 0;
    QString model;
    QString serialNumber;
    QString completeness;
    QString diagnose;
    QString notes;
    bool urgent = false;

    qint64 clientId = 0; // 0: a new customer, written from the fields below
    QString clientName;
    QString address;
    QString homePhone;
    QString workPhone;

    // What else belongs to the new order (its photos), written with it in one transaction.
    std::function<void(qint64 orderId)> alongside;
};

enum class IntakeOutcome
{
    Ok, // checked (validate) or written (finish, write)
    ModelMissing,
    NumberMissing,
    NumberNotInteger,
    NumberUsed,
};

struct IntakeResult
{
    IntakeOutcome outcome = IntakeOutcome::Ok;
    qint64 orderId = 0;
    qint64 clientId = 0;
    int receiptNumber = 0;
};

class Intake
{
public:
    Intake(Database& db, const Settings& settings);

    // Whether the firms and types books both hold something; tells the user otherwise.
    static bool booksReady(const Database& db);

    // Masters by short name ("Иванов И.И."), firms and types by name.
    QList<NamedItem> masters() const;
    QList<NamedItem> firms() const;
    QList<NamedItem> types() const;

    // One more than the largest receipt number; 1 for an empty register.
    int nextReceiptNumber() const;
    // The first number after the first unbroken run; nothing (and a message) when there is
    // nothing to search or the run ends at a number already taken.
    std::optional<int> findGap() const;
    // Tells the user when the text is no number or is taken; true for a free number.
    bool checkNumber(const QString& text) const;
    bool receiptNumberUsed(int number) const;

    // The orders in repair with this master, as shown beside the list; "нет" for none chosen.
    QString workload(qint64 masterId) const;
    // The repair price of the type within the firm's category, or "не задана".
    QString priceText(qint64 typeId, qint64 firmId) const;

    // Customers whose name begins with prefix, letter case aside.
    QList<ClientMatch> clientsStartingWith(const QString& prefix) const;
    // The text to append to a typed address so that its street reads as the first matching
    // street on file; empty when there is nothing to complete.
    QString streetCompletion(const QString& address) const;

    // Checks the order and writes it; refusals are shown and write nothing.
    IntakeResult finish(const IntakeOrder& order);
    // The two halves of finish(): the checks alone, and writing checked data.
    IntakeResult validate(const IntakeOrder& order) const;
    IntakeResult write(const IntakeOrder& order, int receiptNumber);

private:
    QList<NamedItem> items(const QString& sql) const;

    Database& m_db;
    const Settings& m_settings;
};

} // namespace korvel
