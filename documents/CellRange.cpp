/*
 * Converts between spreadsheet addresses and 1-based cell rectangles. parse reads the parts as
 * cells or, if the first is not one, as bare columns, then checks the sheet limits and puts the
 * corners in order. address writes a range within the sheet in a form parse reads back.
 */
#include "documents/CellRange.h"

#include "core/Exception.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

// The letters are digits 1 to 26 with no zero, hence the minus one before each division: 52 gives
// Z, then 51 / 26 = 1 gives A, so AZ. Zero or less yields an empty name.
QString CellRange::columnName(int column)
{
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

// AB is 1 * 26 + 2 = 28. Three letters reach 18278 (ZZZ), beyond MaxColumn, so callers must check
// the limit.
int CellRange::columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n;
}

CellRange CellRange::parse(const QString& address)
{
    static const QRegularExpression cellPattern(u"^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"_s);
    static const QRegularExpression columnPattern(u"^\\$?([A-Za-z]{1,3})$"_s);

    const QStringList parts = address.trimmed().split(u':');
    const auto fail = [&address]() -> CellRange {
        throw DocumentError(u"Неверный адрес ячеек: \"%1\"."_s.arg(address));
    };
    if (parts.size() > 2)
        return fail();

    const auto corner = [&](const QString& text, int& row, int& column) {
        const QRegularExpressionMatch m = cellPattern.match(text);
        if (!m.hasMatch())
            return false;
        column = columnNumber(m.captured(1));
        row = m.captured(2).toInt();
        return column >= 1 && column <= MaxColumn && row >= 1 && row <= MaxRow;
    };

    CellRange r;
    // corner may fill r even when it refuses; the else branch then replaces r or throws.
    if (corner(parts.first(), r.firstRow, r.firstColumn)) {
        r.lastRow = r.firstRow;
        r.lastColumn = r.firstColumn;
        if (parts.size() == 2 && !corner(parts.last(), r.lastRow, r.lastColumn))
            return fail();
    } else {
        // Without a colon both are the same part, so C alone reads as C:C.
        const QRegularExpressionMatch a = columnPattern.match(parts.first());
        const QRegularExpressionMatch b = columnPattern.match(parts.last());
        if (!a.hasMatch() || !b.hasMatch())
            return fail();
        r = columns(columnNumber(a.captured(1)), columnNumber(b.captured(1)));
        if (r.firstColumn > MaxColumn || r.lastColumn > MaxColumn)
            return fail();
    }
    // Rows and columns are swapped independently: B1:A5 becomes A1:B5.
    if (r.firstRow > r.lastRow)
        std::swap(r.firstRow, r.lastRow);
    if (r.firstColumn > r.lastColumn)
        std::swap(r.firstColumn, r.lastColumn);
    return r;
}

QString CellRange::address() const
{
    // Without this test C:C would come out as C1:C1048576.
    if (coversWholeColumns())
        return columnName(firstColumn) + u':' + columnName(lastColumn);
    if (isSingleCell())
        return cellName(firstRow, firstColumn);
    return cellName(firstRow, firstColumn) + u':' + cellName(lastRow, lastColumn);
}

} // namespace korvel
