/*
 * Turns a cell value and its spreadsheet number format into the text to display. A custom code
 * wins over the one looked up from the built-in number; the code is split into sections, one is
 * chosen by the value's type and sign, and the date or number formatter walks it character by
 * character. Section splitting leaves quotes, escapes and brackets in place, because the
 * formatters interpret them later. No state is kept between calls; separators and the names of
 * days and months come from the default locale.
 */
#include "documents/NumberFormat.h"

#include "data/Addition.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The sections of a code split at the semicolons outside quotes and brackets.
QStringList sections(const QString& code)
{
    // The result has at least one entry, even for an empty code, so a caller that has split a code
    // may take the first section without checking. "#,##0 ;(#,##0)" gives "#,##0 " and "(#,##0)",
    // the trailing blank kept as part of the pattern.
    QStringList parts;
    QString current;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // The backslash and the character after it are copied together, so an escaped semicolon,
        // quote or bracket neither splits the code nor changes the quoted or bracket state.
        if (c == u'\\' && !quoted && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        if (c == u';' && !quoted && !bracket) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    parts << current;
    return parts;
}

// A bracketed part: the text of a currency tag, nothing for colours and conditions.
QString bracketText(const QString& inside)
{
    if (!inside.startsWith(u'$'))
        return {};
    // The currency text lies between the dollar sign and the first dash; what follows the dash is
    // dropped. "$руб-419" has its dash at 4, so three characters from position 1 give "руб";
    // without a dash the rest is taken whole.
    const qsizetype dash = inside.indexOf(u'-');
    return inside.mid(1, dash < 0 ? -1 : dash - 1);
}

// Decides whether a section describes a date or time by looking for an unquoted d, m, y, h or s in
// either case. Quoted text, and the character after a backslash, underscore or asterisk, do not
// count, so a unit such as "шт" or "pcs" in quotes leaves a number format a number format.
bool isDateSection(const QString& section)
{
    bool quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i).toLower();
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            if (end < 0)
                return false;
            const QString inside = section.mid(i + 1, end - i - 1).toLower();
            // Elapsed-time brackets hold time letters and mark a date section; other brackets are
            // jumped over whole, or the d in "[Red]" would turn a number format into a date.
            if (inside == u"h"_s || inside == u"hh"_s || inside == u"m"_s || inside == u"mm"_s ||
                inside == u"s"_s)
                return true;
            i = end;
        } else if (!quoted && (c == u'd' || c == u'y' || c == u'h' || c == u's' || c == u'm'))
            return true;
    }
    return false;
}

// Builds the text from left to right: a run of the same letter, in either case, is one field, and
// its length picks the form. For 5 March 2026, "d" gives "5", "dd" gives "05", "yy" gives "26" and
// "yyyy" gives "2026".
QString formatDate(const QDateTime& moment, const QString& section)
{
    const QLocale locale;
    QString out;
    bool hadHour = false;
    // Looked up before the walk because the marker usually stands after the hour, which must
    // already be written on the 12-hour clock.
    const bool ampm = section.contains(u"AM/PM"_s, Qt::CaseInsensitive);
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < section.size() && section.at(i + run).toLower() == lower)
            ++run;
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            out += section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < section.size()) {
            out += section.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            const QString inside = section.mid(i + 1, end - i - 1);
            if (inside.toLower().startsWith(u'h')) {
                // Hours counted from 30 December 1899, the day zero of spreadsheet serial dates,
                // so they can pass 24: 31 December 1899 at 02:00 is one day and two hours, and
                // "[h]:mm" shows "26:00". The bracket's length is the minimum number of digits.
                const qint64 hours =
                    qint64(moment.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * 24 +
                    moment.time().hour();
                out += QString::number(hours).rightJustified(int(inside.size()), u'0');
                hadHour = true;
            } else
                out += bracketText(inside);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        // Must be tested before the single letters, otherwise the M in the marker would be taken
        // for a month or minutes.
        if (section.mid(i, 5).compare(u"AM/PM"_s, Qt::CaseInsensitive) == 0) {
            out += moment.time().hour() < 12 ? u"AM"_s : u"PM"_s;
            i += 5;
            continue;
        }
        const QDate date = moment.date();
        const QTime time = moment.time();
        if (lower == u'y')
            out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0')
                            : QString::number(date.year());
        else if (lower == u'd') {
            if (run <= 2)
                out += QString::number(date.day()).rightJustified(int(run), u'0');
            else
                out +=
                    locale.dayName(date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == u'm') {
            // Minutes right after hours or right before seconds; months otherwise.
            qsizetype next = i + run;
            while (next < section.size() && !section.at(next).isLetter())
                ++next;
            // In "mm:ss" the next letter is s, so the run is minutes; in "dd.mm.yyyy" it is y with
            // no hour before it, so the run is the month. Three or more letters are a month name
            // in either case.
            const bool minutes =
                run <= 2 && (hadHour || (next < section.size() && section.at(next).toLower() == u's'));
            if (minutes)
                out += QString::number(time.minute()).rightJustified(int(run), u'0');
            else if (run <= 2)
                out += QString::number(date.month()).rightJustified(int(run), u'0');
            else
                out += locale.standaloneMonthName(date.month(),
                                                  run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (lower == u'h') {
            int hour = time.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (ampm)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += QString::number(hour).rightJustified(int(std::min<qsizetype>(run, 2)), u'0');
            hadHour = true;
        } else if (lower == u's')
            out += QString::number(time.second()).rightJustified(int(std::min<qsizetype>(run, 2)), u'0');
        else if (c == u'_' || c == u'*') {
            // An underscore stands for a gap as wide as the next character and becomes one blank;
            // an asterisk, the fill mark, writes nothing. Both consume the character after them.
            if (c == u'_')
                out += u' ';
            i += 2;
            continue;
        } else {
            out += section.mid(i, run);
        }
        i += run;
    }
    return out;
}

// Reads the section once to count digit places and gather literals, then rounds the value and puts
// the text together. It works on the magnitude and writes no minus of its own; the caller decides
// about the sign.
QString formatNumber(double value, const QString& section)
{
    const QLocale locale;
    QString prefix;
    QString suffix;
    int integerZeros = 0;
    int decimals = 0;
    int decimalZeros = 0;
    bool grouping = false;
    bool percent = false;
    bool inDecimals = false;
    bool seenDigit = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString literal;
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal = section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            literal = section.at(++i);
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            literal = bracketText(section.mid(i + 1, end - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == u'_') {
            literal = u" "_s;
            ++i;
        } else if (c == u'*') {
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            seenDigit = true;
            if (inDecimals) {
                ++decimals;
                // A "0" or "?" place must be filled while "#" may stay empty. "0.0#" gives two
                // decimals of which one is required, so 2.5 shows "2.5" and 2 shows "2.0", with
                // the locale's decimal point.
                if (c != u'#')
                    ++decimalZeros;
            } else if (c != u'#')
                ++integerZeros;
        } else if (c == u'.' && !inDecimals) {
            inDecimals = true;
            seenDigit = true;
        } else if (c == u',' && seenDigit && !inDecimals) {
            // A comma asks for thousands grouping only after the first digit place and before the
            // decimal point; elsewhere it falls through to the literals.
            grouping = true;
        } else {
            if (c == u'%')
                percent = true;
            literal = c;
        }
        // Literals before the first digit place go in front of the number and later ones behind
        // it.
        if (!literal.isEmpty())
            (seenDigit ? suffix : prefix) += literal;
    }
    // A section without digit places shows just its literals, and the value does not appear.
    if (!seenDigit)
        return prefix + suffix;
    // Scaled before rounding, so 0.256 in "0%" becomes 25.6 and then "26%".
    if (percent)
        value *= 100;
    QString digits = QString::number(std::abs(value), 'f', decimals);
    QString integer = digits.section(u'.', 0, 0);
    QString fraction = digits.section(u'.', 1);
    // Only zeros beyond the required places are removed.
    while (fraction.size() > decimalZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer == u"0"_s && integerZeros == 0)
        integer.clear();
    integer = integer.rightJustified(integerZeros, u'0');
    // Separators go in from the right, so the positions still to be visited do not shift:
    // "1234567" is split at 4 and then at 1.
    if (grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, locale.groupSeparator());
    QString number = integer;
    if (decimals > 0 && (!fraction.isEmpty() || decimalZeros > 0))
        number += locale.decimalPoint() + fraction;
    // A zero under "#" has lost its integer digit above and has no fraction; it still shows "0".
    if (number.isEmpty())
        number = u"0"_s;
    return prefix + number + suffix;
}

} // namespace

// The codes behind the built-in format numbers of spreadsheet files, with 14 and 22 written day
// first. A number not listed gives an empty code, which format treats as General.
QString NumberFormat::builtInCode(int numFmtId)
{
    switch (numFmtId) {
    case 1:
        return u"0"_s;
    case 2:
        return u"0.00"_s;
    case 3:
        return u"#,##0"_s;
    case 4:
        return u"#,##0.00"_s;
    case 9:
        return u"0%"_s;
    case 10:
        return u"0.00%"_s;
    case 14:
        return u"dd.mm.yyyy"_s;
    case 15:
        return u"d-mmm-yy"_s;
    case 16:
        return u"d-mmm"_s;
    case 17:
        return u"mmm-yy"_s;
    case 18:
        return u"h:mm AM/PM"_s;
    case 19:
        return u"h:mm:ss AM/PM"_s;
    case 20:
        return u"hh:mm"_s;
    case 21:
        return u"hh:mm:ss"_s;
    case 22:
        return u"dd.mm.yyyy hh:mm"_s;
    case 37:
        return u"#,##0 ;(#,##0)"_s;
    case 38:
        return u"#,##0 ;[Red](#,##0)"_s;
    case 39:
        return u"#,##0.00;(#,##0.00)"_s;
    case 40:
        return u"#,##0.00;[Red](#,##0.00)"_s;
    case 45:
        return u"mm:ss"_s;
    case 46:
        return u"[h]:mm:ss"_s;
    case 47:
        return u"mm:ss.0"_s;
    case 49:
        return u"@"_s;
    default:
        return {};
    }
}

// Chooses the section and the formatter by the type the variant holds. An invalid variant gives an
// empty text, and truth values ignore the format.
QString NumberFormat::format(const QVariant& value, int numFmtId, const QString& customCode)
{
    const QString code = customCode.isEmpty() ? builtInCode(numFmtId) : customCode;
    const QLocale locale;
    const bool general = code.isEmpty() || code.compare(u"General"_s, Qt::CaseInsensitive) == 0;
    // Left empty for General, so the branches below test general, or the size, before they take a
    // section.
    const QStringList parts = general ? QStringList() : sections(code);
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Bool:
        return value.toBool() ? u"ИСТИНА"_s : u"ЛОЖЬ"_s;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime moment =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        // A date under General or a number format is shown in the locale's short form. Only the
        // first section is consulted, as a date has no sign to choose by.
        if (general || !isDateSection(parts.first()))
            return value.typeId() == QMetaType::QDate ? locale.toString(value.toDate(), QLocale::ShortFormat)
                                                      : locale.toString(moment, QLocale::ShortFormat);
        return formatDate(moment, parts.first());
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return {};
        if (general)
            return DecimalText(number);
        QString section = parts.first();
        bool sign = number < 0;
        // With "#,##0 ;(#,##0)" the value -1234 takes the second section and its parentheses
        // replace the minus. A code of one section keeps sign set, and the minus is added at the
        // end.
        if (number < 0 && parts.size() > 1) {
            section = parts.at(1);
            sign = false; // the section shows the sign itself where it wants one
        } else if (number == 0 && parts.size() > 2)
            section = parts.at(2);
        if (section.compare(u"General"_s, Qt::CaseInsensitive) == 0)
            return (sign ? u"-"_s : QString()) + DecimalText(std::abs(number));
        // The number is passed with its sign here, so none is added.
        if (section == u"@"_s)
            return DecimalText(number);
        const QString shown = formatNumber(number, section);
        // A value that rounds to nothing shows no minus.
        const bool anyDigit =
            std::any_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
        // -0.001 in "0.00" gives "0.00" without a minus, while -1.5 gives "-1.50".
        return (sign && anyDigit ? u"-"_s : QString()) + shown;
    }
    default: {
        QString text = value.toString();
        // The fourth section is the one for text: its @ is replaced by the value. Shorter codes
        // leave text as it is.
        if (parts.size() > 3)
            return QString(parts.at(3)).replace(u'@', text).remove(u'"');
        return text;
    }
    }
}

} // namespace korvel
