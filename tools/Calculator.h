#pragma once

// What "расчет" makes of the calculator's formula line, apart from the window: the text the
// line shows next, and a message when there is no result to show.

#include "tools/Recognition.h"

#include <QLocale>
#include <QString>

namespace korvel {

class Calculator
{
public:
    explicit Calculator(const QLocale& locale = QLocale());

    // The result in the general text form; the formula itself, after a message, when it is
    // empty or cannot be worked out. Floating-point errors the evaluator does not guard
    // against throw Exception, for the application's error handler.
    QString calculate(const QString& formula) const;

    static QString emptyMessage();
    static QString failedMessage();
    static QString caption();

private:
    Recognition m_evaluator;
};

} // namespace korvel
