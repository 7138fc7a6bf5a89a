// The calculator's evaluator on any text, with both decimal separators. It may fail or throw
// the program's own error; it must not crash, hang, or call a formula evaluated whose value is
// not a number.

#include "core/Exception.h"
#include "tools/Recognition.h"

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const korvel::Recognition comma{QLocale(QLocale::Russian, QLocale::Russia)};
    static const korvel::Recognition point{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QString formula = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const korvel::Recognition* evaluator : {&comma, &point}) {
        try {
            const korvel::RecognitionResult result = evaluator->calculate(formula);
            if (result.ok && !std::isfinite(result.value))
                std::abort();
            evaluator->numberText(result.value);
        } catch (const korvel::Exception&) {
        }
    }
    return 0;
}
