#pragma once

// Whether a pg_dump archive is a sound copy of this program's register on a server, as
// RegisterFileCheck tells it of a file, before pg_restore may put it in the register's place.
//
// Sound means: its table of contents holds this program's register of a version it knows,
// every entry one the program's schema makes and nothing else (no functions, triggers, rules,
// policies or objects of anyone else); every statement of its schema is the one plain
// statement its entry stands for; those statements, run into a scratch schema beside the
// program's own one of that version (ServerSchemaCheck), define every table, column, index,
// constraint, sequence and the view exactly as the program does; and the grid's columns in
// Captions sort by the program's own expressions.
//
// What this cannot see: pg_restore runs the text an archive carries for each entry. An
// archive that pg_dump wrote shows that text faithfully; one made by hand could carry
// statements in its data entries' COPY lines, which the check does not read.

#include "data/Database.h"
#include "data/RegisterFileCheck.h"

#include <QString>

namespace korvel {

class ServerArchiveCheck
{
public:
    // Reads the archive with pg_restore and checks its schema on the server of params, in a
    // transaction of its own that leaves nothing behind. Throws when pg_restore cannot be
    // run or the server refuses the scratch work.
    static RegisterFileCheck::Result inspect(const ConnectionParams& params, const QString& path);
};

} // namespace korvel
