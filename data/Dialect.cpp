#include "data/Dialect.h"

#include "core/Exception.h"
#include "data/RussianCollation.h"

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
// The key of the advisory lock that serialises write transactions ("Korvel2" in ASCII).
constexpr qint64 RegisterLockKey = 0x4B6F7276656C32;
} // namespace

std::unique_ptr<Dialect> Dialect::forEngine(const QString& engine)
{
    const QString e = engine.trimmed().toLower();
    if (e.isEmpty() || e == u"sqlite")
        return std::make_unique<SqliteDialect>();
    if (e == u"postgresql" || e == u"postgres")
        return std::make_unique<PostgresDialect>();
    throw DatabaseError(u"Неизвестный тип сервера базы данных: %1"_s.arg(engine));
}

QString SqliteDialect::name() const
{
    return u"sqlite"_s;
}

QString SqliteDialect::driver() const
{
    return u"QSQLITE"_s;
}

QString SqliteDialect::columnType(ColumnType type) const
{
    switch (type) {
    case ColumnType::Key:
        return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return u"INTEGER"_s;
    case ColumnType::Real:
        return u"REAL"_s;
    case ColumnType::Text:
    case ColumnType::Memo:
        return u"TEXT"_s;
    case ColumnType::Date:
        return u"DATE"_s;
    case ColumnType::Blob:
        return u"BLOB"_s;
    }
    return u"TEXT"_s;
}

QString SqliteDialect::yearOf(const QString& dateExpr) const
{
    return u"CAST(strftime('%Y', %1) AS INTEGER)"_s.arg(dateExpr);
}

QString SqliteDialect::monthOf(const QString& dateExpr) const
{
    return u"CAST(strftime('%m', %1) AS INTEGER)"_s.arg(dateExpr);
}

QString SqliteDialect::collated(const QString& textExpr) const
{
    // Registered on every connection the program opens (Database::registerFunctions).
    return u"%1 COLLATE %2"_s.arg(textExpr, QLatin1StringView(RussianCollationName));
}

QString SqliteDialect::byKeyOnly(const QString& table) const
{
    // The rowid is no index: NOT INDEXED leaves key lookups in place.
    return table + u" NOT INDEXED"_s;
}

QString SqliteDialect::equalsIgnoringCase(const QString& column, const QString& placeholder) const
{
    // SQLite's own lower() only folds ASCII; the connection registers a Unicode-aware one.
    return u"korvel_lower(%1) = korvel_lower(%2)"_s.arg(column, placeholder);
}

QString SqliteDialect::vacuumInto(const QString& path) const
{
    QString quoted = path;
    quoted.replace(u'\'', u"''"_s);
    return u"VACUUM INTO '%1'"_s.arg(quoted);
}

QString SqliteDialect::vacuum() const
{
    return u"VACUUM"_s;
}

QString SqliteDialect::databaseSize() const
{
    return u"SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"_s;
}

QString SqliteDialect::returningKey() const
{
    return {};
}

QStringList SqliteDialect::beginTransaction() const
{
    // The write lock up front: a deferred transaction that reads first cannot wait for it
    // later and fails at once when another desk writes.
    return {u"BEGIN IMMEDIATE"_s};
}

QString PostgresDialect::name() const
{
    return u"postgresql"_s;
}

QString PostgresDialect::driver() const
{
    return u"QPSQL"_s;
}

QString PostgresDialect::columnType(ColumnType type) const
{
    switch (type) {
    case ColumnType::Key:
        return u"SERIAL PRIMARY KEY"_s;
    case ColumnType::Integer:
        return u"INTEGER"_s;
    case ColumnType::Boolean:
        return u"BOOLEAN"_s;
    case ColumnType::Real:
        return u"DOUBLE PRECISION"_s;
    case ColumnType::Text:
    case ColumnType::Memo:
        return u"TEXT"_s;
    case ColumnType::Date:
        return u"DATE"_s;
    case ColumnType::Blob:
        return u"BYTEA"_s;
    }
    return u"TEXT"_s;
}

QString PostgresDialect::yearOf(const QString& dateExpr) const
{
    return u"CAST(EXTRACT(YEAR FROM %1) AS INTEGER)"_s.arg(dateExpr);
}

QString PostgresDialect::monthOf(const QString& dateExpr) const
{
    return u"CAST(EXTRACT(MONTH FROM %1) AS INTEGER)"_s.arg(dateExpr);
}

QString PostgresDialect::collated(const QString& textExpr) const
{
    return u"%1 COLLATE \"ru-x-icu\""_s.arg(textExpr);
}

QString PostgresDialect::byKeyOnly(const QString& table) const
{
    // The server weighs the key's index against the others itself.
    return table;
}

QString PostgresDialect::equalsIgnoringCase(const QString& column, const QString& placeholder) const
{
    return u"lower(%1) = lower(%2)"_s.arg(column, placeholder);
}

QString PostgresDialect::vacuumInto(const QString&) const
{
    return {};
}

QString PostgresDialect::vacuum() const
{
    return u"VACUUM"_s;
}

QString PostgresDialect::databaseSize() const
{
    return u"SELECT pg_database_size(current_database())"_s;
}

QString PostgresDialect::returningKey() const
{
    return u" RETURNING Id"_s;
}

QStringList PostgresDialect::beginTransaction() const
{
    // Rows alone lock too little: two desks trimming the recycle bin both count it and both
    // pick the same oldest entry. A lock of this database, held to commit or rollback, lets
    // one desk's transaction through at a time, as SQLite's write lock does.
    return {u"BEGIN"_s, u"SELECT pg_advisory_xact_lock(%1)"_s.arg(RegisterLockKey)};
}

} // namespace korvel
