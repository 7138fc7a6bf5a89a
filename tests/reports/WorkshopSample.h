#pragma once

// One workshop year (2023, with a December 2022 order) whose report and salary figures the
// tests know by hand.
//
// Orders (master, status, repair price, issue day, parts):
//   1 Сидоров  4  1000.5  03.02.2023  100.25 + 200.25   repaired in January
//   2 Андреев  3   500    28.02.2023  50
//   3 Сидоров  3   300    15.05.2023  10                in the bin
//   4 Сидоров  1   700    20.05.2023  -                 back in repair with its old issue record
//   5 Сидоров  2   400    -           -                 repaired, not issued
//   6 Андреев  4   900    30.12.2022  -
//   7 Сидоров  4  1234.5  11.11.2023  -
//   8 Андреев  4  1235.5  01.12.2023  0.5 + 2
//   9 nobody   4   100    02.05.2023  -
// Staff (surname order): Андреев Б.А. rate 15000, Андреев Б.В. 20% of the workshop (master
// of 2, 6, 8), Борисов Е.О. 5% of the workshop, Сидоров А.П. 10% of his own (master of 1,
// 3, 4, 5, 7), Яковлев Д.. unknown scheme 7.

#include "tests/reports/ReportFixture.h"

namespace korvel::test {

struct WorkshopSample
{
    qint64 sidorov = 0;
    qint64 andreevV = 0;
    qint64 andreevA = 0;
    qint64 borisov = 0;
    qint64 yakovlev = 0;

    explicit WorkshopSample(Database& db)
    {
        ReportFixture f(db);
        sidorov =
            f.master(QStringLiteral("Сидоров"), QStringLiteral("Алексей"), QStringLiteral("Петрович"), 2, 10);
        andreevV =
            f.master(QStringLiteral("Андреев"), QStringLiteral("Борис"), QStringLiteral("Викторович"), 3, 20);
        andreevA = f.master(QStringLiteral("Андреев"), QStringLiteral("Борис"), QStringLiteral("Андреевич"),
                            1, 15000);
        borisov =
            f.master(QStringLiteral("Борисов"), QStringLiteral("Евгений"), QStringLiteral("Олегович"), 3, 5);
        yakovlev = f.master(QStringLiteral("Яковлев"), QStringLiteral("Дмитрий"), QString(), 7, 50);

        f.done(sidorov, 4, QDate(2023, 1, 20), 1000.5, QDate(2023, 2, 3), {100.25, 200.25});
        f.done(andreevV, 3, QDate(2023, 2, 10), 500, QDate(2023, 2, 28), {50});
        f.done(sidorov, 3, QDate(2023, 5, 1), 300, QDate(2023, 5, 15), {10}, true);
        f.done(sidorov, 1, QDate(2023, 5, 2), 700, QDate(2023, 5, 20));
        const qint64 notIssued = f.order(sidorov, 2, QDate(2023, 5, 25));
        f.repaired(notIssued, QDate(2023, 6, 1), 400);
        f.done(andreevV, 4, QDate(2022, 12, 20), 900, QDate(2022, 12, 30));
        f.done(sidorov, 4, QDate(2023, 11, 1), 1234.5, QDate(2023, 11, 11));
        f.done(andreevV, 4, QDate(2023, 11, 20), 1235.5, QDate(2023, 12, 1), {0.5, 2});
        f.done(0, 4, QDate(2023, 4, 28), 100, QDate(2023, 5, 2));
    }
};

} // namespace korvel::test
