/*
 * Checks what pg_restore prints for an archive against the objects Schema lists for a given
 * version. contents examines the table of contents, schema cuts the schema script into single
 * labelled statements, and DataReader follows the data script line by line, after which dataFault
 * judges what it gathered. Nothing is executed here: the results are lists of entries, statements
 * and a description of the first fault. Names from Schema are lower-cased before comparing,
 * because PostgreSQL folds unquoted names that way.
 */
#include "app/ArchiveText.h"

#include "data/Schema.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The entry kinds of an archive of the register, longest first where one begins another.
const QStringList EntryKinds = {
    u"SEQUENCE OWNED BY"_s, u"SEQUENCE SET"_s, u"TABLE DATA"_s, u"TABLE"_s, u"SEQUENCE"_s,
    u"DEFAULT"_s,           u"CONSTRAINT"_s,   u"INDEX"_s,      u"VIEW"_s};

// Such entries carry rows or counter values and make no object, so contents accepts them but
// leaves them out of its entries list.
bool isDataKind(const QString& kind)
{
    return kind == u"TABLE DATA" || kind == u"SEQUENCE SET";
}

// Lines pg_restore writes of its own around the entries: comments, the guard against
// commands of psql, and the session's settings.
bool isFrameLine(const QString& line)
{
    // The first alternative is empty, so blank lines pass. The value of a SET may contain no
    // semicolon, which keeps a second statement from following on the same line.
    static const QRegularExpression frame(
        u"^(|--.*|\\\\(un)?restrict [A-Za-z0-9]+|SELECT pg_catalog\\.set_config\\('search_path', '', "
        u"false\\);|"
        u"SET (statement_timeout|lock_timeout|idle_in_transaction_session_timeout|transaction_timeout|"
        u"client_encoding|standard_conforming_strings|check_function_bodies|xmloption|client_min_messages|"
        u"row_security) = [^;]*;)$"_s);
    return frame.match(line).hasMatch();
}

// The settings pg_restore gives the statements after them; they shape what those make.
bool isObjectSetting(const QString& line)
{
    static const QRegularExpression setting(
        u"^SET (default_tablespace|default_table_access_method) = ('[^'\\n]*'|\"[^\"\\n]*\"|\\w+);$"_s);
    return setting.match(line).hasMatch();
}

// Runs of white space, line breaks included, shrink to one space. A text over 60 characters is cut
// to its first 60 plus an ellipsis.
QString shortened(const QString& text)
{
    const QString line = text.simplified();
    return line.size() > 60 ? line.left(60) + u'…' : line;
}

} // namespace

// Decodes one field of COPY's text format. A field that is exactly \N is NULL and gives nullopt,
// which stays distinct from an empty string.
std::optional<QString> ArchiveText::copyField(const QString& field)
{
    if (field == u"\\N")
        return std::nullopt;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar e = field.at(++i);
        switch (e.unicode()) {
        case u'b':
            out += u'\b';
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'v':
            out += u'\v';
            break;
        // Takes at most two hex digits: \x41 gives 4 * 16 + 1 = 65, the letter A. Without a digit
        // the x stands for itself, and the next character is read normally.
        case u'x': {
            int value = 0;
            int digits = 0;
            bool hex = true;
            while (digits < 2 && i + 1 < field.size()) {
                const int d = QStringView(field).mid(i + 1, 1).toInt(&hex, 16);
                if (!hex)
                    break;
                value = value * 16 + d;
                ++i;
                ++digits;
            }
            out += digits ? QChar(value) : u'x';
            break;
        }
        default:
            // An octal code of up to three digits, the first already in e: \101 goes 1, 8, 65 and
            // gives A. Any other escaped character, such as a second backslash, stands for itself.
            if (e >= u'0' && e <= u'7') {
                int value = e.unicode() - u'0';
                for (int digits = 1;
                     digits < 3 && i + 1 < field.size() && field.at(i + 1) >= u'0' && field.at(i + 1) <= u'7';
                     ++digits)
                    value = value * 8 + (field.at(++i).unicode() - u'0');
                out += QChar(value);
            } else {
                out += e;
            }
        }
    }
    return out;
}

namespace {} // namespace

// The reader has two states, told apart by m_table: empty between statements, or the name of the
// table whose COPY rows are passing. Lines must come in order and without their line break, since
// the end mark is compared whole.
void ArchiveText::DataReader::line(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (m_table.isEmpty())
        outside(text);
    else
        inCopy(text);
}

// To be called after the last line. A table still open means that the data broke off before the
// end mark of its COPY.
void ArchiveText::DataReader::finish()
{
    if (!m_table.isEmpty())
        fault(u"данные таблицы "_s + m_table);
}

void ArchiveText::DataReader::outside(const QString& text)
{
    static const QRegularExpression copy(u"^COPY public\\.(\\w+) \\(([^()]*)\\) FROM stdin;$"_s);
    static const QRegularExpression setval(
        u"^SELECT pg_catalog\\.setval\\('public\\.(\\w+)', \\d+, (true|false)\\);$"_s);
    if (isFrameLine(text))
        return;
    if (const QRegularExpressionMatch m = copy.match(text); m.hasMatch()) {
        m_table = m.captured(1);
        QStringList columns;
        // Reserved words arrive in double quotes; these are removed so that the names can be
        // compared with the plain ones from Schema.
        for (const QString& c : m.captured(2).split(u", "_s))
            columns << (c.startsWith(u'"') && c.endsWith(u'"') ? c.mid(1, c.size() - 2) : c);
        // A second COPY for a table is a fault, but its block is still entered, so that its rows
        // are not then read as statements.
        if (m_data.copyColumns.contains(m_table))
            fault(u"данные таблицы "_s + m_table);
        m_data.copyColumns.insert(m_table, columns);
        m_columns = columns;
        return;
    }
    if (const QRegularExpressionMatch m = setval.match(text); m.hasMatch()) {
        m_data.sequencesSet << m.captured(1);
        return;
    }
    fault(shortened(text));
}

// Keeps the first fault only. Reading goes on after it, and later faults do not replace it.
void ArchiveText::DataReader::fault(const QString& what)
{
    if (m_data.fault.isEmpty())
        m_data.fault = what;
}

void ArchiveText::DataReader::inCopy(const QString& text)
{
    if (text == u"\\.") {
        m_table.clear();
        return;
    }
    // Every row begins with its key. Nothing that begins with a digit is a statement,
    // so no statement can hide among the rows after the COPY.
    if (text.isEmpty() || !text.at(0).isDigit()) {
        fault(u"данные таблицы "_s + m_table);
        return;
    }
    // Only these two tables are read for their contents. Rows of the others need no splitting.
    if (m_table != u"schemainfo" && m_table != u"captions")
        return;
    // Split first, decode afterwards: a tab inside a value is written as \t, so a real tab is
    // always a separator.
    const QStringList fields = text.split(u'\t');
    if (fields.size() != m_columns.size()) {
        fault(u"данные таблицы "_s + m_table);
        return;
    }
    // A column the COPY does not name gives nullopt, the same as NULL.
    auto value = [&](const QString& column) {
        const qsizetype at = m_columns.indexOf(column);
        return at < 0 ? std::optional<QString>() : copyField(fields.at(at));
    };
    if (m_table == u"schemainfo") {
        // The highest version among the rows counts: 3 and 5 give 5. A missing, NULL or
        // non-numeric value counts as 0.
        m_data.version = qMax(m_data.version, value(u"version"_s).value_or(QString()).toInt());
    } else {
        m_data.captions.append(
            {value(u"fieldname"_s).value_or(QString()), value(u"sql"_s).value_or(QString())});
    }
}

namespace {

// The lower-case names of all objects of the version. A table brings its key's sequence with it:
// Abc gives abc and abc_id_seq.
QSet<QString> objectNames(int version)
{
    QSet<QString> names;
    const PostgresDialect dialect;
    for (const SchemaObject& o : Schema::objects(dialect, version)) {
        names.insert(o.name.toLower());
        if (o.type == u"table")
            names.insert(o.name.toLower() + u"_id_seq"_s);
    }
    return names;
}

} // namespace

// Returns an empty text when all is in order. A fault met while reading comes first, then the
// tables, then the sequences.
QString ArchiveText::dataFault(const Data& data, int version)
{
    if (!data.fault.isEmpty())
        return data.fault;
    for (const TableDef& t : Schema::tables()) {
        // A table introduced after the archive's version cannot be expected in it.
        if (t.since > version)
            continue;
        QStringList columns;
        for (const ColumnDef& c : Schema::columnsAt(t, version))
            columns << c.name.toLower();
        const QString table = t.name.toLower();
        // The order of the columns counts too. A table with no COPY at all yields an empty list
        // and so fails here as well.
        if (data.copyColumns.value(table) != columns)
            return u"данные таблицы "_s + table;
    }
    const QSet<QString> names = objectNames(version);
    for (const QString& sequence : std::as_const(data.sequencesSet))
        if (!names.contains(sequence))
            return u"последовательность "_s + sequence;
    return {};
}

// Sorts the archive's listed entries into known ones, foreign ones and tables that should be there
// but are not. An entry is known only if its kind and name together are expected for the version.
ArchiveText::Contents ArchiveText::contents(const QString& list, int version)
{
    QSet<QString> expected;
    const PostgresDialect dialect;
    for (const SchemaObject& o : Schema::objects(dialect, version)) {
        const QString name = o.name.toLower();
        if (o.type == u"table") {
            for (const QString& e : {u"TABLE %1"_s, u"TABLE DATA %1"_s, u"SEQUENCE %1_id_seq"_s,
                                     u"SEQUENCE OWNED BY %1_id_seq"_s, u"SEQUENCE SET %1_id_seq"_s,
                                     u"DEFAULT %1 id"_s, u"CONSTRAINT %1 %1_pkey"_s})
                expected.insert(e.arg(name));
        } else if (o.type == u"index") {
            expected.insert(u"INDEX "_s + name);
        } else {
            expected.insert(u"VIEW "_s + name);
        }
    }
    // A line such as "215; 1259 16386 TABLE public abc owner" leaves "TABLE public abc owner".
    // Lines of another form, such as the listing's comments, are passed over.
    static const QRegularExpression entryLine(u"^\\d+; \\d+ \\d+ (.*)$"_s);
    Contents toc;
    QSet<QString> seen;
    for (const QString& line : list.split(u'\n')) {
        const QRegularExpressionMatch m = entryLine.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const QString rest = m.captured(1);
        // Privileges are left out of every restore (--no-privileges).
        if (rest.startsWith(u"ACL "_s))
            continue;
        QString kind;
        // The first match wins. Were TABLE tried before TABLE DATA, "TABLE DATA public abc" would
        // leave DATA where the schema name is looked for.
        for (const QString& k : EntryKinds)
            if (rest.startsWith(k + u' ')) {
                kind = k;
                break;
            }
        const QStringList words = rest.mid(kind.size()).split(u' ', Qt::SkipEmptyParts);
        // Defaults and constraints are named by two words, the table and then the column or
        // constraint: "DEFAULT public abc id owner" becomes "DEFAULT abc id".
        const int names = (kind == u"DEFAULT" || kind == u"CONSTRAINT") ? 2 : 1;
        QString entry;
        if (!kind.isEmpty() && words.size() >= names + 1 && words[0] == u"public")
            entry = kind + u' ' + words.mid(1, names).join(u' ').toLower();
        // Foreign covers an unknown kind, another schema, an unexpected name and a second
        // appearance of an entry already seen.
        if (entry.isEmpty() || !expected.contains(entry) || seen.contains(entry)) {
            toc.foreign << rest.section(u' ', 0, -2); // without the owner
            continue;
        }
        seen.insert(entry);
        // Written as kind, schema, name, the form schema uses for its own entries. Both lists are
        // sorted, so they can be compared directly.
        if (!isDataKind(kind))
            toc.entries << kind + u" public "_s + words.mid(1, names).join(u' ');
    }
    // Only tables are reported as missing. The prefix "TABLE " also fits TABLE DATA, hence the
    // second test; mid(6) cuts the prefix off.
    for (const QString& e : std::as_const(expected))
        if (e.startsWith(u"TABLE "_s) && !e.startsWith(u"TABLE DATA"_s) && !seen.contains(e))
            toc.missingTables << e.mid(6);
    // A QSet has no fixed order, so the names are sorted to give the same result each time.
    toc.missingTables.sort();
    toc.entries.sort();
    return toc;
}

namespace {

// What an entry makes, in the words of the messages.
QString labelOf(const QString& kind, const QString& name)
{
    if (kind == u"TABLE")
        return u"таблица "_s + name;
    if (kind == u"VIEW")
        return u"представление "_s + name;
    if (kind == u"INDEX")
        return u"индекс "_s + name;
    // The name holds two words here: "abc abc_pkey" is shown as abc_pkey, and a default "abc id"
    // as abc.id.
    if (kind == u"CONSTRAINT")
        return u"ограничение "_s + name.section(u' ', 1);
    if (kind == u"DEFAULT")
        return u"поле "_s + name.section(u' ', 0, 0) + u'.' + name.section(u' ', 1);
    return u"последовательность "_s + name;
}

// Whether an entry's statement is the one plain statement of its kind that pg_dump writes
// for the program's objects: nothing else rides along, and what it makes runs nothing.
bool plainStatement(const QString& kind, const QString& name, const QString& sql)
{
    // The only semicolon must be the last character. One inside a quoted text is refused as well,
    // since the text is not parsed.
    if (!sql.endsWith(u';') || sql.count(u';') != 1)
        return false;
    // Escaped because the names come from the script's headers and must match literally. For a
    // one-word name the second part is empty.
    const QString n = QRegularExpression::escape(name.section(u' ', 0, 0));
    const QString second = QRegularExpression::escape(name.section(u' ', 1));
    const QString ident = u"(\"[^\"\\n]+\"|[a-z_][a-z0-9_$]*)"_s;
    auto matches = [&sql](const QString& pattern) {
        return QRegularExpression(u"^"_s + pattern + u"$"_s).match(sql).hasMatch();
    };
    if (kind == u"TABLE") {
        // Columns only, one a line: a table made AS SELECT would run the query.
        const QStringList lines = sql.split(u'\n');
        // The shortest accepted table has three lines: the opening, one column and the closing
        // bracket.
        if (lines.size() < 3 || lines.last() != u");" ||
            !QRegularExpression(u"^CREATE (UNLOGGED )?TABLE public\\.%1 \\($"_s.arg(n))
                 .match(lines.first())
                 .hasMatch())
            return false;
        // Four spaces, a name, then a type starting in lower case. A line beginning with
        // CONSTRAINT fails, as an unquoted name may not hold capitals.
        const QRegularExpression column(u"^    %1 [a-z][^\\n]*$"_s.arg(ident));
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            if (!column.match(lines.at(i)).hasMatch())
                return false;
        return true;
    }
    if (kind == u"SEQUENCE")
        return matches(u"CREATE (UNLOGGED )?SEQUENCE public\\.%1(\\n    [A-Z][A-Za-z0-9 -]*)*;"_s.arg(n));
    // Both arguments go in with one arg call, so a percent sign within the first is not taken for
    // a place marker.
    if (kind == u"SEQUENCE OWNED BY")
        return matches(u"ALTER SEQUENCE public\\.%1 OWNED BY public\\.%2\\.%2;"_s.arg(n, ident));
    if (kind == u"DEFAULT")
        return matches(
            u"ALTER TABLE ONLY public\\.%1 ALTER COLUMN \"?%2\"? SET DEFAULT [^\\n]+;"_s.arg(n, second));
    if (kind == u"CONSTRAINT")
        return matches(u"ALTER TABLE ONLY public\\.%1\\n    ADD CONSTRAINT %2 [^\\n]+;"_s.arg(n, second));
    if (kind == u"INDEX")
        return matches(
            u"CREATE (UNIQUE )?INDEX %1 ON (ONLY )?public\\.%2 USING \\w+ \\([^\\n]+;"_s.arg(n, ident));
    if (kind == u"VIEW")
        return matches(u"CREATE VIEW public\\.%1 AS\\n[^;]+;"_s.arg(n));
    return false;
}

// The drops of --clean, each of one of the register's own objects.
bool plainDrop(const QString& line, const QSet<QString>& names)
{
    static const QRegularExpression drops[] = {
        QRegularExpression(u"^DROP (?:INDEX|VIEW|SEQUENCE|TABLE) IF EXISTS public\\.(\\w+);$"_s),
        QRegularExpression(u"^ALTER TABLE IF EXISTS ONLY public\\.(\\w+) DROP CONSTRAINT IF EXISTS \\w+;$"_s),
        QRegularExpression(u"^ALTER TABLE IF EXISTS public\\.(\\w+) ALTER COLUMN \\w+ DROP DEFAULT;$"_s),
    };
    // The first pattern that fits decides. It captures the dropped object, or the table for a
    // constraint or default, and that name must be one of the register's.
    for (const QRegularExpression& d : drops)
        if (const QRegularExpressionMatch m = d.match(line); m.hasMatch())
            return names.contains(m.captured(1));
    return false;
}

} // namespace

// Walks the script from header to header. What precedes the first header and what follows the end
// mark must be frame lines, drops or settings; what lies between must be one plain statement per
// entry. The first fault ends the walk, and the script is returned with it.
ArchiveText::Script ArchiveText::schema(const QString& text, int version)
{
    const QSet<QString> names = objectNames(version);
    static const QRegularExpression header(
        u"^--\\n-- Name: ([^\\n]*); Type: ([^\\n]*); Schema: ([^\\n]*); Owner: [^\\n]*\\n--\\n"_s,
        QRegularExpression::MultilineOption);
    static const QString end = u"\n--\n-- PostgreSQL database dump complete\n--\n"_s;
    Script script;
    // The last occurrence is taken, so an equal text further up does not end the script early.
    // Without the mark the output is incomplete.
    const qsizetype endAt = text.lastIndexOf(end);
    if (endAt < 0) {
        script.fault = u"схема"_s;
        return script;
    }
    // Plain lines of pg_restore's own, the drops, and the settings that shape what follows.
    auto frame = [&](const QString& part) {
        for (const QString& line : part.split(u'\n')) {
            if (isObjectSetting(line)) {
                script.statements.append({u"параметр "_s + line.section(u' ', 1, 1), line});
            } else if (!isFrameLine(line) && !plainDrop(line, names)) {
                script.fault = shortened(line);
                return false;
            }
        }
        return true;
    };
    // Start of the part not yet checked. An empty kind below means that no header has been met.
    qsizetype at = 0;
    QString kind;
    QString name;
    auto entryUpTo = [&](qsizetype next) {
        QStringList lines = text.mid(at, next - at).split(u'\n');
        QStringList settings;
        // Settings at the end of an entry's text apply to the entries after it. They are taken off
        // here and appended behind the statement; going backwards with prepend keeps their order.
        while (!lines.isEmpty() && (lines.last().isEmpty() || isObjectSetting(lines.last()))) {
            if (!lines.last().isEmpty())
                settings.prepend(lines.last());
            lines.removeLast();
        }
        while (!lines.isEmpty() && lines.first().isEmpty())
            lines.removeFirst();
        const QString sql = lines.join(u'\n');
        const QString label = labelOf(kind, name);
        if (!plainStatement(kind, name, sql)) {
            script.fault = label;
            return false;
        }
        script.statements.append({label, sql});
        for (const QString& s : std::as_const(settings))
            script.statements.append({u"параметр "_s + s.section(u' ', 1, 1), s});
        return true;
    };
    for (auto it = header.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > endAt)
            break;
        // A header closes what came before it: the opening frame for the first one, the previous
        // entry for the others.
        const bool ok =
            kind.isEmpty() ? frame(text.mid(at, m.capturedStart() - at)) : entryUpTo(m.capturedStart());
        if (!ok)
            return script;
        // Set only now, because entryUpTo above still needed the name and kind of the previous
        // entry.
        name = m.captured(1);
        kind = m.captured(2);
        script.entries << kind + u' ' + m.captured(3) + u' ' + name;
        at = m.capturedEnd();
    }
    // No header follows the last entry, so the end mark closes it.
    if (!kind.isEmpty() && !entryUpTo(endAt))
        return script;
    // The end mark's own lines are blank or comments and pass; a statement placed after it has to
    // be a drop or a known setting.
    if (!frame(text.mid(endAt)))
        return script;
    script.entries.sort();
    return script;
}

} // namespace korvel
