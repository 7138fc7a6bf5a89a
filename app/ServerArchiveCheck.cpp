/*
 * Decides whether a PostgreSQL archive is a sound copy of the register by a chain of checks, the
 * first failure ending it with its verdict. pg_restore runs up to three times: for the table of
 * contents, for the rows and for the schema script. The rows give the register's version, which
 * picks what the contents, the statements and the data are held against, so it must be known
 * before them. A database connection is opened only once the texts agree, to have the statements
 * compared on the server.
 */
#include "app/ServerArchiveCheck.h"

#include "app/ArchiveText.h"
#include "app/PostgresClient.h"
#include "data/Schema.h"
#include "data/ServerSchemaCheck.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Verdict = RegisterFileCheck::Verdict;
using Result = RegisterFileCheck::Result;

// Version 0 stands for a register whose version was not established.
Result verdict(Verdict v, int version = 0, const QString& detail = {})
{
    return {v, version, detail};
}

} // namespace

RegisterFileCheck::Result ServerArchiveCheck::inspect(const ConnectionParams& params, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return verdict(Verdict::NotARegister);
    const PostgresClient::Run list = PostgresClient::run(u"pg_restore"_s, {u"--list"_s, path}, params);
    if (list.exitCode != 0)
        return verdict(Verdict::NotARegister);
    const QString toc = QString::fromUtf8(list.output);
    for (const QString& table : {u"captions"_s, u"maintable"_s, u"schemainfo"_s}) {
        // \S+ stands for one word, the schema's name: "TABLE public captions" matches, while
        // "TABLE DATA public captions" does not, so an entry for the rows alone is not enough.
        const QRegularExpression entry(u"\\bTABLE \\S+ %1\\b"_s.arg(table),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!entry.match(toc).hasMatch())
            return verdict(Verdict::NotARegister);
    }

    // Everything pg_restore would load, read once, kept only where the check needs it.
    ArchiveText::Data data;
    ArchiveText::DataReader reader(data);
    const PostgresClient::Run rows =
        PostgresClient::run(u"pg_restore"_s, {u"--data-only"_s, u"--file=-"_s, path}, params,
                            [&reader](const QByteArray& line) { reader.line(line); });
    // The reader fills data through a reference, so data may be judged only after the run has
    // ended and finish was called.
    reader.finish();
    if (rows.exitCode != 0 || data.version <= 0)
        return verdict(Verdict::NotARegister);
    const int version = data.version;
    if (version > Schema::Version)
        return verdict(Verdict::Newer, version);

    const ArchiveText::Contents contents = ArchiveText::contents(toc, version);
    // Tested before foreign entries, so an archive that both lacks a table and holds something
    // foreign is reported as incomplete.
    if (!contents.missingTables.isEmpty())
        return verdict(Verdict::Incomplete, version, contents.missingTables.join(u", "_s));
    if (!contents.foreign.isEmpty())
        return verdict(Verdict::Foreign, version, contents.foreign.join(u", "_s));

    const PostgresClient::Run schema =
        PostgresClient::run(u"pg_restore"_s,
                            {u"--schema-only"_s, u"--clean"_s, u"--if-exists"_s, u"--no-owner"_s,
                             u"--no-privileges"_s, u"--file=-"_s, path},
                            params);
    if (schema.exitCode != 0)
        return verdict(Verdict::NotARegister);
    const ArchiveText::Script script = ArchiveText::schema(QString::fromUtf8(schema.output), version);
    if (!script.fault.isEmpty())
        return verdict(Verdict::Foreign, version, script.fault);
    // Each entry of the contents comes as one statement: no header more, none less.
    if (script.entries != contents.entries)
        return verdict(Verdict::Foreign, version, u"схема"_s);

    // Statements among the rows are refused before anything of the copy runs.
    if (!data.fault.isEmpty())
        return verdict(Verdict::Foreign, version, data.fault);

    Database side(params);
    side.open();
    Result defined = ServerSchemaCheck::compare(side, script.statements, version);
    // An unsound comparison goes back whole, with the verdict and detail that compare chose.
    if (!defined.sound())
        return defined;
    if (const QString fault = ArchiveText::dataFault(data, version); !fault.isEmpty())
        return verdict(Verdict::Foreign, version, fault);
    const QStringList captions = RegisterFileCheck::foreignCaptions(data.captions);
    if (!captions.isEmpty())
        return verdict(Verdict::Foreign, version, captions.join(u", "_s));
    return verdict(Verdict::Sound, version);
}

} // namespace korvel
