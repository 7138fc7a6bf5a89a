/*
 * Implements optimistic locking for one row: a guard keeps the values it read, and condition()
 * puts them into the WHERE of a later UPDATE or DELETE. A count of no affected rows sends control
 * to refuse(), which reads the row again through difference() and throws the result. SaveOrTell()
 * catches that exception around a whole save and shows its message.
 */
#include "data/RowGuard.h"

#include "data/Database.h"
#include "data/Interaction.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// NULL equals NULL and nothing else, the rule condition() expresses with IS NULL.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

QString messageOf(bool gone, const QStringList& changed)
{
    return gone ? RowChanged::goneText() : RowChanged::changedText(changed);
}

} // namespace

// The base is initialized before the members, so messageOf() still sees the full list before it is
// moved into m_changed.
RowChanged::RowChanged(bool gone, QStringList changed)
    : Exception(messageOf(gone, changed)), m_gone(gone), m_changed(std::move(changed))
{}

QString RowChanged::changedText(const QStringList& labels)
{
    QString text = u"Данные изменены на другом рабочем месте. Ваши исправления не сохранены, "
                   u"загружены новые значения."_s;
    if (!labels.isEmpty())
        text += u" Изменились поля: «"_s + labels.join(u"», «"_s) + u"»."_s;
    return text;
}

QString RowChanged::goneText()
{
    return u"Запись удалена на другом рабочем месте. Ваши исправления не сохранены."_s;
}

// The row is taken to exist without asking the database. values must hold one entry per column in
// the same order, because condition() pairs them by index.
RowGuard::RowGuard(QString table, qint64 id, QList<WatchedColumn> columns, QVariantList values)
    : m_table(std::move(table)), m_id(id), m_columns(std::move(columns)), m_values(std::move(values)),
      m_exists(true)
{}

// The SELECT lists the columns in the order given, which ties value i to column i. For a missing
// row the table and id are kept while the values stay empty, so a later update() can still report
// on that row.
RowGuard RowGuard::read(const Database& db, const QString& table, qint64 id, QList<WatchedColumn> columns)
{
    QStringList names;
    for (const WatchedColumn& c : columns)
        names << c.name;
    // Table and column names come from the program's own code, never from a user.
    QSqlQuery q = db.query(u"SELECT %1 FROM %2 WHERE Id = %3"_s.arg(names.join(u", "_s), table).arg(id));
    RowGuard guard;
    guard.m_table = table;
    guard.m_id = id;
    guard.m_columns = std::move(columns);
    if (q.next()) {
        guard.m_exists = true;
        for (qsizetype i = 0; i < names.size(); ++i)
            guard.m_values << q.value(int(i));
    }
    return guard;
}

QVariant RowGuard::value(const QString& column) const
{
    for (qsizetype i = 0; i < m_columns.size() && i < m_values.size(); ++i)
        if (m_columns.at(i).name == column)
            return m_values.at(i);
    return {};
}

// A comparison with NULL by "=" is not true in SQL, hence the separate IS NULL, which takes no
// bind. For id 7 with Name "A" and a NULL Phone the result is "Id = 7 AND Name = ? AND Phone IS
// NULL", and one value is added to binds.
QString RowGuard::condition(QVariantList& binds) const
{
    // Each value goes back exactly as the engine gave it, so equal reads compare equal.
    QString sql = u"Id = %1"_s.arg(m_id);
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const QVariant& v = m_values.at(i);
        if (v.isNull()) {
            sql += u" AND %1 IS NULL"_s.arg(m_columns.at(i).name);
        } else {
            sql += u" AND %1 = ?"_s.arg(m_columns.at(i).name);
            binds << v;
        }
    }
    return sql;
}

void RowGuard::update(Database& db, const Values& values) const
{
    if (!m_exists)
        refuse(db);
    QStringList sets;
    QVariantList binds;
    for (const auto& [column, value] : values) {
        sets << column + u" = ?"_s;
        binds << value;
    }
    // Placeholders are filled by position: the SET values are already in binds, and condition()
    // appends its own after them.
    const QString sql = u"UPDATE %1 SET %2 WHERE "_s.arg(m_table, sets.join(u", "_s)) + condition(binds);
    QSqlQuery q = db.query(sql, binds);
    // SQLite and PostgreSQL count the rows matched, even when the new values equal the old, so
    // saving without an edit is not refused.
    if (q.numRowsAffected() < 1)
        refuse(db);
}

// Pairs values with columns by position; whatever is left over in the longer list is ignored.
void RowGuard::updateAll(Database& db, const QVariantList& values) const
{
    Values pairs;
    for (qsizetype i = 0; i < m_columns.size() && i < values.size(); ++i)
        pairs.append({m_columns.at(i).name, values.at(i)});
    update(db, pairs);
}

void RowGuard::remove(Database& db) const
{
    if (!m_exists)
        refuse(db);
    QVariantList binds;
    const QString sql = u"DELETE FROM %1 WHERE "_s.arg(m_table) + condition(binds);
    QSqlQuery q = db.query(sql, binds);
    if (q.numRowsAffected() < 1)
        refuse(db);
}

// A guard without a table reports the row as gone. If the row was absent at reading but exists
// now, all labels are named. The list can be empty when the other desk's change was undone before
// this second read.
RowChanged RowGuard::difference(const Database& db) const
{
    if (m_table.isEmpty())
        return RowChanged(true, {});
    const RowGuard now = read(db, m_table, m_id, m_columns);
    if (!now.m_exists)
        return RowChanged(true, {});
    QStringList changed;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const bool same = m_exists && sameValue(m_values.at(i), now.m_values.at(i));
        // Several columns may share a label, which the message should name once.
        if (!same && !changed.contains(m_columns.at(i).label))
            changed << m_columns.at(i).label;
    }
    return RowChanged(false, changed);
}

void RowGuard::refuse(const Database& db) const
{
    throw difference(db);
}

// Only RowChanged is handled here; other exceptions from save() pass on to the caller.
std::optional<RowChanged> SaveOrTell(const QString& caption, const std::function<void()>& save)
{
    try {
        save();
    } catch (const RowChanged& refused) {
        ShowInfo(refused.message(), caption, true);
        return refused;
    }
    return std::nullopt;
}

} // namespace korvel
