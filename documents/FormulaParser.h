#pragma once

// One formula of a template, read and computed at once: numbers, texts in quotes, TRUE and
// FALSE, references to cells of this sheet (A1, $B$2, A:A, ranges), + - * / ^ and &,
// parentheses, SUM, TODAY() and NOW(). Values follow LibreOffice's rules: SUM counts the
// numbers and booleans of its ranges and passes over their texts, a text given to SUM itself
// is #VALUE!, a text in arithmetic is read as a number in the locale's form or is #VALUE!,
// division by zero is #DIV/0!, an error goes on into whatever uses it.

#include "documents/CellRange.h"

#include <QList>
#include <QString>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace korvel {

class FormulaParser
{
public:
    struct Value
    {
        enum Kind
        {
            Empty,
            Number,
            Text,
            Boolean,
            Error,
        };
        Kind kind = Empty;
        double number = 0; // also a boolean's 1 or 0
        QString text;      // a text, or an error's code

        static Value of(double n)
        {
            return {std::isfinite(n) ? Number : Error, n,
                    std::isfinite(n) ? QString() : QStringLiteral("#NUM!")};
        }
        static Value error(const QString& code) { return {Error, 0, code}; }
    };

    // Why a formula is not computed; the cell is named where it is known.
    struct Refused
    {
        QString reason;
        std::optional<std::pair<int, int>> place;
    };

    // What a formula reads: the sheet's cells (formulas among them computed) and the clock.
    class Cells
    {
    public:
        virtual ~Cells() = default;
        virtual Value cell(int row, int column) = 0;
        // The values of the cells present within the range, until visit gives false.
        virtual void forEachValue(const CellRange& range, const std::function<bool(const Value&)>& visit) = 0;
        virtual QString sheetName() const = 0;
        // Date serial numbers of today and of the present moment.
        virtual double today() const = 0;
        virtual double now() const = 0;
    };

    // rowShift and columnShift move the relative references, for the cells of a shared formula.
    FormulaParser(Cells& cells, const QString& text, int rowShift, int columnShift)
        : m_cells(cells), m_text(text), m_rowShift(rowShift), m_columnShift(columnShift)
    {}

    // Throws Refused for what it cannot compute.
    Value run();

private:
    // A value, or the cells a reference names (kept as such for SUM).
    struct Operand
    {
        Value value;
        std::optional<CellRange> cells;
    };

    Operand concatenation();
    Operand additive();
    Operand term();
    Operand power();
    Operand unary();
    Operand primary();
    Operand function(const QString& name);
    Operand reference(const QString& first);
    Value sum(const QList<Operand>& arguments);

    // The value of an operand: a single cell's, none for a range outside SUM.
    Value valueOf(const Operand& operand);
    static std::optional<double> numberOf(const Value& value, Value& error);
    static QString textOf(const Value& value);

    void skipSpace();
    bool accept(QChar c);
    QChar peek();
    [[noreturn]] void refuse(const QString& reason) const { throw Refused{reason, std::nullopt}; }
    QString identifier();

    Cells& m_cells;
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_rowShift;
    int m_columnShift;
};

} // namespace korvel
