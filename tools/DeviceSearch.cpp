#include "tools/DeviceSearch.h"

#include "data/Database.h"
#include "register/MainTableQuery.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The main query's columns behind each attribute, as expressions a WHERE can name.
QString columnOf(SearchAttribute attribute)
{
    switch (attribute) {
    case SearchAttribute::Model:
        return u"MainTable.Model"_s;
    case SearchAttribute::FirmName:
        return u"Firms.Name"_s;
    case SearchAttribute::Number:
        return u"MainTable.Number"_s;
    case SearchAttribute::ClientName:
        return u"Clients.Name"_s;
    case SearchAttribute::ClientAddress:
        return u"Clients.Address"_s;
    case SearchAttribute::ClientHomePhone:
        return u"Clients.PhoneH"_s;
    case SearchAttribute::ClientWorkPhone:
        return u"Clients.PhoneW"_s;
    case SearchAttribute::DocNum:
        // A receipt number matches by its decimal digits: 12 finds 12, 120 and 1234.
        return u"CAST(MainTable.DocNum AS TEXT)"_s;
    }
    return u"MainTable.Model"_s;
}

} // namespace

QStringList DeviceSearch::attributeNames()
{
    return {u"Модель аппарата"_s,        u"Производитель аппарата"_s, u"Заводской номер аппарата"_s,
            u"ФИО заказчика"_s,          u"Адрес заказчика"_s,        u"Дом. телефон заказчика"_s,
            u"Раб. телефон заказчика"_s, u"Номер квитанции"_s};
}

int DeviceSearch::modeShowing(const SearchHit& hit)
{
    return hit.erased ? ModeBin : hit.status;
}

QString DeviceSearch::condition(const SearchCriteria& criteria, QVariantList& binds) const
{
    QString value = columnOf(criteria.attribute);
    if (!criteria.wholeValue) {
        value = u"substr(%1, 1, length(CAST(? AS TEXT)))"_s.arg(value);
        binds << criteria.text;
    }
    binds << criteria.text;
    const QString placeholder = u"CAST(? AS TEXT)"_s;
    if (criteria.caseSensitive)
        return u"(%1 = %2)"_s.arg(value, placeholder);
    return u"(%1)"_s.arg(m_db.dialect().equalsIgnoringCase(value, placeholder));
}

std::optional<SearchHit> DeviceSearch::first(const QString& sql, const QVariantList& binds) const
{
    QSqlQuery q = m_db.query(sql, binds);
    if (!q.next())
        return std::nullopt;
    return SearchHit{q.value(u"Id"_s).toLongLong(), q.value(u"Status"_s).toInt(),
                     q.value(u"Erased"_s).toBool()};
}

std::optional<SearchHit> DeviceSearch::findShown(const SearchCriteria& criteria, const MainState& state,
                                                 const QString& sortSql) const
{
    // The main table's own query, narrowed by one more condition before its ORDER BY, so
    // that "first" means the first row the grid shows.
    const QString shown = MainTableQuery::build(state, sortSql, m_db.dialect());
    const int orderAt = shown.lastIndexOf(u"\nORDER BY "_s);
    QVariantList binds;
    const QString match = condition(criteria, binds);
    // The select list stays whole: the sort expression may name its computed columns.
    const QString narrowed = shown.left(orderAt) + u"\n AND "_s + match + shown.mid(orderAt) + u"\nLIMIT 1"_s;
    return first(narrowed, binds);
}

std::optional<SearchHit> DeviceSearch::findAnywhere(const SearchCriteria& criteria) const
{
    // The main query's joins with no mode, period or filter: every status, every date.
    QString sql = MainTableQuery::forOrder(0);
    sql.truncate(sql.lastIndexOf(u'\n'));
    QVariantList binds;
    const QString match = condition(criteria, binds);
    return first(sql + u"\nWHERE (MainTable.Attention2 = false) AND "_s + match +
                     u"\nORDER BY MainTable.Id\nLIMIT 1"_s,
                 binds);
}

SearchOutcome DeviceSearch::search(const SearchCriteria& criteria, const MainState& state,
                                   const QString& sortSql) const
{
    SearchOutcome outcome;
    if (criteria.text.isEmpty())
        return outcome;
    if (!criteria.global) {
        const auto hit = findShown(criteria, state, sortSql);
        outcome.kind = hit ? SearchOutcome::Shown : SearchOutcome::NotFound;
        if (hit)
            outcome.hit = *hit;
        return outcome;
    }
    const auto anywhere = findAnywhere(criteria);
    if (!anywhere) {
        outcome.kind = SearchOutcome::NotFound;
        return outcome;
    }
    // The main table will show the hit's status for every month and year; the row to
    // select is the first match there, which the filter panel may still hide.
    MainState switched = state;
    switched.monthFilter = 0;
    switched.yearFilter = 0;
    switched.selectionMode = modeShowing(*anywhere);
    const auto there = findShown(criteria, switched, sortSql);
    outcome.kind = SearchOutcome::Switched;
    outcome.hit = {there ? there->orderId : 0, anywhere->status, anywhere->erased};
    return outcome;
}

} // namespace korvel
