#pragma once

// The manufacturer categories and their firms as the reference book reads and writes them.
// Names are unique: firm names over the whole book, category names among categories.

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct CategoryRow
{
    qint64 id = 0;
    QString name;
    int firmCount = 0;
};

struct FirmRow
{
    qint64 id = 0;
    qint64 category = 0;
    QString name;
    int orderCount = 0; // orders of any status that name the firm
};

class FirmsBook
{
public:
    explicit FirmsBook(Database& db) : m_db(db) {}

    // Categories in table order, each with the number of its firms.
    QList<CategoryRow> categories() const;
    // The firms of a category by name, each with the number of orders naming it.
    QList<FirmRow> firms(qint64 category) const;
    std::optional<QString> categoryName(qint64 id) const;

    bool categoryExists(const QString& name) const;
    bool firmExists(const QString& name) const;
    // The first firm whose name begins with prefix, letter case aside.
    std::optional<FirmRow> firstFirmStartingWith(const QString& prefix) const;

    // Both refuse a name that exists already and then return nothing.
    std::optional<qint64> addCategory(const QString& name);
    std::optional<qint64> addFirm(qint64 category, const QString& name);
    void moveFirm(qint64 firm, qint64 category);
    // Rename the line still called oldName as the tree showed it; RowChanged, writing
    // nothing, when another desk renamed or deleted it meanwhile.
    void renameCategory(qint64 id, const QString& oldName, const QString& name);
    void renameFirm(qint64 id, const QString& oldName, const QString& name);

    bool firmInUse(qint64 firm) const;
    bool categoryHasFirmInUse(qint64 category) const;
    // Deletes the category with its firms and its prices for every device type.
    void deleteCategory(qint64 category);
    void deleteFirm(qint64 firm);

private:
    Database& m_db;
};

} // namespace korvel
