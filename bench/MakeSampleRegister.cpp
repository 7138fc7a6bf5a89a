// make_sample_register PATH [ORDERS]: writes a new register filled with sample data.

#include "data/Database.h"
#include "data/Schema.h"
#include "register/SampleRegister.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace Qt::StringLiterals;

// Opens a database at the given path, creates the schema and then fills it, in that order because
// the rows need the tables. Exit status 2 means the path is missing, 1 that the file exists or a
// step threw.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make_sample_register PATH [ORDERS]\n");
        return 2;
    }
    // StartBench.cpp opens an existing register with the same openSqlite call, so this check keeps
    // sample rows out of one.
    if (QFile::exists(args.at(1))) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(args.at(1)));
        return 1;
    }
    const int orders = args.size() > 2 ? args.at(2).toInt() : 100000;
    try {
        auto db = korvel::Database::openSqlite(args.at(1));
        korvel::Schema::create(*db);
        korvel::SampleRegister::fill(*db, orders);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
