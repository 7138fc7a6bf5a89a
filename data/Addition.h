#pragma once

// The small text and number routines every window shares: money in Russian words, month
// names and colours, spreadsheet column letters, the currency suffix and the decimal text
// of a sum. None of them touches a widget or keeps state between calls.

#include "data/Money.h"

#include <QColor>
#include <QString>
#include <optional>

namespace korvel {

class Settings;

struct AmountParts
{
    QString whole;
    QString fraction;
};

// A whole number (decimal digits, no sign, at most nine digits) in Russian words, each word
// followed by one blank; "0" gives "Ноль ". Any other text gives an empty text.
QString MoneyInWords(const QString& digits);
// The whole part and the kopecks of an amount written with "," or "." as the separator.
AmountParts SplitAmount(const QString& amount);
// "1234,50" with " руб." gives "Тысяча двести тридцать четыре  руб.50 коп. "; an amount
// that cannot be read gives an empty text.
QString AmountInWords(const QString& amount, const QString& currency);
QString AmountInWords(Money amount, const QString& currency);

// "январь" .. "декабрь"; "error" for any other number.
QString MonthName(int month);
// The chart colour of a month; black for any other number.
QColor MonthColor(int month);
// "B" for 2 up to "T" for 20; "A" for every other number.
QString ColumnLetter(int column);
// A blank and the configured currency word: " руб." by default.
QString CurrencySuffix(const Settings& settings);

// Colours are kept as Windows colour values: red in the low byte, then green, then blue.
QColor ColorFromWindows(int value);
int WindowsFromColor(const QColor& color);

// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDiv(int a, int b, int c);

// The shortest decimal text of a number with the locale's decimal separator and no grouping:
// 1500, 1500,5. Money has its own text (Money::text).
QString DecimalText(double value);

} // namespace korvel
