#pragma once

// The device search: the first order whose chosen attribute begins with (or equals) the
// typed text, either among the rows the main table shows now or over every order. The text
// is always bound; the begins-with test is a substr comparison, so no pattern characters
// need escaping.

#include "register/MainState.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

class Database;

enum class SearchAttribute
{
    Model,
    FirmName,
    Number,
    ClientName,
    ClientAddress,
    ClientHomePhone,
    ClientWorkPhone,
    DocNum,
};

struct SearchCriteria
{
    SearchAttribute attribute = SearchAttribute::Model;
    QString text;
    bool caseSensitive = false;
    bool wholeValue = false;
    bool global = false;
};

struct SearchHit
{
    qint64 orderId = 0;
    int status = 0;
    bool erased = false;
};

struct SearchOutcome
{
    enum Kind
    {
        Nothing,  // empty text: no search, no message
        NotFound, // the message is due
        Shown,    // orderId is among the rows shown now: select it
        Switched, // a whole-database hit: show status (the bin when erased) for every
                  // month and year, then select orderId, 0 when the filters hide every match
    };
    Kind kind = Nothing;
    SearchHit hit;
};

class DeviceSearch
{
public:
    explicit DeviceSearch(const Database& db) : m_db(db) {}

    // The items of "Что искать", in the order of SearchAttribute.
    static QStringList attributeNames();

    // sortSql: the sort expression of the main table's sorted column (empty: by number).
    SearchOutcome search(const SearchCriteria& criteria, const MainState& state,
                         const QString& sortSql) const;

    // The first match in the main table's rows for this state, in their order.
    std::optional<SearchHit> findShown(const SearchCriteria& criteria, const MainState& state,
                                       const QString& sortSql) const;
    // The first match over every order that is not a warranty case, by order number.
    std::optional<SearchHit> findAnywhere(const SearchCriteria& criteria) const;

    // The mode that shows an order: its status, or the recycle bin when it lies there.
    static int modeShowing(const SearchHit& hit);

private:
    QString condition(const SearchCriteria& criteria, QVariantList& binds) const;
    std::optional<SearchHit> first(const QString& sql, const QVariantList& binds) const;

    const Database& m_db;
};

} // namespace korvel
