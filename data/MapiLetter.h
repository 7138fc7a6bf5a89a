#pragma once

// A letter handed to the user's mail program through Simple MAPI (Windows), with one file
// attached: the program the system names as its mail client shows it for sending.

#include <QString>

namespace korvel::mapi {

enum class Result
{
    Handed,    // the mail program took the letter (sent, or shown and closed by the user)
    Failed,    // it refused or failed; why says how
    NoProgram, // no Simple MAPI on this system
};

// Whether a mail program takes letters through Simple MAPI here.
bool available();
Result send(const QString& to, const QString& subject, const QString& body, const QString& attachment,
            QString* why);

} // namespace korvel::mapi
