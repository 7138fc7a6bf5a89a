#pragma once

// The PostgreSQL client programs (pg_dump, pg_restore), run against the server a register's
// connection names. The password goes to the child in its environment (PGPASSWORD), never on
// its command line, so no process list or log shows it.

#include "data/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

class PostgresClient
{
public:
    struct Run
    {
        int exitCode = -1;
        QByteArray output;
        QString errors;
    };

    // Runs the program to its end. Throws FileError when it cannot be run at all. Given
    // onLine, what it writes is handed over line by line (without the line feed) as it
    // comes, and not kept: an archive's data runs to the whole register.
    static Run run(const QString& name, const QStringList& arguments, const ConnectionParams& params,
                   const std::function<void(const QByteArray& line)>& onLine = {});
    // "<name> завершилась с кодом N", with what the program wrote to its errors.
    static QString failure(const QString& name, const Run& run);
};

} // namespace korvel
