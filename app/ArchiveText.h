#pragma once

// What pg_restore writes of a register's archive, read as text: its table of contents, the
// statements of its schema as a restore with --clean runs them, and its data. Each is held
// against what an archive of the program's register of a schema version holds, and every
// statement a restore would run must be the one plain statement its entry stands for: an
// archive carries the text of its statements, and pg_restore runs that text as it is.

#include "data/RegisterFileCheck.h"
#include "data/ServerSchemaCheck.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

class ArchiveText
{
public:
    // pg_restore --list.
    struct Contents
    {
        QStringList entries; // the schema's, "<kind> <schema> <names>", sorted
        QStringList foreign; // entries the register does not have, as listed
        QStringList missingTables;
    };
    static Contents contents(const QString& list, int version);

    // pg_restore --schema-only --clean --if-exists --no-owner --no-privileges.
    struct Script
    {
        QList<ServerSchemaCheck::Statement> statements; // to make the schema, in order
        QStringList entries;                            // as in Contents, from the headers
        QString fault;                                  // what is no plain statement of its entry
    };
    static Script schema(const QString& text, int version);

    // pg_restore --data-only, line by line: the version and the grid's columns from their
    // tables' rows, and whether only plain COPY and setval statements come with the rows.
    struct Data
    {
        int version = 0;
        QList<RegisterFileCheck::CaptionRow> captions;
        QHash<QString, QStringList> copyColumns; // table: the columns its COPY names
        QStringList sequencesSet;
        QString fault; // the first thing that is no such statement
    };
    class DataReader
    {
    public:
        explicit DataReader(Data& data) : m_data(data) {}
        void line(const QByteArray& bytes);
        void finish();

    private:
        void outside(const QString& text);
        void inCopy(const QString& text);
        // The first one is told; the rest is still read for the version.
        void fault(const QString& what);

        Data& m_data;
        QString m_table; // the table whose rows are being read
        QStringList m_columns;
    };
    // What of the data is no plain load of the register of that version; empty when none.
    static QString dataFault(const Data& data, int version);

    // One field of COPY's text form with its escapes undone; nullopt for \N.
    static std::optional<QString> copyField(const QString& field);
};

} // namespace korvel
