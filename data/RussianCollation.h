#pragma once

// Russian alphabetical order, the same on SQLite (a collation registered on the connection)
// as PostgreSQL gives with its ICU collation "ru-x-icu": letter case and the dots of Ё are
// looked at only when everything else is equal; blanks and punctuation come before digits,
// digits before Cyrillic, Cyrillic before Latin. Texts that are still equal fall back to
// their code points, so no two different texts compare equal.
//
// The comparison reads UTF-8 as it goes and allocates nothing: the main table sorts up to
// 100,000 rows through it.

#include <QString>

namespace korvel {

int CompareRussian(const char* a, int lengthA, const char* b, int lengthB);
int CompareRussian(const QString& a, const QString& b);

// The name of the collation on the SQLite connection.
inline constexpr char RussianCollationName[] = "korvel_ru";

} // namespace korvel
