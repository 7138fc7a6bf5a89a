#pragma once

// Device types and the repair price of each type within each manufacturer category.
// A pair without a Prices row has no price; the text "0" entered as a price removes it.

#include "data/Money.h"
#include "data/RowGuard.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct NamedRow
{
    qint64 id = 0;
    QString name;
};

class TypesBook
{
public:
    explicit TypesBook(Database& db) : m_db(db) {}

    QList<NamedRow> types() const;      // table order
    QList<NamedRow> categories() const; // table order
    std::optional<QString> categoryName(qint64 id) const;

    // Every price of the list in one pass, keyed by (type, category).
    QHash<QPair<qint64, qint64>, Money> prices() const;
    std::optional<Money> price(qint64 type, qint64 category) const;
    // The pair's price row as the price entry opens on it (exists() false: no price yet).
    RowGuard watchPrice(qint64 type, qint64 category) const;
    static std::optional<Money> priceOf(const RowGuard& read);
    // Stores the typed price; "0" deletes the pair's price. A text that is not a number in
    // the locale's format throws and stores nothing. So does another desk's change of the
    // pair's price since the reading, with RowChanged.
    void setPrice(const RowGuard& read, qint64 type, qint64 category, const QString& text);
    static QString badPriceMessage();

    bool typeExists(const QString& name) const;
    // Refuses a name that exists already and then returns nothing.
    std::optional<qint64> addType(const QString& name);
    // Renames the type still called oldName as the list showed it; RowChanged, writing
    // nothing, when another desk renamed or deleted it meanwhile.
    void renameType(qint64 id, const QString& oldName, const QString& newName);
    bool typeInUse(qint64 type) const;
    // Deletes the type with its prices in every category.
    void deleteType(qint64 type);

private:
    Database& m_db;
};

} // namespace korvel
