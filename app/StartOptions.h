#pragma once

// The command line:
//   korvel2 [--home DIR] [--demo]
//   korvel2 --create-database PATH
//   korvel2 --home DIR --create-database
//   korvel2 --help

#include <QString>
#include <QStringList>

namespace korvel {

struct StartOptions
{
    // Write a new empty register and end: into createDatabase when it names a file,
    // otherwise the one DIR/korvel2.ini of --home names (a file or a server's database).
    bool create = false;
    QString createDatabase;
    QString home;      // program folder chosen by the user
    bool demo = false; // run on the sample register in <program folder>/demo
    bool help = false;
    QString error; // what was wrong with the command line

    // arguments as QCoreApplication::arguments() gives them, the program first.
    static StartOptions parse(const QStringList& arguments);
    static QString usage();
};

} // namespace korvel
