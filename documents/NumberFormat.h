#pragma once

// A cell's value as the sheet shows it through its number format: the built-in formats and
// custom codes of positive;negative;zero;text sections with digit placeholders (0 # ?),
// grouping, decimals, percent, literal text and dates and times (d m y h s). Colours,
// conditions and fill characters are left out; a currency tag "[$руб.-419]" shows its text.
// Separators are those of the default locale.

#include <QString>
#include <QVariant>

namespace korvel {

class NumberFormat
{
public:
    // value: what XlsxWorkbook::cellValue gives (QString, double, QDate, QDateTime, bool).
    // code: the custom code of the cell's format, empty for a built-in one given by id.
    static QString format(const QVariant& value, int numFmtId, const QString& code);
    // The code of a built-in format; empty for General and for ids without one.
    static QString builtInCode(int numFmtId);
};

} // namespace korvel
