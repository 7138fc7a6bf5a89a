#include "app/ClockText.h"

#include "data/Addition.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace korvel {

bool ClockText::showsDate(int second)
{
    return (second >= 0 && second <= 9) || (second >= 31 && second <= 39);
}

QString ClockText::dateText(const QDate& date)
{
    return QString::number(date.day()) + u' ' + MonthName(date.month()) + u", "_s +
           QString::number(date.year());
}

QString ClockText::text(const QDateTime& now)
{
    if (showsDate(now.time().second()))
        return dateText(now.date());
    return QLocale().toString(now.time(), QLocale::LongFormat);
}

} // namespace korvel
