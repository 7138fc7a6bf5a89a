#pragma once

// Whether a SQLite file is a sound register of this program, before it may take the
// register's place (a restore, a spare brought back at start). The file is only read.
//
// Sound means: it opens as a database, passes SQLite's integrity check, declares a schema
// version this program knows, holds every table, column, index and the view of that version
// as the program writes them, and nothing else: no triggers, views or tables of anyone else,
// for those would run or be read by the program's own statements. The rows of Captions name
// the program's own grid columns with its own sort expressions.

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

class RegisterFileCheck
{
public:
    enum class Verdict
    {
        Sound,
        NotARegister, // no database, or none of this program
        Damaged,      // the integrity check found faults
        Incomplete,   // tables, columns, indexes or the view of its version are missing
        Foreign,      // objects the program never creates, or its own ones changed
        Newer,        // a schema version this program does not know yet
    };

    struct Result
    {
        Verdict verdict = Verdict::NotARegister;
        int version = 0;
        QString detail; // what was found, for the message

        bool sound() const { return verdict == Verdict::Sound; }
    };

    static Result inspect(const QString& path);

    // One row of a register's Captions table, as far as the check reads it.
    struct CaptionRow
    {
        QString fieldName;
        QString sortSql;
    };
    // What of the rows the program never writes: a field it has no grid column for, or a
    // sort expression other than its own for the field. Empty when every row is its own.
    static QStringList foreignCaptions(const QList<CaptionRow>& rows);

    // The first line of the refusal for a verdict other than Sound, with the detail.
    static QString describe(const Result& result);
};

} // namespace korvel
