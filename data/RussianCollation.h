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

// The first level of the comparison as bytes: when two texts' keys differ, the texts
// compare as their keys do byte by byte, the shorter first when one begins the other; texts
// with equal keys differ only in case, the dots of Ё or code points, and only CompareRussian
// tells them apart. Sorting many texts, bytes compare far faster than characters decoded
// and weighed at every comparison.
// Writes the key to out, which has room for three bytes per byte of text; returns its size.
int RussianKey(const char* text, int length, char* out);

// The name of the collation on the SQLite connection.
inline constexpr char RussianCollationName[] = "korvel_ru";

} // namespace korvel
