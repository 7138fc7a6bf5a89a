/*
 * Fills the status bar's two period menus, storing in each choice's data the month or year to
 * filter by, with 0 for no filter, and cuts the label text out of a chosen month's caption.
 */
#include "register/gui/PeriodMenus.h"

#include "data/Addition.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace korvel {

void PeriodMenus::fillMonths(QMenu* menu)
{
    menu->clear();
    QAction* all = menu->addAction(u"все месяца"_s);
    all->setData(0);
    all->setStatusTip(u"Не фильтровать записи по месяцу"_s);
    menu->addSeparator();
    for (int m = 1; m <= 12; ++m) {
        QAction* a = menu->addAction(u"%1 - %2"_s.arg(m, 2, 10, QChar(u'0')).arg(MonthName(m)));
        a->setData(m);
        a->setStatusTip(u"Фильтровать записи по месяцу "_s + MonthName(m));
    }
}

void PeriodMenus::fillYears(QMenu* menu, int firstYear, int lastYear)
{
    menu->clear();
    QAction* all = menu->addAction(u"все года"_s);
    all->setData(0);
    menu->addSeparator();
    // An empty register stops here, leaving the "все года" item and the separator.
    if (firstYear <= 0 || lastYear < firstYear)
        return;
    for (int y = firstYear; y <= lastYear; ++y) {
        QAction* a = menu->addAction(QString::number(y) + u" год"_s);
        a->setData(y);
        a->setStatusTip(u"Фильтровать записи только по "_s + QString::number(y) + u" году"_s);
    }
}

QString PeriodMenus::monthLabel(int month, const QString& caption)
{
    // Months are padded to two digits, so the prefix, as in "03 - ", is five characters long.
    return month == 0 ? caption : caption.mid(5);
}

} // namespace korvel
