/*
 * Builds one hex PDU for each part that SmsText cuts a text into. The coding is chosen once from
 * the whole text, so all parts share it. submit() then appends flags, address, coding, validity,
 * length and user data in the order they travel, so none of those steps can change places. Nothing
 * is kept between calls, and the caller supplies the reference that ties the parts together.
 */
#include "notify/SmsPdu.h"

#include "notify/SmsText.h"

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// For +79123456789 the result is 0B 91 97 21 43 65 87 F9: eleven digits, the international type,
// swapped digit pairs and an F filling the last half octet.
QByteArray address(const QString& destination)
{
    const bool international = destination.startsWith(u'+');
    QByteArray digits;
    for (QChar c : destination)
        if (c.isDigit())
            digits += char(c.toLatin1());
    QByteArray out;
    // Taken before the F is added, because the field counts digits and not octets.
    out += char(digits.size());
    out += char(international ? 0x91 : 0x81);
    if (digits.size() % 2)
        digits += 'F';
    // Semi-octets, the first digit in the low half.
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        auto nibble = [](char d) { return d == 'F' ? 0xF : d - '0'; };
        out += char(nibble(digits.at(i)) | (nibble(digits.at(i + 1)) << 4));
    }
    return out;
}

QByteArray ucs2(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xff);
    }
    return out;
}

} // namespace

QList<SmsPduPart> SmsPdu::submit(const QString& destination, const QString& text, quint8 reference,
                                 bool deliveryReport)
{
    const SmsText::Coding coding = SmsText::codingOf(text);
    const QStringList parts = SmsText::parts(text);
    const bool concatenated = parts.size() > 1;
    QList<SmsPduPart> out;
    for (int i = 0; i < parts.size(); ++i) {
        // Parts of one text carry the same reference and total and differ in their number, counted
        // from 1, which lets the phone join them in order.
        QByteArray header;
        if (concatenated)
            header = QByteArray("\x05\x00\x03", 3) + char(reference) + char(parts.size()) + char(i + 1);
        QByteArray tpdu;
        // SMS-SUBMIT, relative validity period; user data header and report as needed.
        tpdu += char(0x11 | (concatenated ? 0x40 : 0) | (deliveryReport ? 0x20 : 0));
        tpdu += char(0x00); // message reference: the modem sets it
        tpdu += address(destination);
        tpdu += char(0x00);                                          // protocol
        tpdu += char(coding == SmsText::Coding::Ucs2 ? 0x08 : 0x00); // coding
        tpdu += char(0xAA);                                          // four days
        if (coding == SmsText::Coding::Ucs2) {
            const QByteArray body = ucs2(parts.at(i));
            const QByteArray udh = header.isEmpty() ? QByteArray() : header;
            // The length is in octets for UCS-2 but in septets for GSM below; a full part here is
            // 6 + 134 = 140.
            tpdu += char(udh.size() + body.size());
            tpdu += udh + body;
        } else {
            const QByteArray septets = SmsText::gsm7Septets(parts.at(i));
            const int headerBits = int(header.size()) * 8;
            // A six-octet header is 48 bits, so one fill bit brings it to 49, which is seven
            // septets; with 153 of text that makes 160.
            const int fill = (7 - headerBits % 7) % 7;
            const int headerSeptets = (headerBits + fill) / 7;
            tpdu += char(headerSeptets + septets.size());
            // The header's octets, then the text from the next septet boundary.
            tpdu += header + SmsText::packSeptets(septets, fill);
        }
        QByteArray whole = QByteArray(1, '\0') + tpdu;
        out.append({whole.toHex().toUpper(), int(tpdu.size())});
    }
    return out;
}

} // namespace korvel
