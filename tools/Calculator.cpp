#include "tools/Calculator.h"

#include "data/Interaction.h"

using namespace Qt::StringLiterals;

namespace korvel {

Calculator::Calculator(const QLocale& locale) : m_evaluator(locale) {}

QString Calculator::emptyMessage()
{
    return u"Строка для расчета пуста!"_s;
}

QString Calculator::failedMessage()
{
    return u"Ошибка в формуле"_s;
}

QString Calculator::caption()
{
    return u"Расчет формулы"_s;
}

QString Calculator::calculate(const QString& formula) const
{
    if (formula.isEmpty()) {
        ShowInfo(emptyMessage(), caption(), true);
        return formula;
    }
    // The evaluator's value after a failure is only what it got up to; showing it would pass
    // a wrong figure off as the answer, so the formula stays for correcting.
    const RecognitionResult result = m_evaluator.calculate(formula);
    if (!result.ok) {
        ShowInfo(failedMessage(), caption(), true);
        return formula;
    }
    return m_evaluator.numberText(result.value);
}

} // namespace korvel
