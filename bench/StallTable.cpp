/*
 * Measures how a filled register's main table answers and prints the figures as rows of a text
 * table. print() drives one model through a series of refreshes, and measure() times them inside a
 * running event loop, so a blocked loop shows up as a gap between timer ticks. The model is shared
 * by the runs, so their order matters: an order id taken from the unsorted list is looked up again
 * after later sorts. At the end the refresh is set against its bare SQL statement.
 */
#include "bench/StallTable.h"

#include "data/Database.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace korvel {

StallTable::Figure StallTable::measure(const std::function<int()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Zero is the clock's own start, so the first gap runs from there to the first tick. An idle
    // loop still gives a longest gap of about 2 ms, the timer's interval.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    Figure f;
    // Negative means start() has not run yet. The loop below tests it first, so done() is not
    // asked about a state that start() has still to set up.
    qint64 begun = -1;
    // Started from the event loop, so that the timer sees the start's own stall too.
    QTimer::singleShot(0, [&] {
        begun = clock.nsecsElapsed();
        f.rows = start();
        f.firstMs = double(clock.nsecsElapsed() - begun) / 1e6;
    });
    // The wait may block because the 2 ms timer keeps waking it, so done() is tested again even
    // when no other event comes.
    while (begun < 0 || !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 end = clock.nsecsElapsed();
    // Counts the stretch since the last tick, which matters when done() holds at once and no tick
    // follows start(). With the last tick at 4 ms and start() busy from 5 to 45 ms, the longest
    // gap is 41 ms, while firstMs is 40.
    longest = std::max(longest, end - last);
    f.longestMs = double(longest) / 1e6;
    f.wholeMs = double(end - begun) / 1e6;
    return f;
}

namespace {

MainState archive(const QList<GridColumn>& columns, const QString& sortedBy)
{
    MainState s;
    s.selectionMode = ModeArchive;
    s.longWaitHighlight = true;
    // The sort is kept as an index, so columns must be the list the model shows. A name that
    // matches no column leaves sortColumn at its default.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).fieldName == sortedBy)
            s.sortColumn = i;
    return s;
}

void line(const QString& engine, const char* what, const StallTable::Figure& f)
{
    std::printf("| %-10s | %-44s | %8.1f | %8.1f | %9.1f | %8d |\n", qPrintable(engine), what, f.firstMs,
                f.longestMs, f.wholeMs, f.rows);
}

// The list's statement run bare: every row stepped and every cell read, nothing kept.
double bareQueryMs(const Database& db, const QString& sql)
{
    QElapsedTimer clock;
    clock.start();
    // A false return leads to the QSqlQuery route below, on the same clock.
    if (!db.eachSqliteRow(sql, [](sqlite3_stmt* s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sqlite3_column_text(s, c);
        })) {
        QSqlQuery q = db.query(sql);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                q.value(c);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

void StallTable::print(Database& db, const QString& engine)
{
    MainTableModel model;
    model.setColumns(GridColumns::visible(db));
    const QList<GridColumn>& columns = model.columns();
    auto list = [&](const MainState& s) {
        return measure(
            [&] {
                model.refresh(db, s, RowColors{Qt::red, Qt::blue, Qt::magenta, Qt::green},
                              QDate::currentDate());
                // Counted straight after refresh(), so these are the rows of the first screen;
                // finished() puts the full count in their place.
                return model.rowCount();
            },
            [&] { return !model.isFetching(); });
    };
    auto finished = [&](Figure f) {
        f.rows = model.rowCount();
        return f;
    };
    const MainState byIntake = archive(columns, QString());
    line(engine, "archive click, in the order of intake", finished(list(byIntake)));
    line(engine, "live refresh of the archive (the same list)", finished(list(byIntake)));
    // Must be read while the model still holds the order of intake, and needs a list with at least
    // one row.
    const qint64 lastOrder = model.orderId(model.rowCount() - 1);
    const QString byClientName = u"ClientName"_s;
    line(engine, "archive sorted by the client", finished(list(archive(columns, byClientName))));
    line(engine, "archive sorted by the device", finished(list(archive(columns, u"Name"_s))));
    line(engine, "archive sorted by the master", finished(list(archive(columns, u"MasterName"_s))));
    // A receipt scan at once after a sort, of the last order by intake: the scan asks the
    // register whether the list holds it and selects it when its row arrives, as the
    // window does; finding its row in the list reads the rest first.
    const Figure scan = measure(
        [&] {
            model.refresh(db, archive(columns, byClientName), RowColors{}, QDate::currentDate());
            // Here rows is a found flag, 1 or 0, not a count.
            return model.listsOrder(db, lastOrder) ? 1 : 0;
        },
        [] { return true; });
    line(engine, "receipt scan right after a sort by client", scan);
    const Figure rowOf = measure(
        [&] {
            // Refreshed again so that the search starts from a newly sorted list, not from what
            // the scan left.
            model.refresh(db, archive(columns, byClientName), RowColors{}, QDate::currentDate());
            return model.rowOfOrder(lastOrder) >= 0 ? 1 : 0;
        },
        [] { return true; });
    line(engine, "its row found in the list (reads the rest)", rowOf);

    // The refresh beside the bare statement of the same shown columns.
    QStringList fields;
    for (const GridColumn& c : columns)
        fields << c.fieldName;
    const QString sql =
        MainTableQuery::buildForGrid(byIntake, GridColumns::sortSqlFor(columns, 0), db.dialect(), fields);
    double bare = 1e100;
    double refresh = 1e100;
    for (int i = 0; i < 3; ++i) { // the least of three, as other work only ever adds
        bare = std::min(bare, bareQueryMs(db, sql));
        QElapsedTimer clock;
        clock.start();
        // Followed by fetchAll() instead of a wait in measure(), so both sides are timed as one
        // straight run.
        model.refresh(db, byIntake, RowColors{}, QDate::currentDate());
        model.fetchAll();
        refresh = std::min(refresh, double(clock.nsecsElapsed()) / 1e6);
    }
    // Keeps the column widths of line(), but the third figure is a ratio: 90 ms against 60 ms
    // prints 1.50.
    std::printf("| %-10s | %-44s | %8.1f | %8.1f | %9.2f | %8s |\n", qPrintable(engine),
                "refresh / bare query of its columns (ms, ms)", refresh, bare, refresh / bare, "ratio");
}

} // namespace korvel
