/*
 * Chooses the coding of a text, cuts the text to the size that coding allows, and turns GSM text
 * into packed octets. A single character outside both tables moves the whole text to UCS-2. The
 * same septetsOf() decides the coding and weighs the characters for splitting, and gsm7Septets()
 * emits just as many septets as were counted, so a part that fits by weight also fits when packed.
 */
#include "notify/SmsText.h"

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The GSM 03.38 default alphabet, by code.
const QString BasicTable = u"@£$¥èéùìòÇ\nØø\rÅåΔ_ΦΓΛΩΠΨΣΘΞ\x1bÆæßÉ !\"#¤%&'()*+,-./0123456789:;<=>?"
                           u"¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà"_s;
// The extension table: characters reached by an escape (0x1B), and their codes.
const QString ExtensionChars = u"\f^{}\\[~]|€"_s;
// Runs parallel to ExtensionChars: a character's index there picks its code here, so an entry is
// added or moved in both.
const char ExtensionCodes[] = {0x0A, 0x14, 0x28, 0x29, 0x2F, 0x3C, 0x3D, 0x3E, 0x40, 0x65};

// A message holds 140 octets, which is 160 septets or 70 units; the six-octet header of a part
// leaves 153 septets or 67 units.
constexpr int Gsm7Single = 160;
constexpr int Gsm7Part = 153;
constexpr int Ucs2Single = 70;
constexpr int Ucs2Part = 67;

// The septets a character takes, 0 when it is not in the alphabet.
int septetsOf(QChar c)
{
    // The escape sits in the table to keep the codes after it in place; as a character of the text
    // it counts as outside the alphabet.
    if (c != u'\x1b' && BasicTable.contains(c))
        return 1;
    return ExtensionChars.contains(c) ? 2 : 0;
}

} // namespace

SmsText::Coding SmsText::codingOf(const QString& text)
{
    for (QChar c : text)
        if (septetsOf(c) == 0)
            return Coding::Ucs2;
    return Coding::Gsm7;
}

QStringList SmsText::parts(const QString& text)
{
    const Coding coding = codingOf(text);
    // Units: septets for GSM, UTF-16 units for UCS-2.
    auto weight = [coding](QChar c) { return coding == Coding::Gsm7 ? septetsOf(c) : 1; };
    int total = 0;
    for (QChar c : text)
        total += weight(c);
    const int single = coding == Coding::Gsm7 ? Gsm7Single : Ucs2Single;
    // An empty text also leaves here, as one empty part.
    if (total <= single)
        return {text};
    const int room = coding == Coding::Gsm7 ? Gsm7Part : Ucs2Part;
    QStringList out;
    QString part;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair or an escaped character goes whole into one part.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size();
        const int w = pair ? 2 : weight(c);
        // With 152 septets used, a euro sign of weight 2 would reach 154, so the part closes at
        // 152 and the sign opens the next one.
        if (used + w > room) {
            out << part;
            part.clear();
            used = 0;
        }
        part += c;
        if (pair)
            part += text.at(++i);
        used += w;
    }
    if (!part.isEmpty())
        out << part;
    return out;
}

QByteArray SmsText::gsm7Septets(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const qsizetype basic = c == u'\x1b' ? -1 : BasicTable.indexOf(c);
        if (basic >= 0) {
            out += char(basic);
            continue;
        }
        const qsizetype ext = ExtensionChars.indexOf(c);
        if (ext < 0)
            return {};
        out += char(0x1b);
        out += ExtensionCodes[ext];
    }
    return out;
}

// Septets fill the octets from the low bit up: 61 62 packs into 61 31. Fewer than eight bits wait
// in acc after each turn, and what is left at the end goes out as a last octet padded with zeros.
QByteArray SmsText::packSeptets(const QByteArray& septets, int fillBits)
{
    QByteArray out;
    quint32 acc = 0;
    int bits = fillBits;
    for (char s : septets) {
        acc |= quint32(quint8(s) & 0x7f) << bits;
        bits += 7;
        while (bits >= 8) {
            out += char(acc & 0xff);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        out += char(acc & 0xff);
    return out;
}

} // namespace korvel
