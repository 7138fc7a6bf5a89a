// Times the main table on a register of 100,000 orders (--orders=N for another size;
// --table-only prints only the table of first screens and stalls at the end): a refresh in each selection
// mode, one pass over every row and column of mode 2 with the long-wait colour on (what painting the whole
// grid asks of the model), and the same main query run bare through SQLite, so the cost of our refresh can be
// read against the engine's own. The archive is also run as it was before the indexes and page cache of
// schema version 2 (the old query on a copy of the register with the old indexes), and at the end the ratios
// are printed from CPU times: our refresh against the best bare query, and that query against the old one.
// With KORVEL_TEST_PG set, the archive is also listed from a copy on that server, with the
// server's EXPLAIN ANALYZE of the lists' statements.

#include "bench/StallTable.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"
#include "register/SampleRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

#ifdef KORVEL_BENCH_PG
#include "register/WarrantyPass.h"
#include "tests/support/TestDatabase.h"
#endif

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

// 100,000 orders unless the command line asks for another size (--orders=N).
int LargeOrders = 100000;

// The register of one size has a name of its own, so that sizes are kept side by side.
QString sized(const QString& name)
{
    return LargeOrders == 100000 ? name : name + u'-' + QString::number(LargeOrders);
}

QString benchFile(const QString& name)
{
    return QDir(QStringLiteral(KORVEL_BENCH_DIR)).filePath(name);
}

Database& largeRegister()
{
    static std::unique_ptr<Database> db = [] {
        const QString path = benchFile(sized(u"large-register"_s) + u".dat"_s);
        const bool fresh = !QFile::exists(path);
        auto d = Database::openSqlite(path);
        if (fresh) {
            Schema::create(*d);
            SampleRegister::fill(*d, LargeOrders);
        }
        Schema::upgrade(*d); // a register made by an older build
        return d;
    }();
    return *db;
}

// The same orders with the indexes of schema version 1, for the figures from before.
QString registerBefore()
{
    QString path = benchFile(sized(u"large-register-v1"_s) + u".dat"_s);
    if (QFile::exists(path))
        return path;
    Database& now = largeRegister();
    now.exec(now.dialect().vacuumInto(path));
    auto old = Database::openSqlite(path);
    QStringList v1;
    for (const SchemaObject& o : Schema::objects(old->dialect(), 1))
        if (o.type == u"index")
            v1 << o.name;
    for (const SchemaObject& o : Schema::objects(old->dialect()))
        if (o.type == u"index" && !v1.contains(o.name))
            old->exec(u"DROP INDEX "_s + o.name);
    QStringList current;
    for (const SchemaObject& o : Schema::objects(old->dialect()))
        current << o.name;
    for (const SchemaObject& o : Schema::objects(old->dialect(), 1))
        if (o.type == u"index" && !current.contains(o.name))
            old->exec(o.sql);
    old->exec(u"UPDATE SchemaInfo SET Version = 1"_s);
    return path;
}

// The archive's grid query as the program ran it before: names joined by SQLite, the repair
// date from an index without the date.
const char* const ArchiveQueryBefore =
    "SELECT MainTable.Id, MainTable.MasterId, MainTable.Attention1, MainTable.Attention2, MainTable.GetDate, "
    "(Users.LastName || ' ' || substr(Users.FirstName, 1, 1) || '.' || substr(Users.FatherName, 1, 1) || "
    "'.') "
    "AS MasterName, Clients.Name AS ClientName, (Types.Name || ' ' || Firms.Name || ' ' || MainTable.Model) "
    "AS "
    "Name, (SELECT MIN(Repaired.RepairDate) FROM Repaired WHERE Repaired.HardwareId = MainTable.Id) AS "
    "RepairDate\n"
    "FROM MainTable LEFT JOIN Clients ON Clients.Id = MainTable.ClientId LEFT JOIN Users ON Users.Id = "
    "MainTable.MasterId LEFT JOIN Types ON Types.Id = MainTable.Type LEFT JOIN Firms ON Firms.Id = "
    "MainTable.Firm\n"
    "WHERE (MainTable.Status = 4)\n AND (MainTable.Erased = false)\n"
    "ORDER BY MainTable.Id ASC NULLS FIRST, MainTable.Id ASC";

QStringList visibleFields(const Database& db)
{
    QStringList fields;
    for (const GridColumn& c : GridColumns::visible(db))
        fields << c.fieldName;
    return fields;
}

MainState stateFor(int mode)
{
    MainState s;
    s.selectionMode = mode;
    s.longWaitHighlight = true;
    return s;
}

void RefreshMainTable(benchmark::State& st)
{
    Database& db = largeRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    const MainState s = stateFor(int(st.range(0)));
    for (auto _ : st) {
        model.refresh(db, s, RowColors{Qt::red, Qt::blue, Qt::magenta, Qt::green}, QDate::currentDate());
        model.fetchAll();
    }
    st.counters["rows"] = model.rowCount();
}
// The two sides of the summary's first ratio run for seconds each: at a few iterations of a
// quarter second, a neighbour's burst on a shared machine moved it by a third.
BENCHMARK(RefreshMainTable)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(3);

// The archive, the longest list, sorted by the client's name (a title click).
void RefreshArchiveByClient(benchmark::State& st)
{
    Database& db = largeRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    MainState s = stateFor(ModeArchive);
    for (int i = 0; i < model.columns().size(); ++i)
        if (model.columns().at(i).fieldName == u"ClientName")
            s.sortColumn = i;
    for (auto _ : st) {
        model.refresh(db, s, RowColors{}, QDate::currentDate());
        model.fetchAll();
    }
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(RefreshArchiveByClient)->Unit(benchmark::kMillisecond);

// The grid columns the first-screen benchmarks sort by, by argument: the archive in its own
// order (0); by the client's name (1), where the engine would sort every row first; by the
// intake date (2), which an index gives; by the device (3) and by the master (4).
const char16_t* const SortedBy[] = {u"", u"ClientName", u"GetDate", u"Name", u"MasterName"};

MainState archiveSortedBy(const QList<GridColumn>& columns, int which)
{
    MainState s = stateFor(ModeArchive);
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).fieldName == QStringView(SortedBy[which]))
            s.sortColumn = i;
    return s;
}

// From the click to the archive's first screen in the model. The rest of the list follows
// between the window's events.
void ArchiveFirstScreen(benchmark::State& st)
{
    Database& db = largeRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    const MainState s = archiveSortedBy(model.columns(), int(st.range(0)));
    for (auto _ : st)
        model.refresh(db, s, RowColors{}, QDate::currentDate());
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(ArchiveFirstScreen)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest time one step of reading the rest keeps the window from its events, in the
// archive's own order (0) and sorted by the client's name (1).
void ArchiveLongestStep(benchmark::State& st)
{
    Database& db = largeRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    const MainState s = archiveSortedBy(model.columns(), int(st.range(0)));
    double longest = 0;
    int steps = 0;
    for (auto _ : st) {
        model.refresh(db, s, RowColors{}, QDate::currentDate());
        QElapsedTimer clock;
        while (model.isFetching()) {
            const int before = model.rowCount();
            clock.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, clock.nsecsElapsed() / 1e6);
            // Turns of the loop while the rest has yet to start are not steps of reading.
            if (model.rowCount() != before || !model.isFetching())
                ++steps;
        }
    }
    st.counters["longest_ms"] = longest;
    st.counters["steps"] = double(steps) / double(st.iterations());
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(ArchiveLongestStep)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The warranty pass as it runs at start, on a connection of its own whose page cache is as
// cold as then (argument 1); argument 0 only opens the connection, for the difference.
void WarrantyPassAtStart(benchmark::State& st)
{
    largeRegister();
    const QString path = largeRegister().params().path;
    for (auto _ : st) {
        auto db = Database::openSqlite(path);
        if (st.range(0) == 1)
            WarrantyPass::run(*db, QDate::currentDate());
    }
}
BENCHMARK(WarrantyPassAtStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The archive's grid query sorted by client, stepped through the program's connection:
// argument 1 in Russian order (as the refresh runs it), 0 the same SQL with the collation
// taken out. The first should stay within 1.5 times the second.
void ArchiveByClientQuery(benchmark::State& st)
{
    Database& db = largeRegister();
    QStringList fields;
    for (const GridColumn& c : GridColumns::visible(db))
        fields << c.fieldName;
    QString sql = MainTableQuery::buildForGrid(stateFor(ModeArchive), u"ClientName"_s, db.dialect(), fields);
    if (st.range(0) == 0)
        sql.replace(db.dialect().collated(QString()), QString());
    int rows = 0;
    for (auto _ : st) {
        QSqlQuery q = db.query(sql);
        rows = 0;
        while (q.next()) {
            benchmark::DoNotOptimize(q.value(0));
            ++rows;
        }
    }
    st.counters["rows"] = rows;
}
BENCHMARK(ArchiveByClientQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PaintPassMode2(benchmark::State& st)
{
    Database& db = largeRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    model.refresh(db, stateFor(2), RowColors{Qt::red, Qt::blue, Qt::magenta, Qt::green},
                  QDate::currentDate());
    model.fetchAll();
    for (auto _ : st) {
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex i = model.index(r, c);
                benchmark::DoNotOptimize(i.data(Qt::DisplayRole));
                benchmark::DoNotOptimize(i.data(Qt::ForegroundRole));
            }
    }
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(PaintPassMode2)->Unit(benchmark::kMillisecond);

// Steps a statement through the SQLite C interface with no Qt in between, reading every
// cell as text; cacheMiB 0 leaves SQLite's default page cache.
void stepBare(benchmark::State& st, const QString& path, const QByteArray& sql, int cacheMiB)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    if (cacheMiB > 0)
        sqlite3_exec(raw, ("PRAGMA cache_size = -" + QByteArray::number(cacheMiB * 1024)).constData(),
                     nullptr, nullptr, nullptr);
    int rows = 0;
    for (auto _ : st) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr);
        rows = 0;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    st.counters["rows"] = rows;
}

// The same SQL as the refresh runs, bare, with the program's page cache.
void BareSqliteQuery(benchmark::State& st)
{
    Database& db = largeRegister();
    const QByteArray sql =
        MainTableQuery::buildForGrid(stateFor(int(st.range(0))), QString(), db.dialect(), visibleFields(db))
            .toUtf8();
    stepBare(st, db.params().path, sql, DefaultPageCacheMiB);
}
BENCHMARK(BareSqliteQuery)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->MinTime(3);

// The archive bare, by page cache in MiB (0: SQLite's 2 MB), to see what the cache buys.
void BareArchiveByCache(benchmark::State& st)
{
    Database& db = largeRegister();
    const QByteArray sql =
        MainTableQuery::buildForGrid(stateFor(ModeArchive), QString(), db.dialect(), visibleFields(db))
            .toUtf8();
    stepBare(st, db.params().path, sql, int(st.range(0)));
}
BENCHMARK(BareArchiveByCache)->Arg(0)->Arg(16)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

// The old text on today's register: what joining the names in SQL costs.
void BareArchiveJoinedInSql(benchmark::State& st)
{
    stepBare(st, largeRegister().params().path, ArchiveQueryBefore, DefaultPageCacheMiB);
}
BENCHMARK(BareArchiveJoinedInSql)->Unit(benchmark::kMillisecond);

// The old text on the register with the old indexes and SQLite's default cache.
void BareArchiveBefore(benchmark::State& st)
{
    stepBare(st, registerBefore(), ArchiveQueryBefore, 0);
}
BENCHMARK(BareArchiveBefore)->Unit(benchmark::kMillisecond);

// Today's archive query read through Qt's driver, a value per cell, as the model read it before.
void QtDriverArchive(benchmark::State& st)
{
    Database& db = largeRegister();
    const QString sql =
        MainTableQuery::buildForGrid(stateFor(ModeArchive), QString(), db.dialect(), visibleFields(db));
    int rows = 0;
    for (auto _ : st) {
        QSqlQuery q = db.query(sql);
        const int columns = q.record().count();
        rows = 0;
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
    }
    st.counters["rows"] = rows;
}
BENCHMARK(QtDriverArchive)->Unit(benchmark::kMillisecond);

#ifdef KORVEL_BENCH_PG
// A copy of the large register on the server of KORVEL_TEST_PG, kept there between runs.
Database& serverRegister()
{
    static std::unique_ptr<Database> db = [] {
        const QString name = sized(u"korvel_bench_large"_s).replace(u'-', u'_');
        ConnectionParams p = test::TestDatabase::serverParams();
        bool fresh = false;
        {
            Database admin(p);
            admin.open();
            fresh =
                admin.scalar(u"SELECT COUNT(*) FROM pg_database WHERE datname = ?"_s, {name}).toInt() == 0;
            if (fresh)
                admin.exec(u"CREATE DATABASE "_s + name);
        }
        p.database = name;
        auto d = std::make_unique<Database>(p);
        d->open();
        if (fresh) {
            std::fprintf(stderr, "filling %s with %d orders...\n", qPrintable(name), LargeOrders);
            Schema::create(*d);
            SampleRegister::fill(*d, LargeOrders);
        }
        Schema::upgrade(*d);
        d->exec(u"ANALYZE"_s);
        return d;
    }();
    return *db;
}

void ServerArchiveRefresh(benchmark::State& st)
{
    Database& db = serverRegister();
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    for (auto _ : st) {
        model.refresh(db, stateFor(ModeArchive), RowColors{}, QDate::currentDate());
        model.fetchAll();
    }
    st.counters["rows"] = model.rowCount();
}

void ServerArchiveQuery(benchmark::State& st)
{
    Database& db = serverRegister();
    const QString sql =
        MainTableQuery::buildForGrid(stateFor(ModeArchive), QString(), db.dialect(), visibleFields(db));
    int rows = 0;
    for (auto _ : st) {
        QSqlQuery q = db.query(sql);
        rows = 0;
        while (q.next())
            ++rows;
    }
    st.counters["rows"] = rows;
}

void explainOnServer()
{
    Database& db = serverRegister();
    MainState start = stateFor(ModeInRepair);
    start.yearFilter = QDate::currentDate().year();
    start.monthFilter = QDate::currentDate().month();
    const QString quotedToday = u"'%1'"_s.arg(QDate::currentDate().toString(Qt::ISODate));
    const QList<std::pair<QString, QString>> statements = {
        {u"archive"_s,
         MainTableQuery::buildForGrid(stateFor(ModeArchive), QString(), db.dialect(), visibleFields(db))},
        {u"archive sorted by the client"_s,
         MainTableQuery::buildForGrid(stateFor(ModeArchive), Schema::sortSqlOf(u"ClientName"_s), db.dialect(),
                                      visibleFields(db))},
        {u"archive sorted by the device"_s,
         MainTableQuery::buildForGrid(stateFor(ModeArchive), Schema::sortSqlOf(u"Name"_s), db.dialect(),
                                      visibleFields(db))},
        {u"whether the archive holds one order (a receipt scan)"_s,
         MainTableQuery::buildForGridRows(stateFor(ModeArchive), db.dialect(), {}, {LargeOrders / 2})},
        {u"repaired"_s,
         MainTableQuery::buildForGrid(stateFor(ModeRepaired), QString(), db.dialect(), visibleFields(db))},
        {u"in repair, this month"_s,
         MainTableQuery::buildForGrid(start, QString(), db.dialect(), visibleFields(db))},
        {u"first intake year"_s, u"SELECT %1 FROM MainTable"_s.arg(db.dialect().yearOf(u"MIN(GetDate)"_s))},
        {u"warranty pass, to the archive"_s,
         u"SELECT Id FROM MainTable WHERE "_s +
             QString(WarrantyPass::toArchive()).replace(u'?', quotedToday)},
        {u"warranty pass, back from the archive"_s,
         u"SELECT Id FROM MainTable WHERE "_s +
             QString(WarrantyPass::fromArchive()).replace(u'?', quotedToday)},
    };
    for (const auto& [what, sql] : statements) {
        std::printf("\nPostgreSQL, %s: EXPLAIN ANALYZE\n", qPrintable(what));
        QSqlQuery q = db.query(u"EXPLAIN ANALYZE "_s + sql);
        while (q.next())
            std::printf("  %s\n", qPrintable(q.value(0).toString()));
    }
}
#endif

// The figures a user meets, on each engine at hand.
void printStallTable()
{
    std::printf("\nThe main table at %d orders (ms; the longest stall from a 2 ms timer):\n", LargeOrders);
    std::printf("| %-10s | %-44s | %8s | %8s | %9s | %8s |\n", "engine", "what", "first", "stall", "whole",
                "rows");
    StallTable::print(largeRegister(), u"SQLite"_s);
#ifdef KORVEL_BENCH_PG
    if (!qEnvironmentVariable("KORVEL_TEST_PG").isEmpty()) {
        StallTable::print(serverRegister(), u"PostgreSQL"_s);
        explainOnServer();
    }
#endif
}

// Keeps each benchmark's CPU time (the machine is shared, so wall times move) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                // Named without a minimum time of their own, as the summary asks for them.
                benchmark::BenchmarkName name = r.run_name;
                name.min_time.clear();
                cpu[name.str()] = r.GetAdjustedCPUTime();
                real[name.str()] = r.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }

    void ratio(const char* what, const std::string& a, const std::string& b, const char* goal) const
    {
        const auto x = cpu.find(a);
        const auto y = cpu.find(b);
        if (x == cpu.end() || y == cpu.end() || y->second <= 0)
            return;
        std::printf("%-52s %6.2f   (%s / %s)%s\n", what, x->second / y->second, a.c_str(), b.c_str(), goal);
    }

    void milliseconds(const char* what, const std::string& name, const char* goal) const
    {
        const auto x = real.find(name);
        if (x != real.end())
            std::printf("%-52s %6.1f ms (%s)%s\n", what, x->second, name.c_str(), goal);
    }

    std::map<std::string, double> cpu;
    std::map<std::string, double> real; // in the benchmark's unit, milliseconds here
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Our own options are taken out before the benchmark library reads the rest.
    bool tableOnly = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--orders="))
            LargeOrders = std::max(1, arg.mid(9).toInt());
        else if (arg == "--table-only")
            tableOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (tableOnly) {
        printStallTable();
        return 0;
    }
#ifdef KORVEL_BENCH_PG
    const bool server = !qEnvironmentVariable("KORVEL_TEST_PG").isEmpty();
    if (server) {
        benchmark::RegisterBenchmark("ServerArchiveRefresh", ServerArchiveRefresh)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ServerArchiveQuery", ServerArchiveQuery)->Unit(benchmark::kMillisecond);
    }
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nArchive of every year, CPU time:\n");
    reporter.ratio("refresh against the best bare query", "RefreshMainTable/4", "BareSqliteQuery/4",
                   "  goal <= 1.2");
    reporter.ratio("best bare query now against before", "BareSqliteQuery/4", "BareArchiveBefore", "");
    reporter.ratio("names joined by SQLite against in parts (bare)", "BareArchiveJoinedInSql",
                   "BareSqliteQuery/4", "");
    reporter.ratio("Qt's driver against the bare query", "QtDriverArchive", "BareSqliteQuery/4", "");
    reporter.ratio("refresh against the refresh of mode 1", "RefreshMainTable/4", "RefreshMainTable/1", "");
    reporter.milliseconds("first screen, in the order of intake", "ArchiveFirstScreen/0/real_time",
                          "  goal <= 100");
    reporter.milliseconds("first screen, sorted by the client's name", "ArchiveFirstScreen/1/real_time",
                          "  goal <= 100");
    reporter.milliseconds("first screen, sorted by the intake date", "ArchiveFirstScreen/2/real_time",
                          "  goal <= 100");
    reporter.milliseconds("first screen, sorted by the device", "ArchiveFirstScreen/3/real_time",
                          "  goal <= 100");
    reporter.milliseconds("first screen, sorted by the master", "ArchiveFirstScreen/4/real_time",
                          "  goal <= 100");
#ifdef KORVEL_BENCH_PG
    if (server) {
        reporter.ratio("PostgreSQL: refresh against its bare query", "ServerArchiveRefresh",
                       "ServerArchiveQuery", "");
    }
#endif
    printStallTable();
    benchmark::Shutdown();
    return 0;
}
