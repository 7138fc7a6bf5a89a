/*
 * Computes a formula while reading it, by recursive descent and with no tree in between. run()
 * starts at concatenation(), and the levels below it bind tighter and tighter down to primary(),
 * which returns to concatenation() for parentheses and, through function(), for arguments. They
 * share m_pos, which moves forward through m_text. Each level hands up an Operand, so a reference
 * stays a range until valueOf() fetches its cell or sum() walks it. Spreadsheet errors travel as
 * values, while what cannot be read is thrown as Refused.
 */
#include "documents/FormulaParser.h"

#include "data/Addition.h"

#include <QLocale>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

// Unread text after a complete expression is refused first. A range of several cells is then
// refused with a reason of its own, before valueOf() would call it a range outside SUM.
FormulaParser::Value FormulaParser::run()
{
    const Operand result = concatenation();
    skipSpace();
    if (m_pos < m_text.size())
        refuse(u"непонятная запись «%1»"_s.arg(m_text.mid(m_pos, 20)));
    if (result.cells && !result.cells->isSingleCell())
        refuse(u"диапазон ячеек вместо одного значения"_s);
    Value value = valueOf(result);
    // A spreadsheet shows a reference to an empty cell as 0.
    if (value.kind == Value::Empty)
        value = Value::of(0);
    return value;
}

void FormulaParser::skipSpace()
{
    while (m_pos < m_text.size() && m_text[m_pos].isSpace())
        ++m_pos;
}

// Leaves m_pos on the character it returns, which lets callers step over an operator with a bare
// ++m_pos. The end of the text gives a null QChar, which matches no operator.
QChar FormulaParser::peek()
{
    skipSpace();
    return m_pos < m_text.size() ? m_text[m_pos] : QChar();
}

bool FormulaParser::accept(QChar c)
{
    if (peek() != c)
        return false;
    ++m_pos;
    return true;
}

QString FormulaParser::identifier()
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_' ||
                                     m_text[m_pos] == u'.' || m_text[m_pos] == u'$'))
        ++m_pos;
    return m_text.mid(start, m_pos - start);
}

FormulaParser::Operand FormulaParser::concatenation()
{
    Operand left = additive();
    while (accept(u'&')) {
        // The right side is computed even when the left is an error, since it must be read past in
        // any case. The left error wins.
        const Value a = valueOf(left);
        const Value b = valueOf(additive());
        if (a.kind == Value::Error)
            left = {a, {}};
        else if (b.kind == Value::Error)
            left = {b, {}};
        else
            left = {{Value::Text, 0, textOf(a) + textOf(b)}, {}};
    }
    // Without an & the operand goes up untouched, cells included. The tighter levels do the same,
    // which is how a bare range reaches SUM.
    return left;
}

FormulaParser::Operand FormulaParser::additive()
{
    Operand left = term();
    // Folding into left as it goes groups from the left: 10-4-3 is 6-3 = 3.
    for (QChar op = peek(); op == u'+' || op == u'-'; op = peek()) {
        ++m_pos;
        Value error;
        // Both calls share one error, and numberOf() keeps an error already there. The left
        // operand must therefore stay first for its error to be the one that goes on.
        const std::optional<double> a = numberOf(valueOf(left), error);
        const std::optional<double> b = numberOf(valueOf(term()), error);
        left = {a && b ? Value::of(op == u'+' ? *a + *b : *a - *b) : error, {}};
    }
    return left;
}

FormulaParser::Operand FormulaParser::term()
{
    Operand left = power();
    for (QChar op = peek(); op == u'*' || op == u'/'; op = peek()) {
        ++m_pos;
        Value error;
        const std::optional<double> a = numberOf(valueOf(left), error);
        const std::optional<double> b = numberOf(valueOf(power()), error);
        // The zero test has to come before the division, whose infinity or NaN would turn into
        // #NUM! in Value::of().
        if (!a || !b)
            left = {error, {}};
        else if (op == u'/' && *b == 0)
            left = {Value::error(u"#DIV/0!"_s), {}};
        else
            left = {Value::of(op == u'*' ? *a * *b : *a / *b), {}};
    }
    return left;
}

// Signs bind tighter than ^, so -2^2 is (-2)^2 = 4 and 2^-1 needs no parentheses. Chains group
// from the left: 2^3^2 is 8^2 = 64. A result that is not finite, such as (-8)^0.5, becomes #NUM!.
FormulaParser::Operand FormulaParser::power()
{
    Operand left = unary();
    while (accept(u'^')) {
        Value error;
        const std::optional<double> a = numberOf(valueOf(left), error);
        const std::optional<double> b = numberOf(valueOf(unary()), error);
        left = {a && b ? Value::of(std::pow(*a, *b)) : error, {}};
    }
    return left;
}

// A plus hands its operand on unchanged, so a text stays a text and a range stays a range. A minus
// forces a number. The recursion allows several signs in a row, as in --2.
FormulaParser::Operand FormulaParser::unary()
{
    if (accept(u'+'))
        return unary();
    if (accept(u'-')) {
        Value error;
        const std::optional<double> a = numberOf(valueOf(unary()), error);
        return {a ? Value::of(-*a) : error, {}};
    }
    return primary();
}

FormulaParser::Operand FormulaParser::primary()
{
    const QChar c = peek();
    if (c.isNull())
        refuse(u"формула обрывается"_s);
    if (accept(u'(')) {
        Operand inner = concatenation();
        if (!accept(u')'))
            refuse(u"не закрыта скобка"_s);
        return inner;
    }
    if (c == u'"') {
        ++m_pos;
        QString text;
        for (;;) {
            if (m_pos >= m_text.size())
                refuse(u"не закрыты кавычки"_s);
            // A doubled quote stands for one quote inside the text: "a""b" is read as a"b.
            if (m_text[m_pos] == u'"') {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'"') {
                    text += u'"';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                break;
            }
            text += m_text[m_pos++];
        }
        return {{Value::Text, 0, text}, {}};
    }
    if (c.isDigit() || c == u'.') {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
            ++m_pos;
        // The exponent is taken only if a digit follows the E and its optional sign. In 2E+ the
        // number ends at 2 and m_pos stays on the E, which run() then refuses as unread text.
        if (m_pos < m_text.size() && (m_text[m_pos] == u'E' || m_text[m_pos] == u'e')) {
            qsizetype e = m_pos + 1;
            if (e < m_text.size() && (m_text[e] == u'+' || m_text[e] == u'-'))
                ++e;
            if (e < m_text.size() && m_text[e].isDigit()) {
                m_pos = e;
                while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        bool ok = false;
        const double n = m_text.mid(start, m_pos - start).toDouble(&ok); // the file's C form
        if (!ok)
            refuse(u"непонятное число «%1»"_s.arg(m_text.mid(start, m_pos - start)));
        return {Value::of(n), {}};
    }
    if (c == u'\'') {
        // 'Sheet name'!A1
        const qsizetype close = m_text.indexOf(u"'!"_s, m_pos + 1);
        if (close < 0)
            refuse(u"непонятная запись «%1»"_s.arg(m_text.mid(m_pos, 20)));
        // An apostrophe in a sheet's name is written twice, so 'It''s'!A1 names the sheet It's.
        const QString sheet = m_text.mid(m_pos + 1, close - m_pos - 1).replace(u"''"_s, u"'"_s);
        if (sheet.compare(m_cells.sheetName(), Qt::CaseInsensitive) != 0)
            refuse(u"ссылка на другой лист или книгу"_s);
        m_pos = close + 2;
        return reference(identifier());
    }
    if (c.isLetter() || c == u'$' || c == u'_') {
        const QString name = identifier();
        // What follows the name decides its role: a parenthesis makes it a function, an
        // exclamation mark a sheet. accept() skips spaces even when it fails, so the test for !
        // looks at the next visible character.
        if (accept(u'('))
            return function(name);
        if (m_pos < m_text.size() && m_text[m_pos] == u'!') {
            if (name.compare(m_cells.sheetName(), Qt::CaseInsensitive) != 0)
                refuse(u"ссылка на другой лист или книгу"_s);
            ++m_pos;
            return reference(identifier());
        }
        const QString upper = name.toUpper();
        if (upper == u"TRUE"_s || upper == u"FALSE"_s)
            return {{Value::Boolean, upper == u"TRUE"_s ? 1.0 : 0.0, {}}, {}};
        return reference(name);
    }
    if (c == u'[')
        refuse(u"ссылка на другой лист или книгу"_s);
    refuse(u"непонятная запись «%1»"_s.arg(m_text.mid(m_pos, 20)));
}

FormulaParser::Operand FormulaParser::reference(const QString& first)
{
    // A1, $A$1, A:A, and ranges of them.
    struct Corner
    {
        int row = 0; // 0: a whole column
        int column = 0;
    };
    const auto corner = [this](const QString& text) -> Corner {
        qsizetype i = 0;
        const bool absoluteColumn = i < text.size() && text[i] == u'$';
        if (absoluteColumn)
            ++i;
        const qsizetype letters = i;
        while (i < text.size() && text[i].isLetter() && text[i].unicode() < 128)
            ++i;
        // A longer word, such as TOTAL, is refused as a name before it is taken for a column.
        if (i - letters > 3)
            refuse(u"неизвестное имя «%1»"_s.arg(text));
        const int column = CellRange::columnNumber(text.mid(letters, i - letters));
        const bool absoluteRow = i < text.size() && text[i] == u'$';
        if (absoluteRow)
            ++i;
        const QString digits = text.mid(i);
        bool ok = digits.isEmpty();
        const int row = digits.isEmpty() ? 0 : digits.toInt(&ok);
        if (column == 0 || !ok || (absoluteRow && digits.isEmpty()) ||
            (!digits.isEmpty() &&
             !std::all_of(digits.begin(), digits.end(), [](QChar d) { return d.isDigit(); })))
            refuse(u"неизвестное имя «%1»"_s.arg(text));
        Corner c{row, column};
        // The shifts move only what has no $ before it. With a row shift of 2 and a column shift
        // of 1, A1 becomes B3, A$1 becomes B1 and $A$1 stays.
        if (!absoluteColumn)
            c.column += m_columnShift;
        if (row > 0 && !absoluteRow)
            c.row += m_rowShift;
        if (c.column < 1 || c.column > CellRange::MaxColumn || c.row < 0 || c.row > CellRange::MaxRow)
            refuse(u"ссылка за пределы листа"_s);
        return c;
    };
    const Corner from = corner(first);
    Corner to = from;
    if (accept(u':')) {
        skipSpace();
        to = corner(identifier());
    }
    if ((from.row == 0) != (to.row == 0))
        refuse(u"непонятный диапазон"_s);
    // The corners may come in either order: B3:A1 gives the range A1:B3.
    CellRange range =
        from.row == 0 ? CellRange::columns(std::min(from.column, to.column), std::max(from.column, to.column))
                      : CellRange{std::min(from.row, to.row), std::min(from.column, to.column),
                                  std::max(from.row, to.row), std::max(from.column, to.column)};
    return {{}, range};
}

// Called with the opening parenthesis already passed. The name is checked before the arguments are
// read, so an unknown function is refused by name whatever it is given.
FormulaParser::Operand FormulaParser::function(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper != u"SUM"_s && upper != u"TODAY"_s && upper != u"NOW"_s)
        refuse(u"функция %1 программе неизвестна"_s.arg(name));
    QList<Operand> arguments;
    if (!accept(u')')) {
        do
            arguments << concatenation();
        while (accept(u','));
        if (!accept(u')'))
            refuse(u"не закрыта скобка функции %1"_s.arg(name));
    }
    if (upper == u"SUM"_s)
        return {sum(arguments), {}};
    if (!arguments.isEmpty())
        refuse(u"у функции %1 не бывает значений в скобках"_s.arg(name));
    return {Value::of(upper == u"TODAY"_s ? m_cells.today() : m_cells.now()), {}};
}

FormulaParser::Value FormulaParser::sum(const QList<Operand>& arguments)
{
    double total = 0;
    std::optional<Value> error;
    // The first error found is the result. Among cells, returning false stops the walk, and the
    // test at the end of the loop then returns the error. With 2, a text and 3 in A1:A3,
    // SUM(A1:A3,4) is 9.
    for (const Operand& argument : arguments) {
        if (argument.cells) {
            // The numbers and booleans of the cells; their texts are passed over.
            m_cells.forEachValue(*argument.cells, [&](const Value& v) {
                if (v.kind == Value::Error) {
                    error = v;
                    return false;
                }
                if (v.kind == Value::Number || v.kind == Value::Boolean)
                    total += v.number;
                return true;
            });
        } else if (argument.value.kind == Value::Error) {
            error = argument.value;
        } else if (argument.value.kind == Value::Text) {
            error = Value::error(u"#VALUE!"_s);
        } else {
            total += argument.value.number;
        }
        if (error)
            return *error;
    }
    return Value::of(total);
}

FormulaParser::Value FormulaParser::valueOf(const Operand& operand)
{
    if (!operand.cells)
        return operand.value;
    if (!operand.cells->isSingleCell())
        refuse(u"диапазон ячеек вне функции SUM"_s);
    return m_cells.cell(operand.cells->firstRow, operand.cells->firstColumn);
}

// Gives a number, or nothing and the reason in error. An error already held there is not replaced,
// so one variable can serve both operands. An empty cell counts as 0. Texts follow the locale
// here, while number literals in the formula take a dot whatever the locale.
std::optional<double> FormulaParser::numberOf(const Value& value, Value& error)
{
    switch (value.kind) {
    case Value::Empty:
        return 0.0;
    case Value::Number:
    case Value::Boolean:
        return value.number;
    case Value::Text: {
        bool ok = false;
        const double n = QLocale().toDouble(value.text.trimmed(), &ok);
        if (ok)
            return n;
        if (error.kind != Value::Error)
            error = Value::error(u"#VALUE!"_s);
        return std::nullopt;
    }
    case Value::Error:
        if (error.kind != Value::Error)
            error = value;
        return std::nullopt;
    }
    return std::nullopt;
}

QString FormulaParser::textOf(const Value& value)
{
    switch (value.kind) {
    case Value::Number:
    case Value::Boolean:
        return DecimalText(value.number);
    case Value::Text:
    case Value::Error:
        return value.text;
    case Value::Empty:
        break;
    }
    return {};
}

} // namespace korvel
