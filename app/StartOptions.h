#pragma once

// The command line:
//   korvel2 [--home DIR] [--demo]
//   korvel2 --create-database PATH

#include <QString>
#include <QStringList>

namespace korvel {

struct StartOptions
{
    QString createDatabase; // write a new empty register here and end
    QString home;           // program folder chosen by the user
    bool demo = false;      // run on the sample register in <program folder>/demo
    QString error;          // what was wrong with the command line

    // arguments as QCoreApplication::arguments() gives them, the program first.
    static StartOptions parse(const QStringList& arguments);
    static QString usage();
};

} // namespace korvel
