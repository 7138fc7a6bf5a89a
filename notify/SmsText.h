#pragma once

// How a text travels as SMS: in the GSM 7-bit alphabet when every character is in it (160
// characters a message, 153 a part of a long one), otherwise as UCS-2 (70, or 67 a part);
// Cyrillic is always UCS-2. A character outside the basic plane takes two UCS-2 units and is
// never cut between parts.

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel {

class SmsText
{
public:
    enum class Coding
    {
        Gsm7,
        Ucs2,
    };

    static Coding codingOf(const QString& text);
    // The text split into what each part carries; one part for a text that fits a message.
    static QStringList parts(const QString& text);
    static int partCount(const QString& text) { return int(parts(text).size()); }

    // The text's septets in the GSM 7-bit alphabet (an extension character is an escape and
    // its code); empty for text that is not in it.
    static QByteArray gsm7Septets(const QString& text);
    // The septets packed eight into seven octets, after fillBits zero bits.
    static QByteArray packSeptets(const QByteArray& septets, int fillBits = 0);
};

} // namespace korvel
