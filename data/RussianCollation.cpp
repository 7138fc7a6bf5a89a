/*
 * Orders UTF-8 texts by up to three passes over their characters: letters first, then the dots of
 * Ё, then case, with the raw bytes as the last resort. CompareRussian() skips the shared beginning
 * and runs compareAt() once per level; compareAt() decodes with next() and weighs with weigh().
 * RussianKey() uses the same two functions to write the first level alone, so a change to the
 * primary weights changes both the comparison and the keys.
 */
#include "data/RussianCollation.h"

#include <QByteArray>
#include <QChar>
#include <cstring>

namespace korvel {

namespace {

// Primary weights, by group: blanks, other signs, digits, Cyrillic, Latin, other letters.
constexpr quint32 BlankWeight = 0x1;
// The ranges must not overlap, since their order is the order of the groups. The highest sign
// weighs 0x100 + 0x11FE00 = 0x11FF00, still below the digits.
constexpr quint32 SignBase = 0x100;
constexpr quint32 DigitBase = 0x120000;
constexpr quint32 CyrillicBase = 0x130000;
constexpr quint32 LatinBase = 0x140000;
constexpr quint32 LetterBase = 0x150000;
static_assert(LetterBase + 0x10FFFF <= 0xFFFFFF, "a primary weight fits in three bytes");

struct Weights
{
    quint32 primary;
    quint8 secondary; // 1 for Ё beside Е
    quint8 tertiary;  // 1 for a capital letter
};

// Gives one weight triple per code point. Ё becomes 0x130005 with secondary 1 and tertiary 1: the
// same letter as Е, five places after А, told apart only by the later levels.
Weights weigh(char32_t c)
{
    // The common cases first: ASCII and the Russian alphabet.
    if (c >= u'а' && c <= u'я')
        return {CyrillicBase + quint32(c - u'а'), 0, 0};
    if (c >= u'А' && c <= u'Я')
        return {CyrillicBase + quint32(c - u'А'), 0, 1};
    if (c == u'ё' || c == u'Ё')
        return {CyrillicBase + quint32(u'е' - u'а'), 1, quint8(c == u'Ё' ? 1 : 0)};
    if (c >= 'a' && c <= 'z')
        return {LatinBase + quint32(c - 'a'), 0, 0};
    if (c >= 'A' && c <= 'Z')
        return {LatinBase + quint32(c - 'A'), 0, 1};
    if (c >= '0' && c <= '9')
        return {DigitBase + quint32(c - '0'), 0, 0};
    // Blanks of different kinds weigh the same, so a tab and a space are separated only by the
    // final byte comparison.
    if (c == ' ' || QChar::isSpace(c))
        return {BlankWeight, 0, 0};
    if (QChar::isLetter(c)) {
        const char32_t lower = QChar::toLower(c);
        const quint8 capital = lower != c ? 1 : 0;
        // Other Cyrillic letters (і, ї, є, ґ, ў …) after the Russian ones.
        if (lower >= 0x400 && lower <= 0x52F)
            return {CyrillicBase + 0x100 + quint32(lower), 0, capital};
        // Latin letters with accents land here too, so é comes after z.
        return {LetterBase + quint32(lower), 0, capital};
    }
    if (QChar::isDigit(c))
        return {DigitBase + quint32(QChar::digitValue(c)), 0, 0};
    // Four bytes can decode to as much as 0x1FFFFF, past the last code point; the cap keeps such
    // values from running into the digits.
    return {SignBase + quint32(c < 0x11FE00 ? c : 0x11FE00), 0, 0};
}

// Reads one code point; invalid bytes stand for themselves.
char32_t next(const unsigned char*& p, const unsigned char* end)
{
    // The caller must make sure that p is before end. At least one byte is consumed on each call,
    // which is what ends the callers' loops. D0 B0 gives (0x10 << 6) | 0x30 = 0x430, the letter а.
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return b;
    }
    // When the sequence is cut short or broken, p has moved past the first byte only, and the rest
    // is read afresh.
    if (end - p < extra)
        return b;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return b;
        c = (c << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

enum class Level
{
    Primary,
    Secondary,
    Tertiary
};

int compareAt(Level level, const unsigned char* a, const unsigned char* aEnd, const unsigned char* b,
              const unsigned char* bEnd)
{
    while (a < aEnd && b < bEnd) {
        const char32_t ca = next(a, aEnd);
        const char32_t cb = next(b, bEnd);
        if (ca == cb)
            continue;
        const Weights wa = weigh(ca);
        const Weights wb = weigh(cb);
        quint32 x = 0;
        quint32 y = 0;
        switch (level) {
        case Level::Primary:
            x = wa.primary;
            y = wb.primary;
            break;
        case Level::Secondary:
            x = wa.secondary;
            y = wb.secondary;
            break;
        case Level::Tertiary:
            x = wa.tertiary;
            y = wb.tertiary;
            break;
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With no difference in weight the longer text goes last. The primary pass already settles
    // this, so the later passes meet texts with equal numbers of characters.
    if (a < aEnd)
        return 1;
    if (b < bEnd)
        return -1;
    return 0;
}

} // namespace

int CompareRussian(const char* a, int lengthA, const char* b, int lengthB)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    const auto* ea = pa + lengthA;
    const auto* eb = pb + lengthB;
    // A shared beginning weighs the same at every level, so the walk starts where the bytes
    // first differ (at the start of that character): names sorted together share a lot.
    const int shorter = lengthA < lengthB ? lengthA : lengthB;
    int same = 0;
    while (same < shorter && pa[same] == pb[same])
        ++same;
    // р is D1 80 and я is D1 8F: they differ in the second byte, so the walk steps back to D1.
    // Otherwise next() would start in the middle of a character.
    if (same < shorter)
        while (same > 0 && ((pa[same] & 0xC0) == 0x80 || (pb[same] & 0xC0) == 0x80))
            --same;
    pa += same;
    pb += same;
    // A later level counts only if the whole texts tie on the earlier one: "ёж" precedes "Ель"
    // because ж precedes л, and neither the dots nor the capital is looked at.
    for (Level level : {Level::Primary, Level::Secondary, Level::Tertiary})
        if (const int r = compareAt(level, pa, ea, pb, eb))
            return r;
    // Reached by texts of equal weight, such as those differing in a tab and a space. UTF-8 bytes
    // sort in the order of their code points.
    if (const int r = std::memcmp(a, b, size_t(shorter)))
        return r < 0 ? -1 : 1;
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// No terminator is written, and a blank becomes 00 00 01, so the key holds zero bytes and must be
// handled by the returned size.
int RussianKey(const char* text, int length, char* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    char* to = out;
    // Three bytes hold every primary weight, high byte first.
    while (p < end) {
        const quint32 w = weigh(next(p, end)).primary;
        *to++ = char(w >> 16);
        *to++ = char(w >> 8);
        *to++ = char(w);
    }
    return int(to - out);
}

int CompareRussian(const QString& a, const QString& b)
{
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return CompareRussian(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

} // namespace korvel
