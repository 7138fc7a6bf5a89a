#pragma once

// The calculator's expression evaluator. It works by rewriting the text: every number is
// put between two "#" marks, then the innermost pieces of the formula are replaced by
// their values, written back as marked numbers, until one value is left. Intermediate
// values therefore pass through their 15-digit text form, as the calculator has always
// rounded them.

#include <QLocale>
#include <QString>

namespace korvel {

struct RecognitionResult
{
    bool ok = false;
    // 0 on failure, except a failure while adding up the terms of the top level, which
    // keeps the sum of the terms read so far.
    long double value = 0;
};

class Recognition
{
public:
    explicit Recognition(const QLocale& locale = QLocale());

    // Blanks out, lower case, both separators made the locale's, pi, ":" and "|" spelled
    // out, and every number marked.
    QString prepare(const QString& formula) const;
    RecognitionResult evaluate(const QString& prepared) const;
    RecognitionResult calculate(const QString& formula) const { return evaluate(prepare(formula)); }

    // The general text form: at most 15 significant digits, exponent form (1E-7) below
    // 0.00001 and from 1E15 up, the locale's decimal separator.
    QString numberText(long double value) const;

private:
    struct Operand
    {
        bool ok = false;
        long double value = 0;
        int from = 0; // index of the opening mark
        int to = 0;   // index just past the closing mark
    };

    RecognitionResult evaluateLevel(QString text, bool topLevel) const;
    bool applyFunctions(QString& text) const;
    bool applyPowers(QString& text) const;
    bool applyProducts(QString& text) const;
    RecognitionResult sumTerms(const QString& text) const;

    Operand markedAfter(const QString& text, int pos) const;
    Operand markedBefore(const QString& text, int pos) const;
    bool parseNumber(const QString& text, long double& value) const;
    QString marked(long double value) const;

    QLocale m_locale;
    QChar m_separator;
};

} // namespace korvel
