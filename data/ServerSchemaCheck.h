#pragma once

// Whether the statements a copy of a server register would run make the program's register
// of a given schema version, and nothing else. They are run into a scratch schema of the
// register's own database, beside the program's own schema of that version made in a second
// one, with no rows, so nothing they define is run; the two are compared object by object as
// the server prints them (column types, defaults and nullability, constraints, indexes,
// views, sequences, and any trigger, rule, policy, function, type or other object). All of
// it is one transaction that is rolled back: no desk sees it, and nothing stays behind.

#include "data/RegisterFileCheck.h"

#include <QList>
#include <QString>

namespace korvel {

class Database;

class ServerSchemaCheck
{
public:
    struct Statement
    {
        QString label; // what the statement makes, for the message: "таблица clients"
        QString sql;   // as the copy has it, its objects qualified by the schema public
    };

    // Throws DatabaseError when the server refuses the scratch work itself.
    static RegisterFileCheck::Result compare(Database& db, const QList<Statement>& statements, int version);
};

} // namespace korvel
