#pragma once

// Saving over a row that another desk may have changed since a dialog read it.
//
// The dialog reads the columns it will write (RowGuard::read) before it shows them, and
// saves through update(): one UPDATE whose WHERE holds each of those columns at the value
// read. The engine checks and writes in one step, so no other writer of the table has to
// cooperate, and columns the dialog does not write (an order's status, say) may change
// meanwhile without refusing the save. When no row matches, nothing is written and
// RowChanged is thrown, naming the fields that differ now or saying the row is gone; thrown
// inside Database::transaction it undoes what the transaction wrote before.

#include "core/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace korvel {

class Database;

struct WatchedColumn
{
    QString name;  // the table's column
    QString label; // the field as the dialog names it, for the message
};

// A save refused because the row is no longer as it was read.
class RowChanged : public Exception
{
public:
    // gone: the row was deleted; otherwise changed names the fields that differ (may be empty).
    RowChanged(bool gone, QStringList changed);
    bool gone() const { return m_gone; }
    const QStringList& changed() const { return m_changed; }
    QStringList classChain() const override
    {
        return Exception::classChain() << QStringLiteral("RowChanged");
    }

    static QString changedText(const QStringList& labels);
    static QString goneText();

private:
    bool m_gone;
    QStringList m_changed;
};

class RowGuard
{
public:
    using Values = QList<std::pair<QString, QVariant>>;

    // Guards nothing: exists() is false.
    RowGuard() = default;
    // What the caller read of the row itself (a name shown in a list).
    RowGuard(QString table, qint64 id, QList<WatchedColumn> columns, QVariantList values);

    // Reads the watched columns of the row with the key id; exists() is false when there is none.
    static RowGuard read(const Database& db, const QString& table, qint64 id, QList<WatchedColumn> columns);

    bool exists() const { return m_exists; }
    qint64 id() const { return m_id; }
    const QString& table() const { return m_table; }
    // A watched column as read; a null variant for an unknown column or a missing row.
    QVariant value(const QString& column) const;

    // Writes the columns, unless the row changed or vanished since it was read: then
    // throws RowChanged, having written nothing.
    void update(Database& db, const Values& values) const;
    // The same for every watched column, the values in their order.
    void updateAll(Database& db, const QVariantList& values) const;
    // Deletes the row on the same terms.
    void remove(Database& db) const;

    // What differs between the row as read and as it stands now.
    RowChanged difference(const Database& db) const;

private:
    QString condition(QVariantList& binds) const;
    [[noreturn]] void refuse(const Database& db) const;

    QString m_table;
    qint64 m_id = 0;
    QList<WatchedColumn> m_columns;
    QVariantList m_values;
    bool m_exists = false;
};

// Runs save(). When it is refused because another desk changed or deleted the row, shows
// the reason under the caption and returns the refusal; nothing when it saved.
std::optional<RowChanged> SaveOrTell(const QString& caption, const std::function<void()>& save);

} // namespace korvel
