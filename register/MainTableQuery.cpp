#include "register/MainTableQuery.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct Computed
{
    const char16_t* alias;
    const char16_t* expression;
    // The one joined table the expression reads, when it reads no other: sorted by, that
    // table's rows can be ranked alone.
    const char16_t* table = nullptr;
    ColumnType type = ColumnType::Text;
};

// The columns the main query adds to MainTable's own. RepairDate rides along in the grid's
// list of repaired orders so that the long-wait colour needs no query per painted row.
constexpr Computed computed[] = {
    {u"MasterName",
     u"(Users.LastName || ' ' || substr(Users.FirstName, 1, 1) || '.' || substr(Users.FatherName, 1, 1) || "
     u"'.')",
     u"Users"},
    {u"ClientName", u"Clients.Name", u"Clients"},
    {u"ClientHPhone", u"Clients.PhoneH", u"Clients"},
    {u"ClientWPhone", u"Clients.PhoneW", u"Clients"},
    {u"ClientAddress", u"Clients.Address", u"Clients"},
    {u"FirmName", u"Firms.Name", u"Firms"},
    {u"TypeName", u"Types.Name", u"Types"},
    {u"Name", u"(Types.Name || ' ' || Firms.Name || ' ' || MainTable.Model)"},
    {u"RepairDate",
     u"(SELECT MIN(Repaired.RepairDate) FROM Repaired WHERE Repaired.HardwareId = MainTable.Id)", nullptr,
     ColumnType::Date},
    {u"PhotoCount", u"(SELECT COUNT(*) FROM Photos WHERE Photos.HardwareId = MainTable.Id)", nullptr,
     ColumnType::Integer},
};

// Names the grid query returns in their three parts, joined by its reader: cheaper than
// the engine's || when the list runs to tens of thousands. Sorted by, they stay joined in SQL.
struct Column
{
    const char16_t* table;
    const char16_t* name;

    QString expression() const { return QString::fromUtf16(table) + u'.' + QString::fromUtf16(name); }
};

struct NameParts
{
    const char16_t* alias;
    Column parts[3];
};

constexpr NameParts nameParts[] = {
    {u"MasterName", {{u"Users", u"LastName"}, {u"Users", u"FirstName"}, {u"Users", u"FatherName"}}},
    {u"Name", {{u"Types", u"Name"}, {u"Firms", u"Name"}, {u"MainTable", u"Model"}}},
};

const NameParts* partsOf(const QString& alias)
{
    for (const NameParts& p : nameParts)
        if (alias.compare(QString::fromUtf16(p.alias), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

bool namesWord(const QString& sql, const QString& word)
{
    const QRegularExpression whole(u"\\b"_s + QRegularExpression::escape(word) + u"\\b"_s,
                                   QRegularExpression::CaseInsensitiveOption);
    return sql.contains(whole);
}

// The tables the main query joins, each by a key column of MainTable.
struct Lookup
{
    const char16_t* table;
    const char16_t* key;
};

constexpr Lookup lookups[] = {
    {u"Clients", u"ClientId"},
    {u"Users", u"MasterId"},
    {u"Types", u"Type"},
    {u"Firms", u"Firm"},
};

const Lookup* lookupOf(QStringView table)
{
    for (const Lookup& l : lookups)
        if (QStringView(l.table) == table)
            return &l;
    return nullptr;
}

// FROM the main table with its joins. Given what the rest of a statement says, only the
// joins it names: each costs a lookup per listed order, and the narrow reads that order a
// long list need two joined tables at most. A join on a key finds one row or none, so
// leaving one out never changes which orders are listed.
QString joinsFrom(const QString& mainTable, const QString* namedBy = nullptr)
{
    QString from = u"FROM "_s + mainTable;
    for (const Lookup& l : lookups) {
        const QString table = QString::fromUtf16(l.table);
        if (!namedBy || namesWord(*namedBy, table))
            from += u" LEFT JOIN %1 ON %1.Id = MainTable.%2"_s.arg(table, QString::fromUtf16(l.key));
    }
    return from;
}

const QString joins = joinsFrom(u"MainTable"_s);

QString computedColumn(const Computed& c)
{
    return QString::fromUtf16(c.expression) + u" AS "_s + QString::fromUtf16(c.alias);
}

QStringList everyColumn()
{
    QStringList columns{u"MainTable.*"_s};
    for (const Computed& c : computed)
        columns << computedColumn(c);
    return columns;
}

QStringList conditions(const MainState& state, const Dialect& dialect)
{
    QStringList lines;
    if (state.selectionMode == ModeBin) {
        lines << u"WHERE (MainTable.Erased = true)"_s;
    } else {
        lines << u"WHERE (MainTable.Status = %1)"_s.arg(state.selectionMode)
              << u" AND (MainTable.Erased = false)"_s;
    }
    if (state.selectionMode == ModeWarranty)
        lines << u" AND (MainTable.Attention2 = false)"_s;
    if (!state.filterClause.isEmpty())
        lines << u" AND "_s + state.filterClause;
    // A year, or a month of a year, as a range of dates, so that the intake-date index serves it.
    if (state.yearFilter != 0) {
        const QDate from(state.yearFilter, state.monthFilter != 0 ? state.monthFilter : 1, 1);
        const QDate to = state.monthFilter != 0 ? from.addMonths(1) : from.addYears(1);
        lines << u" AND (MainTable.GetDate >= '%1' AND MainTable.GetDate < '%2')"_s.arg(
            from.toString(u"yyyy-MM-dd"_s), to.toString(u"yyyy-MM-dd"_s));
    } else if (state.monthFilter != 0) {
        lines << u" AND (%1 = %2)"_s.arg(dialect.monthOf(u"MainTable.GetDate"_s)).arg(state.monthFilter);
    }
    return lines;
}

// A narrow read of the listed orders, the tail (an ORDER BY) after their conditions.
QString narrowRead(const QString& select, const MainState& state, const Dialect& dialect,
                   const QString& tail = {})
{
    QStringList rest = conditions(state, dialect);
    if (!tail.isEmpty())
        rest << tail;
    const QString after = rest.join(u'\n');
    const QString named = select + after;
    return QStringList{select, joinsFrom(u"MainTable"_s, &named), after}.join(u'\n');
}

// Text sorts in Russian alphabetical order. A computed column is sorted by its expression:
// PostgreSQL takes an output name in ORDER BY only when it stands alone.
QString sortExpression(const QString& sortSql, const Dialect& dialect)
{
    if (sortSql.trimmed().isEmpty())
        return u"MainTable.Id"_s;
    if (const std::optional<QString> text = MainTableQuery::sortedText(sortSql))
        return dialect.collated(*text);
    return sortSql;
}

QString ordering(const MainState& state, const QString& sortSql, const Dialect& dialect)
{
    // Empty values first when ascending, on both engines alike. The order number breaks
    // ties so that equal keys keep a stable order between refreshes.
    const QString direction = state.sortDirection == 1 ? u"ASC"_s : u"DESC"_s;
    const QString expression = sortExpression(sortSql, dialect);
    // The order number is never empty; naming where empty values go would keep PostgreSQL
    // from reading the key's index in order.
    if (expression == u"MainTable.Id")
        return u"ORDER BY MainTable.Id %1"_s.arg(direction);
    const QString nulls = state.sortDirection == 1 ? u"NULLS FIRST"_s : u"NULLS LAST"_s;
    return u"ORDER BY %1 %2 %3, MainTable.Id %2"_s.arg(expression, direction, nulls);
}

// The computed columns a sort expression names, shown or not: the engine must return them
// for the expression to read them.
QStringList computedNamedBy(const QString& sortSql)
{
    QStringList columns;
    for (const Computed& c : computed)
        if (sortSql.contains(QString::fromUtf16(c.alias), Qt::CaseInsensitive))
            columns << computedColumn(c);
    return columns;
}

// Whether the long-wait colour can apply to the list: a subquery per order otherwise
// costs as much as the rest of the row.
bool colourReadsRepairDate(const MainState& state)
{
    return state.selectionMode == ModeRepaired && state.longWaitHighlight;
}

// The select list of the grid's rows: the fields shown, the key, the master, the two flags
// and, where the colour rules read it, the repair date, with the names kept in parts where
// that is cheaper.
QString gridSelect(const MainState& state, const QString& sortSql, const QStringList& fields)
{
    QStringList columns{u"MainTable.Id"_s, u"MainTable.MasterId"_s, u"MainTable.Attention1"_s,
                        u"MainTable.Attention2"_s};
    const QStringList own = Schema::columnNames(u"MainTable"_s);
    for (const QString& field : fields)
        for (const QString& column : own)
            if (column.compare(field, Qt::CaseInsensitive) == 0 &&
                !columns.contains(u"MainTable."_s + column))
                columns << u"MainTable."_s + column;
    for (const Computed& c : computed) {
        const QString alias = QString::fromUtf16(c.alias);
        // A sort expression may name any computed column, shown or not.
        const bool forColour = alias == u"RepairDate" && colourReadsRepairDate(state);
        if (!forColour && !fields.contains(alias, Qt::CaseInsensitive) &&
            !sortSql.contains(alias, Qt::CaseInsensitive))
            continue;
        const NameParts* parts = partsOf(alias);
        if (parts && fields.contains(alias, Qt::CaseInsensitive) && !namesWord(sortSql, alias)) {
            for (int i = 0; i < 3; ++i)
                columns << parts->parts[i].expression() + u" AS "_s + MainTableQuery::partAlias(alias, i);
        } else {
            columns << computedColumn(c);
        }
    }
    return u"SELECT "_s + columns.join(u", "_s);
}

} // namespace

QString MainTableQuery::ownSort(const QString& sortSql)
{
    return Schema::isSortExpression(sortSql) ? sortSql : QString();
}

std::optional<QString> MainTableQuery::sortedText(const QString& sortSql)
{
    const QString bare = sortSql.trimmed();
    for (const Computed& c : computed) {
        const QString alias = QString::fromUtf16(c.alias);
        if (c.type == ColumnType::Text && bare.compare(alias, Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(c.expression);
    }
    QString column = bare;
    if (column.startsWith(u"MainTable."_s, Qt::CaseInsensitive))
        column = column.mid(10);
    for (const ColumnDef& c : Schema::table(u"MainTable"_s).columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0 &&
            (c.type == ColumnType::Text || c.type == ColumnType::Memo))
            return u"MainTable."_s + c.name;
    return std::nullopt;
}

std::optional<MainTableQuery::RankedSort> MainTableQuery::rankedSort(const QString& sortSql)
{
    const QString bare = sortSql.trimmed();
    for (const Computed& c : computed) {
        if (!c.table || bare.compare(QString::fromUtf16(c.alias), Qt::CaseInsensitive) != 0)
            continue;
        if (const Lookup* l = lookupOf(c.table))
            return RankedSort{QString::fromUtf16(l->table), QString::fromUtf16(l->key),
                              QString::fromUtf16(c.expression)};
    }
    return std::nullopt;
}

std::optional<MainTableQuery::PartsSort> MainTableQuery::partsSort(const QString& sortSql)
{
    const NameParts* name = partsOf(sortSql.trimmed());
    if (!name)
        return std::nullopt;
    PartsSort sort;
    sort.join = nameJoinOf(QString::fromUtf16(name->alias));
    for (int i = 0; i < 3; ++i) {
        const Column& c = name->parts[i];
        PartsSort::Part& part = sort.parts[i];
        part.column = QString::fromUtf16(c.name);
        if (const Lookup* l = lookupOf(c.table)) {
            part.table = QString::fromUtf16(l->table);
            part.key = QString::fromUtf16(l->key);
        }
    }
    return sort;
}

QString MainTableQuery::buildParts(const MainState& state, const PartsSort& sort, const Dialect& dialect)
{
    QString select = u"SELECT MainTable.Id"_s;
    for (const PartsSort::Part& part : sort.parts)
        select += u", MainTable."_s + (part.table.isEmpty() ? part.column : part.key);
    return narrowRead(select, state, dialect);
}

QString MainTableQuery::buildPartValues(const PartsSort::Part& part)
{
    return u"SELECT Id, %1 FROM %2"_s.arg(part.column, part.table);
}

QString MainTableQuery::buildRanks(const RankedSort& sort, const Dialect& dialect)
{
    return u"SELECT %1.Id, %2 FROM %1 ORDER BY %3 ASC NULLS FIRST"_s.arg(sort.table, sort.expression,
                                                                         dialect.collated(sort.expression));
}

QString MainTableQuery::buildKeys(const MainState& state, const RankedSort& sort, const Dialect& dialect)
{
    return narrowRead(u"SELECT MainTable.Id, MainTable.%1"_s.arg(sort.key), state, dialect);
}

QString MainTableQuery::buildTexts(const MainState& state, const QString& text, const Dialect& dialect)
{
    return narrowRead(u"SELECT MainTable.Id, "_s + text, state, dialect);
}

QString MainTableQuery::buildIds(const MainState& state, const QString& given, const Dialect& dialect)
{
    const QString sortSql = ownSort(given);
    return narrowRead((QStringList{u"SELECT MainTable.Id"_s} << computedNamedBy(sortSql)).join(u", "_s),
                      state, dialect, ordering(state, sortSql, dialect));
}

QString MainTableQuery::buildForGridRows(const MainState& state, const Dialect& dialect,
                                         const QStringList& fields, const QVector<qint64>& ids)
{
    QStringList lines{gridSelect(state, QString(), fields), joinsFrom(dialect.byKeyOnly(u"MainTable"_s))};
    lines << conditions(state, dialect) << u" AND MainTable.Id IN (%1)"_s.arg(Database::keyList(ids));
    return lines.join(u'\n');
}

QString MainTableQuery::partAlias(const QString& alias, int part)
{
    return alias + u"Part"_s + QString::number(part + 1);
}

bool MainTableQuery::hasParts(const QString& alias)
{
    return partsOf(alias) != nullptr;
}

MainTableQuery::NameJoin MainTableQuery::nameJoinOf(const QString& alias)
{
    return alias.compare(u"MasterName"_s, Qt::CaseInsensitive) == 0 ? NameJoin::Initials : NameJoin::Whole;
}

void MainTableQuery::appendJoined(QByteArray& out, NameJoin join, QByteArrayView a, QByteArrayView b,
                                  QByteArrayView c)
{
    // substr(x, 1, 1) of SQL: the first character, however many bytes it takes.
    auto firstCharacter = [](QByteArrayView t) {
        if (t.isEmpty())
            return t;
        const auto lead = uchar(t[0]);
        const qsizetype size = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return t.first(qMin(size, t.size()));
    };
    const bool initials = join == NameJoin::Initials;
    if (initials) {
        b = firstCharacter(b);
        c = firstCharacter(c);
    }
    // Called for two cells of every listed row: one copy into room made once, not an append
    // per piece.
    const qsizetype start = out.size();
    out.resize(start + a.size() + 1 + b.size() + 1 + c.size() + (initials ? 1 : 0));
    char* to = out.data() + start;
    auto put = [&to](QByteArrayView piece) {
        if (!piece.isEmpty())
            std::memcpy(to, piece.data(), size_t(piece.size()));
        to += piece.size();
    };
    put(a);
    *to++ = ' ';
    put(b);
    *to++ = initials ? '.' : ' ';
    put(c);
    if (initials)
        *to = '.';
}

QString MainTableQuery::forOrder(qint64 id)
{
    return (QStringList{u"SELECT "_s + everyColumn().join(u", "_s), joins,
                        u"WHERE MainTable.Id = %1"_s.arg(id)})
        .join(u'\n');
}

QString MainTableQuery::build(const MainState& state, const QString& given, const Dialect& dialect)
{
    const QString sortSql = ownSort(given);
    QStringList lines{u"SELECT "_s + everyColumn().join(u", "_s), joins};
    lines << conditions(state, dialect) << ordering(state, sortSql, dialect);
    return lines.join(u'\n');
}

QString MainTableQuery::buildForGrid(const MainState& state, const QString& given, const Dialect& dialect,
                                     const QStringList& fields)
{
    const QString sortSql = ownSort(given);
    // Only what the grid shows and the colour rules read: sorting narrow rows is about
    // twice as fast as sorting whole ones when a list runs to tens of thousands.
    QStringList lines{gridSelect(state, sortSql, fields), joins};
    lines << conditions(state, dialect) << ordering(state, sortSql, dialect);
    return lines.join(u'\n');
}

ColumnType MainTableQuery::columnType(const QString& field)
{
    if (const ColumnDef* own = Schema::table(u"MainTable"_s).column(field))
        return own->type;
    for (const Computed& c : computed)
        if (field.compare(QString::fromUtf16(c.alias), Qt::CaseInsensitive) == 0)
            return c.type;
    return ColumnType::Text;
}

} // namespace korvel
