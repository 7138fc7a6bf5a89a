// Times the main table on a register of 100,000 orders: a refresh in each selection mode,
// one pass over every row and column of mode 2 with the long-wait colour on (what painting
// the whole grid asks of the model), and the same main query run bare through SQLite, so
// the cost of our refresh can be read against the engine's own.

#include "data/Database.h"
#include "data/Schema.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"
#include "register/SampleRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

constexpr int LargeOrders = 100000;

Database& largeRegister()
{
    static std::unique_ptr<Database> db = [] {
        const QString path = QDir(QStringLiteral(KORVEL_BENCH_DIR)).filePath(u"large-register.dat"_s);
        const bool fresh = !QFile::exists(path);
        auto d = Database::openSqlite(path);
        if (fresh) {
            Schema::create(*d);
            SampleRegister::fill(*d, LargeOrders);
        }
        return d;
    }();
    return *db;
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
    for (auto _ : st)
        model.refresh(db, s, RowColors{Qt::red, Qt::blue, Qt::magenta, Qt::green}, QDate::currentDate());
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(RefreshMainTable)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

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
    for (auto _ : st)
        model.refresh(db, s, RowColors{}, QDate::currentDate());
    st.counters["rows"] = model.rowCount();
}
BENCHMARK(RefreshArchiveByClient)->Unit(benchmark::kMillisecond);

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

// The same SQL as the refresh runs, stepped through the SQLite C interface with no Qt in between.
void BareSqliteQuery(benchmark::State& st)
{
    Database& db = largeRegister();
    QStringList fields;
    for (const GridColumn& c : GridColumns::visible(db))
        fields << c.fieldName;
    const QByteArray sql =
        MainTableQuery::buildForGrid(stateFor(int(st.range(0))), QString(), db.dialect(), fields).toUtf8();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.params().path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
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
BENCHMARK(BareSqliteQuery)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
