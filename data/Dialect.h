#pragma once

// What differs between the two engines, and nothing else. Every statement of the program is
// written once in SQL that both SQLite and PostgreSQL accept (|| for concatenation, substr,
// CASE, true/false, standard joins); the few spots where they part ways ask the dialect.

#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {

enum class ColumnType
{
    Key, // auto-number primary key
    Integer,
    Real, // number with a fraction (prices, pay)
    Text,
    Memo,
    Boolean,
    Date,
    Blob, // bytes: pictures
};

class Dialect
{
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // Qt SQL driver name.
    virtual QString driver() const = 0;
    virtual QString columnType(ColumnType type) const = 0;
    // Whole-number year and month of a date expression.
    virtual QString yearOf(const QString& dateExpr) const = 0;
    virtual QString monthOf(const QString& dateExpr) const = 0;
    // A text expression to sort in Russian alphabetical order (ORDER BY only).
    virtual QString collated(const QString& textExpr) const = 0;
    // Case-insensitive equality of a column and a bound parameter, also for Cyrillic text.
    virtual QString equalsIgnoringCase(const QString& column, const QString& placeholder) const = 0;
    // A table in FROM whose rows are found by their keys alone, though other conditions name
    // an index: reading a few hundred scattered rows, the index is a second lookup per row.
    virtual QString byKeyOnly(const QString& table) const = 0;
    // A statement that writes a compact copy of the open database into another file, or an
    // empty text when the engine has no such thing.
    virtual QString vacuumInto(const QString& path) const = 0;
    // Reclaims the space of deleted rows in place (outside any transaction).
    virtual QString vacuum() const = 0;
    // One row, one column: the size of the open database in bytes.
    virtual QString databaseSize() const = 0;
    // What to add to an INSERT so that it yields the new key as a row; empty when the driver
    // reports the key itself (lastInsertId).
    virtual QString returningKey() const = 0;
    bool insertReturnsKey() const { return !returningKey().isEmpty(); }
    // Statements that open a transaction which writes. Such transactions run one at a time
    // across every desk, so work that reads and then writes what it read (the recycle bin's
    // count and its oldest entry) never acts on a state another desk is changing.
    virtual QStringList beginTransaction() const = 0;
    virtual bool isFileBased() const = 0;

    static std::unique_ptr<Dialect> forEngine(const QString& engine);
};

class SqliteDialect final : public Dialect
{
public:
    QString name() const override;
    QString driver() const override;
    QString columnType(ColumnType type) const override;
    QString yearOf(const QString& dateExpr) const override;
    QString monthOf(const QString& dateExpr) const override;
    QString collated(const QString& textExpr) const override;
    QString equalsIgnoringCase(const QString& column, const QString& placeholder) const override;
    QString byKeyOnly(const QString& table) const override;
    QString vacuumInto(const QString& path) const override;
    QString vacuum() const override;
    QString databaseSize() const override;
    QString returningKey() const override;
    QStringList beginTransaction() const override;
    bool isFileBased() const override { return true; }
};

class PostgresDialect final : public Dialect
{
public:
    QString name() const override;
    QString driver() const override;
    QString columnType(ColumnType type) const override;
    QString yearOf(const QString& dateExpr) const override;
    QString monthOf(const QString& dateExpr) const override;
    QString collated(const QString& textExpr) const override;
    QString equalsIgnoringCase(const QString& column, const QString& placeholder) const override;
    QString byKeyOnly(const QString& table) const override;
    QString vacuumInto(const QString& path) const override;
    QString vacuum() const override;
    QString databaseSize() const override;
    QString returningKey() const override;
    QStringList beginTransaction() const override;
    bool isFileBased() const override { return false; }
};

} // namespace korvel
