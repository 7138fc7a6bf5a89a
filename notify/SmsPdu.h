#pragma once

// SMS-SUBMIT messages in PDU form for AT+CMGS: the text of each part in its coding, a long
// text as parts with the concatenation header (8-bit reference), the service centre left to
// the SIM, a validity of four days, and a delivery report asked for when wanted.

#include <QByteArray>
#include <QList>

namespace korvel {

struct SmsPduPart
{
    QByteArray hex; // the PDU as AT+CMGS takes it, service centre octet first
    int tpduLength; // octets after the service centre octet: the length AT+CMGS is told
};

class SmsPdu
{
public:
    // destination: +79123456789 (international) or digits (national as dialled).
    static QList<SmsPduPart> submit(const QString& destination, const QString& text, quint8 reference,
                                    bool deliveryReport);
};

} // namespace korvel
