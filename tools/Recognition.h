#pragma once

// The calculator's expression evaluator. It works as if by rewriting the text: every number
// is put between two "#" marks, then the innermost pieces of the formula are replaced by
// their values, written back as marked numbers, until one value is left. Intermediate
// values therefore pass through their 15-digit text form, as the calculator has always
// rounded them. The rewriting is done on a list of tokens, each bracket level once, so the
// work grows linearly with the formula however it is nested or repeated.

#include <QLocale>
#include <QString>
#include <vector>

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
    // Fails when brackets nest deeper than MaxDepth. Throws Exception on a floating-point
    // error the guards do not catch (overflow, the decimal logarithm of 0).
    RecognitionResult evaluate(const QString& prepared) const;
    RecognitionResult calculate(const QString& formula) const { return evaluate(prepare(formula)); }

    // The general text form: at most 15 significant digits, exponent form (1E-7) below
    // 0.00001 and from 1E15 up, the locale's decimal separator.
    QString numberText(long double value) const;

    // Deeper nesting of brackets (bars included) than this fails the formula.
    static constexpr int MaxDepth = 100;

private:
    struct Token;
    class Level;

    RecognitionResult evaluateLevel(std::vector<Token>& tokens, bool topLevel) const;
    Token number(const QString& text) const;
    Token number(long double value) const;
    bool parseNumber(const QString& text, long double& value) const;

    QLocale m_locale;
    QChar m_separator;
};

} // namespace korvel
