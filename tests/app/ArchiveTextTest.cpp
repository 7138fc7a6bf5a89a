/*
 * Checks how ArchiveText judges the text of a database archive: the schema script, the table data
 * and single COPY fields. Helpers build one sound text from constants, and the other rows spoil it
 * in one place, so a refusal can come only from that place. Schema text goes whole to
 * ArchiveText::schema, which returns statements or a fault. Data goes line by line through a
 * DataReader, and dataFault then judges what was gathered. A refusal is compared by its beginning,
 * which names the entry or quotes the statement.
 */
#include "app/ArchiveText.h"
#include "data/Schema.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace korvel;

// pg_dump writes each entry's statement faithfully, and the restore tests hold its archives
// of changed registers. An archive made otherwise carries any text in its entries, which
// pg_restore runs as it stands; these are such texts, as pg_restore writes them out.

namespace {

// These settings are accepted but do not come back among the script's statements: the first one
// returned is the default_tablespace of SoundDrops.
const QString Head = u"--\n-- PostgreSQL database dump\n--\n\n\\restrict Ab12\n\n"
                     u"-- Dumped from database version 15.18\n-- Dumped by pg_dump version 15.18\n\n"
                     u"SET statement_timeout = 0;\nSET client_encoding = 'UTF8';\n"
                     u"SELECT pg_catalog.set_config('search_path', '', false);\n"
                     u"SET client_min_messages = warning;\n\n"_s;
const QString Tail = u"--\n-- PostgreSQL database dump complete\n--\n\n\\unrestrict Ab12\n\n"_s;

// All three values go into one arg() call, which fills the places in a single pass, so a percent
// sign inside a statement is not taken for a place. The name comes first in the header:
// entry("TABLE", "types", ...) gives "Name: types; Type: TABLE".
QString entry(const QString& type, const QString& name, const QString& statement)
{
    return u"--\n-- Name: %1; Type: %2; Schema: public; Owner: -\n--\n\n%3\n\n\n"_s.arg(name, type,
                                                                                        statement);
}

// The drops are checked but not returned. Of this piece only the two SET lines at the end appear
// among the resulting statements.
const QString SoundDrops = u"DROP INDEX IF EXISTS public.clientsname;\n"
                           u"ALTER TABLE IF EXISTS ONLY public.types DROP CONSTRAINT IF EXISTS types_pkey;\n"
                           u"ALTER TABLE IF EXISTS public.types ALTER COLUMN id DROP DEFAULT;\n"
                           u"DROP VIEW IF EXISTS public.visibletoolbar;\n"
                           u"DROP SEQUENCE IF EXISTS public.types_id_seq;\n"
                           u"DROP TABLE IF EXISTS public.types;\n"
                           u"SET default_tablespace = '';\n\nSET default_table_access_method = heap;\n\n"_s;

// The statements that rows replace or compare are kept apart from soundEntries, so that the result
// can be checked against the same text character by character.
const QString Table = u"CREATE TABLE public.types (\n    id integer NOT NULL,\n    name text\n);"_s;
const QString Index = u"CREATE INDEX clientsname ON public.clients USING btree (name);"_s;
const QString View =
    u"CREATE VIEW public.visibletoolbar AS\n SELECT toolbar.id,\n    toolbar.name\n"
    u"   FROM public.toolbar\n  WHERE (toolbar.visible = true)\n  ORDER BY toolbar.\"position\";"_s;
const QString Default =
    u"ALTER TABLE ONLY public.types ALTER COLUMN id SET DEFAULT nextval('public.types_id_seq'::regclass);"_s;

// Each argument replaces one statement and leaves the rest sound. The order of entries matters to
// schemaStatements, which finds the results by position: after two settings the table is at 2, the
// view at 5, the default at 6 and the index at 8.
QString soundEntries(const QString& table = Table, const QString& index = Index, const QString& view = View,
                     const QString& defaultValue = Default)
{
    return entry(u"TABLE"_s, u"types"_s, table) +
           entry(
               u"SEQUENCE"_s, u"types_id_seq"_s,
               u"CREATE SEQUENCE public.types_id_seq\n    AS integer\n    START WITH 1\n    INCREMENT BY 1\n"
               u"    NO MINVALUE\n    NO MAXVALUE\n    CACHE 1;"_s) +
           entry(u"SEQUENCE OWNED BY"_s, u"types_id_seq"_s,
                 u"ALTER SEQUENCE public.types_id_seq OWNED BY public.types.id;"_s) +
           entry(u"VIEW"_s, u"visibletoolbar"_s, view) + entry(u"DEFAULT"_s, u"types id"_s, defaultValue) +
           entry(u"CONSTRAINT"_s, u"types types_pkey"_s,
                 u"ALTER TABLE ONLY public.types\n    ADD CONSTRAINT types_pkey PRIMARY KEY (id);"_s) +
           entry(u"INDEX"_s, u"clientsname"_s, index);
}

// PostgreSQL folds unquoted names to lower case, and pg_dump puts Position in quotes because it is
// a keyword. The order is that of the schema definition.
QString columnList(const TableDef& t)
{
    QStringList names;
    for (const ColumnDef& c : t.columns)
        names << (c.name == u"Position" ? u"\"position\""_s : c.name.toLower());
    return names.join(u", "_s);
}

// pg_restore --data-only of a register: every table's COPY, some rows, the key counters.
QStringList soundData()
{
    QStringList lines = Head.split(u'\n');
    // A table without rows still gets its COPY line and the closing mark, so each table of the
    // schema is present.
    for (const TableDef& t : Schema::tables()) {
        const QString table = t.name.toLower();
        lines << u"--"_s << u"-- Data for Name: %1; Type: TABLE DATA; Schema: public; Owner: -"_s.arg(table)
              << u"--"_s << QString() << u"COPY public.%1 (%2) FROM stdin;"_s.arg(table, columnList(t));
        // The version is taken from the schema, so this row stays right when the schema moves on.
        if (table == u"schemainfo")
            lines << u"1\t%1"_s.arg(Schema::Version);
        // Real tabs separate the fields, while a backslash and a letter stand for a character
        // inside one. The line has to be split before its escapes are undone: the escaped tab in
        // the caption of MasterName would otherwise make eleven fields out of ten.
        if (table == u"captions")
            lines << u"4\tClientName\tКлиент\t170\tt\t2\t1\tClientName\tКлиент\t4"_s
                  << u"5\tMasterName\tМа\\tстер\t110\tt\t2\t1\t\\N\tМастер\\n\\\\\t5"_s;
        lines << u"\\."_s << QString() << QString();
    }
    lines << u"SELECT pg_catalog.setval('public.captions_id_seq', 17, true);"_s;
    lines << Tail.split(u'\n');
    return lines;
}

// Feeds the lines as UTF-8 without their line ends. The reader writes into data, so finish() must
// come before data is returned; a COPY left open can be known only when the input ends.
ArchiveText::Data read(const QStringList& lines)
{
    ArchiveText::Data data;
    ArchiveText::DataReader reader(data);
    for (const QString& line : lines)
        reader.line(line.toUtf8());
    reader.finish();
    return data;
}

} // namespace

class ArchiveTextTest : public QObject
{
    Q_OBJECT

private slots:
    void schemaStatements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // how the refusal begins; empty: every statement plain
        QTest::newRow("sound") << Head + SoundDrops + soundEntries() + Tail << QString();
        QTest::newRow("a statement after an index")
            << Head + SoundDrops + soundEntries(Table, Index + u"\nDELETE FROM public.passwords;"_s) + Tail
            << u"индекс clientsname"_s;
        // The first and last lines look like those of a plain table, "CREATE TABLE public.types ("
        // and ");", so a check of the two ends alone would accept the query between them.
        QTest::newRow("a table made by a query")
            << Head + SoundDrops +
                   soundEntries(u"CREATE TABLE public.types (\n    id ) AS SELECT pg_terminate_backend(1) "
                                u"FROM (SELECT 1 AS id\n);"_s) +
                   Tail
            << u"таблица types"_s;
        QTest::newRow("a table with storage options")
            << Head + SoundDrops +
                   soundEntries(
                       u"CREATE TABLE public.types (\n    id integer NOT NULL\n)\nWITH (fillfactor='70');"_s) +
                   Tail
            << u"таблица types"_s;
        QTest::newRow("a statement after the view")
            << Head + SoundDrops + soundEntries(Table, Index, View + u"\nDROP TABLE public.passwords;"_s) +
                   Tail
            << u"представление visibletoolbar"_s;
        // The view has no closing semicolon, and the text that follows it imitates the header of
        // an index entry. A reader that simply splits at headers would see two entries, so the
        // refusal is expected to name the view.
        QTest::newRow("an entry's header inside the view")
            << Head + SoundDrops +
                   soundEntries(
                       Table, Index,
                       u"CREATE VIEW public.visibletoolbar AS\n SELECT 1\n\n"_s +
                           entry(u"INDEX"_s, u"clientsname"_s, u"; DROP TABLE public.passwords;"_s)) +
                   Tail
            << u"представление visibletoolbar"_s;
        QTest::newRow("a default with a statement after it")
            << Head + SoundDrops +
                   soundEntries(Table, Index, View,
                                u"ALTER TABLE ONLY public.types ALTER COLUMN id SET DEFAULT 1; "
                                u"DROP TABLE public.passwords;"_s) +
                   Tail
            << u"поле types.id"_s;
        // The schema has no table of this name. Outside an entry there is no label to give, so the
        // refusal quotes the statement itself.
        QTest::newRow("a drop of what the register does not have")
            << Head + u"DROP TABLE IF EXISTS public.accounts;\n"_s + SoundDrops + soundEntries() + Tail
            << u"DROP TABLE IF EXISTS public.accounts;"_s;
        QTest::newRow("a drop with a statement after it")
            << Head + u"DROP INDEX IF EXISTS public.clientsname; DELETE FROM public.passwords;\n"_s +
                   SoundDrops + soundEntries() + Tail
            << u"DROP INDEX IF EXISTS public.clientsname; DELETE FROM public."_s;
        // This stands between the settings and the drops, before the first entry, so checking the
        // entries alone would miss it.
        QTest::newRow("a statement among the settings")
            << Head + u"SELECT pg_sleep(3600);\n"_s + SoundDrops + soundEntries() + Tail
            << u"SELECT pg_sleep(3600);"_s;
        // The closing comment of the dump does not end the check: what follows it is judged too.
        QTest::newRow("a statement after the end")
            << Head + SoundDrops + soundEntries() + Tail + u"DELETE FROM public.passwords;\n"_s
            << u"DELETE FROM public.passwords;"_s;
    }
    void schemaStatements()
    {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        const ArchiveText::Script script = ArchiveText::schema(text, Schema::Version);
        if (!fault.isEmpty()) {
            QVERIFY2(script.fault.startsWith(fault), qPrintable(script.fault));
            return;
        }
        QVERIFY2(script.fault.isEmpty(), qPrintable(script.fault));
        // The list of entries is sorted and not in archive order. Capitals sort before small
        // letters, which puts "SEQUENCE OWNED BY" ahead of "SEQUENCE public".
        QCOMPARE(script.entries,
                 (QStringList{u"CONSTRAINT public types types_pkey"_s, u"DEFAULT public types id"_s,
                              u"INDEX public clientsname"_s, u"SEQUENCE OWNED BY public types_id_seq"_s,
                              u"SEQUENCE public types_id_seq"_s, u"TABLE public types"_s,
                              u"VIEW public visibletoolbar"_s}));
        // The settings first, then each entry's statement as the archive has it, in order.
        QStringList sql;
        for (const ServerSchemaCheck::Statement& s : script.statements)
            sql << s.sql;
        // Two settings and seven entries make nine.
        QCOMPARE(sql.size(), 9);
        QCOMPARE(sql.at(0), u"SET default_tablespace = '';"_s);
        QCOMPARE(sql.at(1), u"SET default_table_access_method = heap;"_s);
        QCOMPARE(sql.at(2), Table);
        QCOMPARE(sql.at(5), View);
        QCOMPARE(sql.at(8), Index);
        // This is the same label that begins the refusal of a bad default in the rows above.
        QCOMPARE(script.statements.at(6).label, u"поле types.id"_s);
    }

    void dataStatements_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("fault"); // how the refusal begins; empty: a plain load
        const QStringList sound = soundData();
        const qsizetype clients = sound.indexOf(
            u"COPY public.clients (%1) FROM stdin;"_s.arg(columnList(Schema::table(u"Clients"_s))));
        // indexOf gives -1 when the COPY line is not found, and the rows below would then change
        // the wrong place.
        QVERIFY(clients > 0);
        // Works on a copy of the sound lines, taking out the given number of lines right after the
        // COPY of clients and putting the replacement there in order.
        auto changed = [&](const QStringList& replacement, int removed = 0) {
            QStringList lines = sound;
            lines.remove(clients + 1, removed);
            for (qsizetype i = 0; i < replacement.size(); ++i)
                lines.insert(clients + 1 + i, replacement.at(i));
            return lines;
        };
        QTest::newRow("sound") << sound << QString();
        QTest::newRow("a statement after the COPY")
            << changed({u"DELETE FROM public.passwords;"_s, u"1\tИванов\t\\N\t\\N\t\\N\tf\tf"_s})
            << u"данные таблицы clients"_s;
        // Six tabs make seven fields, as many as a real row of clients has, so counting the fields
        // does not reveal the statement.
        QTest::newRow("a statement hidden as a row")
            << changed({u"DROP TABLE public.passwords; --\t\t\t\t\t\t"_s}) << u"данные таблицы clients"_s;
        // Cuts the text after the COPY line and adds one good row, so neither the closing mark nor
        // anything after it follows.
        QTest::newRow("a COPY that never ends")
            << (sound.mid(0, clients + 1) << u"1\tИванов\t\t\t\tf\tf"_s) << u"данные таблицы clients"_s;
        {
            QStringList lines = sound;
            // COPY FROM PROGRAM makes the server run a shell command. Each row takes its own copy
            // of lines, so the same line can be replaced again for the next one.
            lines[clients] = u"COPY public.clients (id, name) FROM PROGRAM 'rm -rf ~';"_s;
            QTest::newRow("a COPY from a program")
                << lines << u"COPY public.clients (id, name) FROM PROGRAM"_s;
            lines[clients] = u"INSERT INTO public.clients VALUES (1, 'Иванов');"_s;
            QTest::newRow("rows as statements") << lines << u"INSERT INTO public.clients"_s;
            // The form is that of a proper COPY, but the last column of clients is left out, so
            // the refusal names the table's data instead of quoting the line.
            lines[clients] = u"COPY public.clients (id, name, address, phoneh, phonew, toobad) FROM stdin;"_s;
            QTest::newRow("a COPY of other columns") << lines << u"данные таблицы clients"_s;
        }
        {
            QStringList lines = sound;
            const QString counter = u"SELECT pg_catalog.setval('public.captions_id_seq', 17, true);"_s;
            // The sound counter stays in place, so only the added one, for a table the schema
            // lacks, can be refused.
            lines.insert(lines.indexOf(counter) + 1,
                         u"SELECT pg_catalog.setval('public.accounts_id_seq', 1, true);"_s);
            QTest::newRow("a key counter of another table")
                << lines << u"последовательность accounts_id_seq"_s;
        }
    }
    void dataStatements()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, fault);
        const ArchiveText::Data data = read(lines);
        const QString found = ArchiveText::dataFault(data, Schema::Version);
        if (!fault.isEmpty()) {
            QVERIFY2(found.startsWith(fault), qPrintable(found));
            return;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found));
        QCOMPARE(data.version, Schema::Version);
        // The rows of Captions as the table holds them, COPY's escapes undone.
        QCOMPARE(data.captions.size(), 2);
        QCOMPARE(data.captions.at(0).fieldName, u"ClientName"_s);
        QCOMPARE(data.captions.at(0).sortSql, u"ClientName"_s);
        QCOMPARE(data.captions.at(1).fieldName, u"MasterName"_s);
        // The field was \N in the archive. QString treats a null and an empty string as equal, so
        // this check does not tell the two apart.
        QCOMPARE(data.captions.at(1).sortSql, QString());
    }

    void copyFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("null");
        QTest::newRow("plain") << u"MainTable.Id"_s << u"MainTable.Id"_s << false;
        QTest::newRow("null") << u"\\N"_s << QString() << true;
        QTest::newRow("escapes") << u"a\\tb\\nc\\\\d\\r"_s << u"a\tb\nc\\d\r"_s << false;
        // Up to three octal digits or x with hex digits give a character code: 101 octal is 65,
        // "A"; 42 hex is 66, "B"; and 7 is the bell character.
        QTest::newRow("octal and hex") << u"\\101\\x42\\7"_s << u"AB\a"_s << false;
        // A backslash with nothing after it escapes nothing and is kept as it is.
        QTest::newRow("a backslash at the end") << u"x\\"_s << u"x\\"_s << false;
    }
    void copyFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, null);
        const std::optional<QString> decoded = ArchiveText::copyField(field);
        // An absent value means NULL, which differs from an empty field, so its presence is
        // checked before the text is compared.
        QCOMPARE(!decoded.has_value(), null);
        if (decoded)
            QCOMPARE(*decoded, value);
    }
};

KORVEL_TEST_MAIN(ArchiveTextTest)
#include "ArchiveTextTest.moc"
