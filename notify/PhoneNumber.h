#pragma once

// A client's mobile number as typed at the desk (8 912 345-67-89, +7 912 3456789, 9123456789)
// checked and written in one international form, +79123456789, with Russia as the home
// region. With libphonenumber (KORVEL_WITH_PHONENUMBER) its metadata decides what is a mobile
// number of any country; without it only Russian mobile numbers are understood.

#include <QString>

namespace korvel {

class PhoneNumber
{
public:
    struct Checked
    {
        QString international; // E.164; empty when refused
        QString error;         // the desk's message when refused
        bool ok() const { return error.isEmpty(); }
    };

    // An empty text is accepted as "no number".
    static Checked mobile(const QString& typed);
    // The international form for reading: "+7 912 345-67-89".
    static QString display(const QString& international);
    // Any text of a phone number (a home phone, a caller ID) in the international form, or
    // empty when it is no number; for matching, so landlines are accepted too.
    static QString anyNumber(const QString& typed);
};

} // namespace korvel
