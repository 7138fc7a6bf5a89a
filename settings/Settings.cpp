/*
 * Reads and edits an INI file line by line, with no cache between calls. The typed readers all go
 * through rawValue and turn its text into a number, flag or date, or return the fallback; the
 * typed writers format their value and go through writeRaw. writeRaw changes or adds one line and
 * writes the whole list back, so comments, blank lines and unknown keys survive.
 */
#include "settings/Settings.h"

#include "core/Exception.h"
#include "core/SafeFile.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so a first start
// without a settings file reads as all defaults.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The pair goes first: were the lone CR replaced before it, each CRLF would turn into two line
    // breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A closing line break leaves one empty item after split. Without its removal writeRaw, which
    // ends the text with a break itself, would add a blank line at every save.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Blanks inside the brackets are dropped too: "[ Main ]" gives the name "Main".
bool isSectionLine(const QString& line, QString* name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Splits "key=value"; false for comments and lines without "=".
bool splitKeyLine(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return false;
    // Only the first "=" separates, so "a=b=c" gives the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    *key = line.left(eq).trimmed();
    // Blanks around the value are layout, as Windows' own INI reader treats them.
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Settings::Settings(QString path) : m_path(std::move(path)) {}

QString Settings::rawValue(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (const QString& line : readLines(m_path)) {
        QString name;
        if (isSectionLine(line, &name)) {
            inSection = sameName(name, section);
            continue;
        }
        QString k;
        QString v;
        // The first match wins. A key present with nothing after "=" must come back empty but not
        // null, because readString takes null for an absent key and would return the fallback.
        if (inSection && splitKeyLine(line, &k, &v) && sameName(k, key))
            return v.isNull() ? QString(u""_s) : v;
    }
    return {};
}

void Settings::writeRaw(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = readLines(m_path);
    const QString entry = key + u'=' + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = -1; // one past the last key line of the section
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines.at(i), &name)) {
            // The next header ends the search: only the first section of this name is edited,
            // which is also the first one rawValue meets.
            if (sectionStart >= 0)
                break;
            if (sameName(name, section)) {
                sectionStart = i;
                // In a section without keys the new entry goes right below the header.
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k;
        QString v;
        if (splitKeyLine(lines.at(i), &k, &v)) {
            if (sameName(k, key)) {
                lines[i] = k + u'=' + value; // keep the key's spelling as found
                // Marks the entry as replaced in place, so that nothing is inserted after the
                // loop.
                sectionEnd = -2;
                break;
            }
            // Blank lines and comments do not move this mark. With the header at 0, keys at 1 and
            // 2, a blank line at 3 and the next header at 4 it ends as 3, and the new key lands
            // above the blank line.
            sectionEnd = i + 1;
        }
    }
    if (sectionStart < 0) {
        // A new section is set off by one blank line, unless the file is empty or already ends in
        // one.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << entry;
    } else if (sectionEnd != -2) {
        lines.insert(sectionEnd, entry);
    }

    // The file may hold the server's password: a new one is its owner's alone, and the
    // replacement written below keeps the permissions of the file it replaces.
    if (!QFile::exists(m_path)) {
        try {
            safefile::createPrivate(m_path);
        } catch (const FileError&) {
            if (!QFile::exists(m_path)) // else another copy of the program made it just now
                throw;
        }
    }
    QSaveFile file(m_path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
        // QSaveFile replaces the target only in commit(). After a short write commit() is not
        // reached and the old file stays as it was.
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!ok)
        throw FileError(u"Не удалось записать настройку [%1] %2 в файл %3: %4"_s.arg(section, key, m_path,
                                                                                     file.errorString()));
}

QString Settings::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const QString v = rawValue(section, key);
    return v.isNull() ? fallback : v;
}

int Settings::readInt(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    // An absent key gives a null string, which fails to parse just as bad text does, so both end
    // in the fallback.
    const int v = rawValue(section, key).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool Settings::readBool(const QString& section, const QString& key, bool fallback) const
{
    bool ok = false;
    const int v = rawValue(section, key).trimmed().toInt(&ok);
    // Any number other than 0 counts as true.
    return ok ? v != 0 : fallback;
}

QDate Settings::readDate(const QString& section, const QString& key, const QDate& fallback) const
{
    const QString text = rawValue(section, key).trimmed();
    QDate d = QDate::fromString(text, DateFormat);
    if (!d.isValid()) {
        // Files written by the locale's short form. A two-digit year reads back as 19xx;
        // no date the program writes lies in that century.
        const QString format = QLocale().dateFormat(QLocale::ShortFormat);
        d = QLocale().toDate(text, format);
        // With the format "dd.MM.yy" the text 05.03.24 parses as 1924 and becomes 2024; a format
        // with "yyyy" is left as parsed.
        if (d.isValid() && !format.contains(u"yyyy"_s) && d.year() < 2000)
            d = d.addYears(100);
    }
    return d.isValid() ? d : fallback;
}

void Settings::writeString(const QString& section, const QString& key, const QString& value)
{
    writeRaw(section, key, value);
}

void Settings::writeInt(const QString& section, const QString& key, int value)
{
    writeRaw(section, key, QString::number(value));
}

void Settings::writeBool(const QString& section, const QString& key, bool value)
{
    writeRaw(section, key, value ? u"1"_s : u"0"_s);
}

void Settings::writeDate(const QString& section, const QString& key, const QDate& value)
{
    // An invalid date is written as an empty value, which readDate later answers with its
    // fallback.
    writeRaw(section, key, value.toString(DateFormat));
}

} // namespace korvel
