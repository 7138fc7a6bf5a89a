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

QString ClockText::timeText(const QTime& time, const QLocale& locale)
{
    // The long format ends in the zone ("UTC"), which tells the desk nothing; drop its
    // letter outside quoted text.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            withoutZone += c;
    }
    return locale.toString(time, withoutZone.simplified());
}

QString ClockText::text(const QDateTime& now)
{
    if (showsDate(now.time().second()))
        return dateText(now.date());
    return timeText(now.time());
}

} // namespace korvel
