/*
 * Computes a workbook's formulas on demand and stores each result beside its formula. run()
 * gathers the formulas, asks cell() for each, and the parser comes back to cell() and
 * forEachValue() for what a formula refers to, so recursion settles the order. Results are written
 * only once all are known, so a refused formula leaves the cells as they were. calculate() turns a
 * refusal into an error that names the cell.
 */
#include "documents/TemplateFormulas.h"

#include "core/Exception.h"
#include "documents/FormulaParser.h"
#include "documents/XlsxWorkbook.h"
#include "documents/XmlPart.h"

#include <charconv>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

using Value = FormulaParser::Value;
using Refused = FormulaParser::Refused;
using Place = std::pair<int, int>;

// Serves a single run: results are kept without any check for later changes of the cells, and the
// book is held by reference and must outlive it.
class Calculator final : public FormulaParser::Cells
{
public:
    Calculator(XlsxWorkbook& book, const QDateTime& now) : m_book(book), m_now(now) {}

    void run();
    Value cell(int row, int column) override;
    void forEachValue(const CellRange& range, const std::function<bool(const Value&)>& visit) override;
    QString sheetName() const override { return m_book.sheetName(); }
    double today() const override { return m_book.serialOf(m_now.date()); }
    double now() const override { return m_book.serialOf(m_now); }

private:
    // A formula as written in the cell that holds its text, with the distance from that cell to
    // this one; both shifts are 0 for a formula of the cell's own.
    struct Source
    {
        QString text;
        int rowShift = 0;
        int columnShift = 0;
    };

    void collect();
    Value stored(int row, int column) const;
    void write(const Place& place, const Value& value);

    XlsxWorkbook& m_book;
    QDateTime m_now;
    std::map<Place, Source> m_formulas;
    std::map<Place, Value> m_results;
    // Cells whose formula is being computed right now, that is the chain of references from the
    // outermost formula down.
    std::set<Place> m_busy;
};

void Calculator::collect()
{
    const std::optional<CellRange> used = m_book.sheet().usedRange();
    if (!used)
        return;
    struct Master
    {
        Place place;
        QString text;
    };
    std::map<QString, Master> masters;
    QList<std::pair<Place, QString>> sharing; // cells of a shared formula, by its index
    m_book.sheet().forEachCell(*used, [&](int r, int c, pugi::xml_node cell) {
        const pugi::xml_node f = cell.child("f");
        if (!f)
            return;
        const QByteArray type = f.attribute("t").value();
        const QString text = QString::fromUtf8(f.text().get());
        const Place place{r, c};
        if (type == "shared") {
            const QString index = QString::fromUtf8(f.attribute("si").value());
            // Only the cell that starts a shared formula carries its text; the others have the
            // index alone.
            if (!text.isEmpty())
                masters[index] = {place, text};
            sharing.append({place, index});
            return;
        }
        if (type == "array") {
            const QString ref = QString::fromUtf8(f.attribute("ref").value());
            // An array formula that covers just its own cell is computed as an ordinary one.
            if (!ref.isEmpty() && ref != CellRange::cellName(r, c))
                throw Refused{u"формула массива на несколько ячеек"_s, place};
        } else if (!type.isEmpty() && type != "normal") {
            throw Refused{u"таблица подстановки"_s, place};
        }
        m_formulas[place] = {text, 0, 0};
    });
    // Resolved after the walk, so a sharing cell may come before the one with the text. With the
    // text in B2, the cell B5 gets a row shift of 3 and a column shift of 0.
    for (const auto& [place, index] : sharing) {
        const auto master = masters.find(index);
        if (master == masters.end())
            throw Refused{u"общая формула без своего начала"_s, place};
        m_formulas[place] = {master->second.text, place.first - master->second.place.first,
                             place.second - master->second.place.second};
    }
}

Value Calculator::stored(int row, int column) const
{
    const pugi::xml_node cell = m_book.sheet().findCell(row, column);
    if (!cell)
        return {};
    const QVariant value = m_book.cellValue(row, column);
    // The type is read from the node, so that an error code is passed on as an error and not as
    // plain text.
    if (QByteArray(cell.attribute("t").value()) == "e")
        return Value::error(value.toString());
    switch (value.typeId()) {
    case QMetaType::Double:
        return Value::of(value.toDouble());
    case QMetaType::Bool:
        return {Value::Boolean, value.toBool() ? 1.0 : 0.0, {}};
    case QMetaType::QDate:
        // Dates go back to the workbook's serial numbers, the form today() and now() use as well.
        return Value::of(m_book.serialOf(value.toDate()));
    case QMetaType::QDateTime:
        return Value::of(m_book.serialOf(value.toDateTime()));
    case QMetaType::QString:
        return {Value::Text, 0, value.toString()};
    default:
        return {};
    }
}

Value Calculator::cell(int row, int column)
{
    const Place place{row, column};
    const auto formula = m_formulas.find(place);
    if (formula == m_formulas.end())
        return stored(row, column);
    if (const auto done = m_results.find(place); done != m_results.end())
        return done->second;
    // Thrown without a place: the catch of the formula that made the reference fills it in. With
    // A1 = B1 and B1 = A1, a run from A1 names B1.
    if (m_busy.count(place))
        throw Refused{u"формула ссылается сама на себя"_s, std::nullopt};
    m_busy.insert(place);
    Value value;
    try {
        value =
            FormulaParser(*this, formula->second.text, formula->second.rowShift, formula->second.columnShift)
                .run();
    } catch (Refused& refused) {
        // The innermost formula sets the place and the outer ones leave it, so the message names
        // the cell that really failed.
        if (!refused.place)
            refused.place = place;
        throw;
    }
    m_busy.erase(place);
    m_results[place] = value;
    return value;
}

void Calculator::forEachValue(const CellRange& range, const std::function<bool(const Value&)>& visit)
{
    // The cells are listed first because forEachCell() cannot be stopped, while visit may end the
    // walk early and spare computing the rest.
    QList<Place> places;
    m_book.sheet().forEachCell(range, [&places](int r, int c, pugi::xml_node) { places.append({r, c}); });
    for (const Place& p : places)
        if (!visit(cell(p.first, p.second)))
            return;
}

void Calculator::write(const Place& place, const Value& value)
{
    pugi::xml_node cell = m_book.sheet().findCell(place.first, place.second);
    const pugi::xml_node f = cell.child("f");
    for (const char* name : {"v", "is"})
        while (pugi::xml_node old = cell.child(name))
            cell.remove_child(old);
    // A number is stored without a type attribute, so the old one goes first and only the other
    // kinds add theirs.
    cell.remove_attribute("t");
    QByteArray text;
    const char* type = nullptr;
    switch (value.kind) {
    case Value::Number:
    case Value::Empty: {
        char digits[32];
        // Gives the shortest digits that read back as the same double, without a closing zero,
        // hence the length taken from the end pointer.
        const auto end = std::to_chars(digits, digits + sizeof digits, value.number).ptr;
        text = QByteArray(digits, end - digits);
        break;
    }
    case Value::Boolean:
        type = "b";
        text = value.number != 0 ? "1" : "0";
        break;
    case Value::Text:
        type = "str";
        text = XmlPart::encodeEscapes(value.text).toUtf8();
        break;
    case Value::Error:
        type = "e";
        text = value.text.toUtf8();
        break;
    }
    if (type)
        cell.append_attribute("t") = type;
    cell.insert_child_after("v", f).text() = text.constData();
}

void Calculator::run()
{
    collect();
    for (const auto& [place, source] : m_formulas)
        cell(place.first, place.second);
    // write() edits the nodes directly, so the sheet is told of the change separately below.
    for (const auto& [place, value] : m_results)
        write(place, value);
    if (!m_results.empty())
        m_book.sheet().markModified();
}

} // namespace

void TemplateFormulas::calculate(XlsxWorkbook& book, const QDateTime& now)
{
    try {
        Calculator(book, now).run();
    } catch (const Refused& refused) {
        const Place place = refused.place.value_or(Place{1, 1});
        const pugi::xml_node cell = book.sheet().findCell(place.first, place.second);
        // Empty for a cell that only shares a formula, in which case the message says so instead
        // of quoting a text.
        const QString formula = QString::fromUtf8(cell.child("f").text().get());
        // The workshop mends its template: the desk is told, not sent to errors.log.
        throw TemplateError(
            u"Шаблон \"%1\": формулу в ячейке %2 (=%3) программа вычислить не может: %4. В шаблоне можно "
            u"вычислять ссылки на ячейки этого листа, числа и текст в кавычках, действия + - * / ^ &, "
            u"функции СУММ (SUM), СЕГОДНЯ (TODAY) и ТДАТА (NOW); другую формулу замените значением или "
            u"макросом."_s.arg(book.fileName(), CellRange::cellName(place.first, place.second),
                               formula.isEmpty() ? u"общая формула"_s : formula, refused.reason),
            refused.reason);
    }
}

} // namespace korvel
