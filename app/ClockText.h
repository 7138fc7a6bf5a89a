#pragma once

// The status-bar clock alternates between the date and the time: the date during seconds
// 0..9 and 31..39 of each minute, the time otherwise.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace korvel {

class ClockText
{
public:
    static bool showsDate(int second);
    // "14 декабрь, 2026"
    static QString dateText(const QDate& date);
    // The locale's long time format without the time zone: "16:07:20", "4:07:20 PM".
    static QString timeText(const QTime& time, const QLocale& locale = QLocale());
    // The date or the time of the moment, by the rule above.
    static QString text(const QDateTime& now);
};

} // namespace korvel
