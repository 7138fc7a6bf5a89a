#pragma once

// Login passwords at rest. New passwords are stored as Argon2id strings (salt and limits
// inside the text, "$argon2id$..."); an older database may still hold a password as it was
// typed, and such a value keeps logging in as long as it equals the typed text exactly.
// Neither the password nor the stored value ever appears in an error message.

#include <QString>

namespace korvel {

class PasswordHash
{
public:
    // The stored form of a password, with a fresh random salt each time.
    static QString hash(const QString& password);
    // Whether the typed password opens an account whose stored value is stored.
    static bool matches(const QString& stored, const QString& typed);
    // Whether stored is in the hash form rather than a password held as typed.
    static bool isHashed(const QString& stored);
};

} // namespace korvel
