#pragma once

// The month and year menus of the status bar. The year menu lists every year from the
// first to the last intake, filled once at start.

#include <QObject>

class QMenu;

namespace korvel {

class PeriodMenus
{
public:
    // "все месяца", a separator, "01 - январь" … "12 - декабрь"; the action's data is the month.
    static void fillMonths(QMenu* menu);
    // "все года", a separator, one item per year; first/last 0 when the register is empty.
    static void fillYears(QMenu* menu, int firstYear, int lastYear);
    // What the label shows for a chosen month item: its caption less the number.
    static QString monthLabel(int month, const QString& caption);
};

} // namespace korvel
