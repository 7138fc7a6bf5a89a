/*
 * Holds a worksheet as an XML tree with a sorted index of its row and cell nodes, and edits the
 * tree in place so that elements it does not touch are kept. load() or createEmpty() comes first,
 * as they build the index. Rows of a long list can be added as text compressed at once, with a
 * mark keeping their place in the tree; a lookup that may reach them turns them into nodes first.
 * serialize() and deflated() write tree and added rows together. Columns, merges and page settings
 * are read from and written to their own elements.
 */
#include "documents/XlsxSheet.h"

#include "core/Exception.h"
#include "documents/XmlPart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A length as the file's paper sizes give it ("58mm", "2.5in"), in millimetres; 0 for none.
double millimetres(const char* text)
{
    const QByteArray value = QByteArray(text).trimmed();
    const std::pair<const char*, double> units[] = {{"mm", 1},         {"cm", 10},       {"in", 25.4},
                                                    {"pt", 25.4 / 72}, {"pc", 25.4 / 6}, {"pi", 25.4 / 6}};
    for (const auto& [unit, factor] : units)
        if (value.endsWith(unit)) {
            bool ok = false;
            // Each unit is two letters long, hence the cut: "2.5in" gives 2.5 * 25.4 = 63.5. A
            // missing attribute reads as an empty text, matches no unit and ends in the 0 below.
            const double number = value.chopped(2).toDouble(&ok);
            return ok && number > 0 && std::isfinite(number) ? number * factor : 0;
        }
    return 0;
}

// The order the format prescribes for the children of a worksheet. A new element is placed by this
// list, since a spreadsheet program may call a file with elements out of order damaged. The null
// pointer ends the list.
const char* const WorksheetOrder[] = {"sheetPr",
                                      "dimension",
                                      "sheetViews",
                                      "sheetFormatPr",
                                      "cols",
                                      "sheetData",
                                      "sheetCalcPr",
                                      "sheetProtection",
                                      "protectedRanges",
                                      "scenarios",
                                      "autoFilter",
                                      "sortState",
                                      "dataConsolidate",
                                      "customSheetViews",
                                      "mergeCells",
                                      "phoneticPr",
                                      "conditionalFormatting",
                                      "dataValidations",
                                      "hyperlinks",
                                      "printOptions",
                                      "pageMargins",
                                      "pageSetup",
                                      "headerFooter",
                                      "rowBreaks",
                                      "colBreaks",
                                      "customProperties",
                                      "cellWatches",
                                      "ignoredErrors",
                                      "smartTags",
                                      "drawing",
                                      "legacyDrawing",
                                      "legacyDrawingHF",
                                      "drawingHF",
                                      "picture",
                                      "oleObjects",
                                      "controls",
                                      "webPublishItems",
                                      "tableParts",
                                      "extLst",
                                      nullptr};

// sheetData is there but empty, so a new sheet starts with an index of no rows.
const char EmptySheet[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<dimension ref="A1"/><sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
    R"(<selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/><sheetData/>)"
    R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(<pageSetup paperSize="9" orientation="portrait"/></worksheet>)";

// A whole number 1..max written in decimal digits alone; 0 for anything else.
int boundedNumber(const char* text, int max)
{
    long long n = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Tested after each digit, so n never exceeds 10 * max + 9 and cannot overflow however
        // long the text is.
        if (n > max)
            return 0;
    }
    // An empty text and one with anything after the digits both give 0: "12a" is refused as a
    // whole and not read as 12.
    return *p == 0 && p != text ? int(n) : 0;
}

// Column letters and row digits of a reference such as "AB12", within the sheet's limits;
// false when it is not one.
bool parseReference(const char* text, int& row, int& column)
{
    column = 0;
    row = 0;
    const char* p = text;
    if (*p == '$')
        ++p;
    // Letters count as digits 1 to 26 in base 26, in either case: "AB" is 1 * 26 + 2 = 28. The
    // limit is tested at each letter, which keeps the number from overflowing. After a false
    // result row and column may hold leftovers.
    for (; (*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'); ++p) {
        column = column * 26 + ((*p | 0x20) - 'a' + 1);
        if (column > CellRange::MaxColumn)
            return false;
    }
    if (*p == '$')
        ++p;
    row = boundedNumber(p, CellRange::MaxRow);
    return row > 0 && column > 0;
}

void setAttribute(pugi::xml_node node, const char* name, const QByteArray& value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.constData());
}

// A cell reference such as "AB12" as the file writes it.
struct Reference
{
    // Room for the most reference() can write: 4 letters, 11 digits and the closing zero.
    char text[16];
};

Reference reference(int row, int column)
{
    Reference ref{};
    char letters[4];
    int n = 0;
    // The letters come out last one first and are turned round below. One is taken off before each
    // division because the system has no zero digit: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1,
    // which gives "A", so "AB".
    for (; column > 0 && n < 4; column = (column - 1) / 26)
        letters[n++] = char('A' + (column - 1) % 26);
    int k = 0;
    while (n > 0)
        ref.text[k++] = letters[--n];
    char digits[12];
    int d = 0;
    do {
        digits[d++] = char('0' + row % 10);
        row /= 10;
    } while (row > 0 && d < 11);
    while (d > 0)
        ref.text[k++] = digits[--d];
    return ref;
}

QByteArray widthText(double width)
{
    // Fifteen digits write a width such as 9.140625 in full but leave out the noise of binary
    // fractions.
    return QByteArray::number(width, 'g', 15);
}

constexpr double MaxDigitWidth = 7.0; // pixels of "0" in the default font (Calibri 11, Arial 10)

} // namespace

void XlsxSheet::load(const QByteArray& bytes, const QString& partName, const QString& fileName)
{
    XmlPart::parse(m_doc, bytes, partName, fileName);
    if (!m_doc.child("worksheet"))
        throw DocumentError(
            u"Книга \"%1\" повреждена: часть %2 не является листом таблицы."_s.arg(fileName, partName));
    // Cleared before index() runs: the row and cell numbers that index() fills in do not count as
    // a change to the sheet.
    m_modified = false;
    m_formulaRemoved = false;
    m_fileName = fileName;
    index(partName, fileName);
}

void XlsxSheet::createEmpty()
{
    m_doc.load_string(EmptySheet);
    // A new sheet counts as changed from the start, which also lets markDimension() rewrite its
    // range.
    m_modified = true;
    m_formulaRemoved = false;
    index({}, {});
}

void XlsxSheet::index(const QString& partName, const QString& fileName)
{
    // All that was derived from the former tree goes first; m_recent in particular points into
    // m_rows and would be left dangling.
    m_rows.clear();
    m_tail.reset();
    m_tailMark = {};
    m_tailCells.reset();
    m_recent = nullptr;
    m_columnStylesRead = false;
    // Created when the file has none, so that rows to be added have a parent.
    m_sheetData = XmlPart::insertOrdered(m_doc.child("worksheet"), "sheetData", WorksheetOrder);
    // Only builds the error; the caller throws it.
    const auto outside = [&](const QString& where) {
        return DocumentError(
            u"Книга \"%1\" повреждена: %2 в части %3 не лежит в пределах листа (%4 строк, %5 столбцов)."_s
                .arg(fileName, where, partName, QString::number(CellRange::MaxRow),
                     QString::number(CellRange::MaxColumn)));
    };
    int previousRow = 0;
    for (pugi::xml_node row : m_sheetData.children("row")) {
        int r = 0;
        if (pugi::xml_attribute position = row.attribute("r")) {
            r = boundedNumber(position.value(), CellRange::MaxRow);
            if (r == 0)
                throw outside(u"номер строки \"%1\""_s.arg(QString::fromUtf8(position.value()).left(40)));
        } else {
            r = previousRow + 1; // the position is implied by the order
            if (r > CellRange::MaxRow)
                throw outside(u"строка %1"_s.arg(r));
            row.append_attribute("r") = r;
        }
        // Equal numbers are refused as well as falling ones. New rows are inserted before the next
        // higher row of the index, which is right only while the tree's order and the index's
        // agree.
        if (r <= previousRow)
            throw DocumentError(
                u"Книга \"%1\" повреждена: строки листа %2 идут не по порядку."_s.arg(fileName, partName));
        previousRow = r;
        RowEntry& entry = m_rows[r];
        entry.node = row;
        int previousColumn = 0;
        for (pugi::xml_node c : row.children("c")) {
            int cr = 0;
            int cc = 0;
            if (pugi::xml_attribute ref = c.attribute("r")) {
                // The row in the cell's reference must be that of the row element around it: "B7"
                // inside row 6 is refused.
                if (!parseReference(ref.value(), cr, cc) || cr != r)
                    throw DocumentError(
                        u"Книга \"%1\" повреждена: неверная ссылка на ячейку \"%2\" в части %3."_s.arg(
                            fileName, QString::fromUtf8(ref.value()).left(40), partName));
            } else {
                // A cell without a reference stands right after the one before it, and gets its
                // reference written out so that later code can rely on it.
                cc = previousColumn + 1;
                if (cc > CellRange::MaxColumn)
                    throw outside(u"столбец %1 строки %2"_s.arg(cc).arg(r));
                c.append_attribute("r") = reference(r, cc).text;
            }
            if (cc <= previousColumn)
                throw DocumentError(u"Книга \"%1\" повреждена: ячейки листа %2 идут не по порядку."_s.arg(
                    fileName, partName));
            previousColumn = cc;
            entry.cells.emplace(cc, c);
        }
    }
    // Column descriptions in order and apart, as the column splitter needs them.
    int previousColumn = 0;
    for (pugi::xml_node col : m_doc.child("worksheet").child("cols").children("col")) {
        const int min = boundedNumber(col.attribute("min").value(), CellRange::MaxColumn);
        const int max = boundedNumber(col.attribute("max").value(), CellRange::MaxColumn);
        // Each description must start past the end of the one before: 1..3 followed by 3..5 is
        // refused, as column 3 would have two. columnNodes() and columnsPoints() walk the list
        // once and count on this.
        if (min == 0 || max < min || min <= previousColumn)
            throw DocumentError(
                u"Книга \"%1\" повреждена: неверное описание столбцов (min=\"%2\", max=\"%3\") в части %4."_s
                    .arg(fileName, QString::fromUtf8(col.attribute("min").value()).left(40),
                         QString::fromUtf8(col.attribute("max").value()).left(40), partName));
        previousColumn = max;
    }
}

// Creates the element when it is missing, so methods that only read go to child() instead and
// leave no empty elements behind.
pugi::xml_node XlsxSheet::section(const char* name)
{
    return XmlPart::insertOrdered(m_doc.child("worksheet"), name, WorksheetOrder);
}

void XlsxSheet::markDimension()
{
    // An unchanged sheet keeps the range its file states; a changed one without cells gets A1.
    if (m_modified) {
        const std::optional<CellRange> used = usedRange();
        setAttribute(section("dimension"), "ref", (used ? used->address() : u"A1"_s).toUtf8());
    }
}

QByteArray XlsxSheet::serialize()
{
    markDimension();
    if (!m_tail)
        return XmlPart::serialize(m_doc);
    QByteArray out = XmlPart::serialize(m_doc, m_tailMark, m_tail->piece().inflated());
    // An empty result means the rows could not be put in as text; they become nodes and the whole
    // tree is written the ordinary way.
    if (out.isEmpty()) {
        takeInTail();
        out = XmlPart::serialize(m_doc);
    }
    return out;
}

std::optional<DeflatedPart> XlsxSheet::deflated()
{
    // Without added rows there is nothing compressed to reuse, and the caller is left with
    // serialize().
    if (!m_tail)
        return std::nullopt;
    markDimension();
    const QByteArray out = XmlPart::serialize(m_doc);
    // The mark is a comment node, so this is how it appears in the written text; it divides the
    // sheet into what comes before and after the added rows.
    const QByteArray written = "<!--" + QByteArray(m_tailMark.value()) + "-->";
    const qsizetype at = out.indexOf(written);
    // A text of the sheet that looks like the mark: the rows are taken in and written as text.
    if (at < 0 || out.indexOf(written, at + 1) >= 0)
        return std::nullopt;
    DeflateStream before;
    before.append(out.constData(), at);
    DeflateStream after;
    after.append(out.constData() + at + written.size(), out.size() - at - written.size());
    // The added rows are joined in as they were compressed, without unpacking them. Only the last
    // piece is finished, because a deflate stream ends once.
    return before.piece().followedBy(m_tail->piece()).followedBy(after.finished());
}

bool XlsxSheet::hasFormulas() const
{
    // Rows added as text hold values only.
    for (const auto& [r, row] : m_rows)
        for (const auto& [c, cell] : row.cells)
            if (cell.child("f"))
                return true;
    return false;
}

// Works without unpacking the added rows: m_tailCells already holds their bounds. Rows that have
// no cells, only a height for instance, do not widen the range.
std::optional<CellRange> XlsxSheet::usedRange() const
{
    std::optional<CellRange> box;
    for (const auto& [r, row] : m_rows) {
        if (row.cells.empty())
            continue;
        const int first = row.cells.begin()->first;
        const int last = row.cells.rbegin()->first;
        if (!box) {
            box = CellRange{r, first, r, last};
            continue;
        }
        // Rows come in rising order, so the latest one is the last and firstRow keeps its first
        // value.
        box->lastRow = r;
        box->firstColumn = std::min(box->firstColumn, first);
        box->lastColumn = std::max(box->lastColumn, last);
    }
    // The added rows lie below the tree's.
    if (m_tailCells) {
        if (!box)
            return m_tailCells;
        box->lastRow = m_tailCells->lastRow;
        box->firstColumn = std::min(box->firstColumn, m_tailCells->firstColumn);
        box->lastColumn = std::max(box->lastColumn, m_tailCells->lastColumn);
    }
    return box;
}

// Tells whether a row may go through appendRow(): it must lie below all rows so far, including
// rows of the tree without cells. Any other row has to be written through ensureCell().
bool XlsxSheet::canAppendRow(int row) const
{
    const int last = m_tailCells ? m_tailCells->lastRow : m_rows.empty() ? 0 : m_rows.rbegin()->first;
    return row > last && row <= CellRange::MaxRow;
}

// Expects a row that canAppendRow() accepts and cells in rising column order. Values go into the
// text as they are, so they must already be escaped for XML. A row without cells writes nothing.
void XlsxSheet::appendRow(int row, const std::vector<TextCell>& cells)
{
    if (cells.empty())
        return;
    // Made with the first added row; it stays the last child of sheetData, because adding a row to
    // the tree first takes the text in.
    if (!m_tailMark)
        m_tailMark = XmlPart::addMark(m_sheetData);
    // As the tree of ensureCell() and the value setters is written.
    std::string text;
    text.reserve(16 + 80 * cells.size());
    char number[16];
    const auto append = [&](int value) {
        text.append(number, std::to_chars(number, number + 16, value).ptr);
    };
    text += "<row r=\"";
    append(row);
    text += "\">";
    for (const TextCell& cell : cells) {
        text += "<c r=\"";
        text += reference(row, cell.column).text;
        text += '"';
        // The default style 0 is left out, as setCellStyle() does for nodes.
        if (cell.style > 0) {
            text += " s=\"";
            append(cell.style);
            text += '"';
        }
        if (cell.type) {
            text += " t=\"";
            text += cell.type;
            text += '"';
        }
        if (cell.value[0]) {
            text += "><v>";
            text += cell.value;
            text += "</v></c>";
        } else {
            text += "/>";
        }
    }
    text += "</row>";
    if (!m_tail)
        m_tail = std::make_unique<DeflateStream>();
    // Compressed right away, so a long list costs neither nodes nor its full text in memory.
    m_tail->append(text.data(), qsizetype(text.size()));
    // The first and last cell give the row's bounds only because the cells are in column order.
    const int firstColumn = cells.front().column;
    const int lastColumn = cells.back().column;
    if (m_tailCells) {
        m_tailCells->lastRow = row;
        m_tailCells->firstColumn = std::min(m_tailCells->firstColumn, firstColumn);
        m_tailCells->lastColumn = std::max(m_tailCells->lastColumn, lastColumn);
    } else {
        m_tailCells = CellRange{row, firstColumn, row, lastColumn};
    }
    m_modified = true;
}

// Turns the added rows into nodes of the tree and enters them in the index. The sheet's content
// stays the same, so it can run from const lookups and does not mark the sheet modified.
void XlsxSheet::takeInTail() const
{
    if (!m_tail)
        return;
    const QByteArray tail = m_tail->piece().inflated();
    // The mark is the last child of sheetData: all from the first node added on are rows.
    for (pugi::xml_node row = XmlPart::replaceMark(m_tailMark, tail); row; row = row.next_sibling()) {
        RowEntry& entry = m_rows[row.attribute("r").as_int()];
        entry.node = row;
        for (pugi::xml_node c : row.children("c")) {
            int r = 0;
            int column = 0;
            parseReference(c.attribute("r").value(), r, column);
            // The cells were written in rising order, so each belongs at the end and the hint
            // saves a search.
            entry.cells.emplace_hint(entry.cells.end(), column, c);
        }
    }
    m_tail.reset();
    m_tailMark = {};
    m_tailCells.reset();
}

// The complete index, for callers that add rows or may look at any of them; it unpacks the added
// rows, so appending and calls of this kind are best not mixed row by row.
std::map<int, XlsxSheet::RowEntry>& XlsxSheet::rows() const
{
    takeInTail();
    return m_rows;
}

const std::map<int, XlsxSheet::RowEntry>& XlsxSheet::rowsTo(int lastRow) const
{
    // The rows added as text all lie below the tree's: a look above them leaves them packed.
    if (m_tailCells && lastRow >= m_tailCells->firstRow)
        takeInTail();
    // While the added rows stay packed, the map ends above them: with rows added from 10 on, a
    // call for row 9 returns without them and one for row 10 takes them in. Callers must not look
    // past lastRow.
    return m_rows;
}

// Gives a null node for a cell that does not exist and never creates one; ensureCell() is the
// counterpart for writing.
pugi::xml_node XlsxSheet::findCell(int row, int column) const
{
    const auto& all = rowsTo(row);
    const auto r = all.find(row);
    if (r == all.end())
        return {};
    const auto c = r->second.cells.find(column);
    return c == r->second.cells.end() ? pugi::xml_node() : c->second;
}

std::optional<int> XlsxSheet::nextRow(int row) const
{
    // The next row may be among the added ones wherever the search starts, so the complete index
    // is needed.
    const auto& all = rows();
    for (auto r = all.lower_bound(row); r != all.end(); ++r)
        if (!r->second.cells.empty())
            return r->first;
    return std::nullopt;
}

std::optional<int> XlsxSheet::nextColumn(int row, int column) const
{
    const auto& all = rowsTo(row);
    const auto r = all.find(row);
    if (r == all.end())
        return std::nullopt;
    const auto c = r->second.cells.lower_bound(column);
    return c == r->second.cells.end() ? std::nullopt : std::optional<int>(c->first);
}

// Finds or creates a row. It leaves m_modified alone, so callers that change something set it
// themselves.
XlsxSheet::RowEntry& XlsxSheet::ensureRow(int row)
{
    // Cells are written row after row: the row of the call before is asked for most.
    if (m_recent && m_recentRow == row)
        return *m_recent;
    auto& all = rows();
    // Finds the first row at or after the one wanted, which is also the place to insert before:
    // with rows 1 and 5 present, row 3 goes in before 5. Past the last row the new node is
    // appended.
    auto it = all.lower_bound(row);
    if (it == all.end() || it->first != row) {
        pugi::xml_node node = it != all.end() ? m_sheetData.insert_child_before("row", it->second.node)
                                              : m_sheetData.append_child("row");
        node.append_attribute("r") = row;
        it = all.emplace_hint(it, row, RowEntry{node, {}});
    }
    m_recentRow = row;
    // The pointer stays good while other rows are added, since a std::map does not move its
    // entries; index() resets it when the map is cleared.
    m_recent = &it->second;
    return it->second;
}

// Finds or creates a cell and keeps tree and index in step; cells must be created through here, or
// findCell() will not see them.
pugi::xml_node XlsxSheet::ensureCell(int row, int column)
{
    if (row < 1 || row > CellRange::MaxRow || column < 1 || column > CellRange::MaxColumn) {
        const QString book = m_fileName.isEmpty() ? QString() : u"Книга \"%1\": "_s.arg(m_fileName);
        throw DocumentError(
            book +
            u"запись в строку %1, столбец %2 выходит за пределы листа (%3 строк, %4 столбцов)."_s.arg(row)
                .arg(column)
                .arg(CellRange::MaxRow)
                .arg(CellRange::MaxColumn));
    }
    RowEntry& entry = ensureRow(row);
    auto it = entry.cells.lower_bound(column);
    // A cell already there is returned untouched, without marking the sheet modified; that is left
    // to whoever changes it.
    if (it != entry.cells.end() && it->first == column)
        return it->second;
    m_modified = true;
    // The row's hint of its first and last column would no longer be true.
    entry.node.remove_attribute("spans");
    pugi::xml_node cell = it != entry.cells.end() ? entry.node.insert_child_before("c", it->second)
                                                  : entry.node.append_child("c");
    // Must come before setCellStyle(), which places the style after this attribute.
    cell.append_attribute("r") = reference(row, column).text;
    // A new cell looks as its blank place did: the row's format if the row has one of its own,
    // otherwise the column's.
    int style = 0;
    if (entry.node.attribute("customFormat").as_bool())
        style = entry.node.attribute("s").as_int();
    else
        style = columnStyle(column);
    setCellStyle(cell, style);
    entry.cells.emplace_hint(it, column, cell);
    return cell;
}

// Visits only cells that exist, row by row and from left to right, so a range of whole columns
// costs no more than the cells in it.
void XlsxSheet::forEachCell(const CellRange& range,
                            const std::function<void(int, int, pugi::xml_node)>& visit) const
{
    const auto& all = rowsTo(range.lastRow);
    for (auto r = all.lower_bound(range.firstRow); r != all.end() && r->first <= range.lastRow; ++r) {
        const auto& cells = r->second.cells;
        for (auto c = cells.lower_bound(range.firstColumn); c != cells.end() && c->first <= range.lastColumn;
             ++c)
            visit(r->first, c->first, c->second);
    }
}

// Removes the value in each of its forms along with its type, but leaves the style, so a new value
// shows in the cell's format. That a formula was lost is noted before the formula goes.
void XlsxSheet::clearValue(pugi::xml_node cell)
{
    if (cell.child("f"))
        m_formulaRemoved = true;
    for (const char* name : {"f", "v", "is"})
        while (pugi::xml_node child = cell.child(name))
            cell.remove_child(child);
    cell.remove_attribute("t");
    m_modified = true;
}

// A style of 0 or less means the default, which is written as no attribute at all. The caller
// marks the sheet modified.
void XlsxSheet::setCellStyle(pugi::xml_node cell, int style)
{
    if (style <= 0) {
        cell.remove_attribute("s");
        return;
    }
    pugi::xml_attribute s = cell.attribute("s");
    if (!s)
        s = cell.insert_attribute_after("s", cell.attribute("r"));
    s = style;
}

QList<CellRange> XlsxSheet::mergedRanges() const
{
    QList<CellRange> list;
    for (pugi::xml_node m : m_doc.child("worksheet").child("mergeCells").children("mergeCell")) {
        try {
            list << CellRange::parse(QString::fromUtf8(m.attribute("ref").value()));
        } catch (const DocumentError&) {
            // an unreadable merge is left alone, as the spreadsheet would
        }
    }
    return list;
}

// Merges a range and takes apart whatever merges it touches; given a single cell, it only takes
// apart.
void XlsxSheet::merge(const CellRange& range)
{
    pugi::xml_node mergeCells = section("mergeCells");
    for (pugi::xml_node m = mergeCells.child("mergeCell"); m;) {
        // Fetched before m may be removed, since a removed node has no next one to go on to.
        const pugi::xml_node next = m.next_sibling("mergeCell");
        bool overlaps = false;
        try {
            overlaps = CellRange::parse(QString::fromUtf8(m.attribute("ref").value())).intersects(range);
        } catch (const DocumentError&) {
        }
        // Merged ranges may not overlap, so an older one goes whole even if it shares one cell:
        // merging B2:C3 drops A1:B2. One whose address cannot be read stays.
        if (overlaps)
            mergeCells.remove_child(m);
        m = next;
    }
    if (!range.isSingleCell())
        mergeCells.append_child("mergeCell").append_attribute("ref") = range.address().toUtf8().constData();
    int count = 0;
    for (pugi::xml_node m : mergeCells.children("mergeCell")) {
        Q_UNUSED(m);
        ++count;
    }
    // The format does not allow an empty list, and section() may have created one just above, so
    // it is removed again.
    if (count == 0)
        m_doc.child("worksheet").remove_child(mergeCells);
    else
        setAttribute(mergeCells, "count", QByteArray::number(count));
    m_modified = true;
}

// Turns a width in characters, as the user states it, into the file's unit: 5 pixels are added to
// the digits and the result is cut to 1/256. For 10 characters, 75 / 7 = 10.714 becomes 2742 / 256
// = 10.7109375.
double XlsxSheet::widthForCharacters(double characters)
{
    if (characters <= 0)
        return 0;
    return std::trunc((characters * MaxDigitWidth + 5) / MaxDigitWidth * 256) / 256;
}

// The way back, rounded to hundredths, which hides what the cut to 1/256 lost: 10.7109375 gives
// 69.977 / 7 = 9.9967 and so 10.
double XlsxSheet::charactersForWidth(double width)
{
    if (width <= 0)
        return 0;
    return std::trunc((width * MaxDigitWidth - 5) / MaxDigitWidth * 100 + 0.5) / 100;
}

double XlsxSheet::defaultColumnWidth() const
{
    const pugi::xml_node format = m_doc.child("worksheet").child("sheetFormatPr");
    if (pugi::xml_attribute w = format.attribute("defaultColWidth"))
        return XmlPart::number(w);
    const double base =
        format.attribute("baseColWidth") ? XmlPart::number(format.attribute("baseColWidth")) : 8;
    // With the usual 8 characters this is the width for 8.43, which is 2340 / 256 = 9.140625.
    return widthForCharacters(base + 0.43);
}

// Answers only for a width set on purpose: 0 stands for a column without a description or with one
// not marked custom. shownColumnWidth() gives the width in effect.
double XlsxSheet::columnWidth(int column) const
{
    for (pugi::xml_node col : m_doc.child("worksheet").child("cols").children("col"))
        if (col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int())
            return col.attribute("customWidth").as_bool() ? XmlPart::number(col.attribute("width")) : 0;
    return 0;
}

// Asked for nearly each new cell, so the descriptions are read once into a plain list; whatever
// changes them must clear m_columnStylesRead.
int XlsxSheet::columnStyle(int column) const
{
    if (!m_columnStylesRead) {
        m_columnStyles.clear();
        for (pugi::xml_node col : m_doc.child("worksheet").child("cols").children("col"))
            m_columnStyles.push_back({col.attribute("min").as_int(), col.attribute("max").as_int(),
                                      col.attribute("style").as_int()});
        m_columnStylesRead = true;
    }
    for (const ColumnStyle& c : m_columnStyles)
        if (c.first <= column && column <= c.last)
            return c.style;
    return 0;
}

// Returns col elements that cover first..last exactly, so a caller can change them without
// touching the columns beside them. Descriptions that reach over an edge are split, and columns
// without one get a new one.
QList<pugi::xml_node> XlsxSheet::columnNodes(int first, int last)
{
    pugi::xml_node cols = section("cols");
    m_columnStylesRead = false;
    // Split every col element that crosses a border of first..last.
    for (pugi::xml_node col = cols.child("col"); col; col = col.next_sibling("col")) {
        // For columns 3..5 of a description 1..10, border 2 splits it into 1..2 and 3..10. The
        // second part is the next node of the loop, where border 5 splits it into 3..5 and 6..10.
        for (int border : {first - 1, last}) {
            const int min = col.attribute("min").as_int();
            const int max = col.attribute("max").as_int();
            if (min <= border && border < max) {
                pugi::xml_node tail = cols.insert_copy_after(col, col);
                col.attribute("max") = border;
                tail.attribute("min") = border + 1;
            }
        }
    }
    QList<pugi::xml_node> covering;
    int next = first;
    pugi::xml_node col = cols.child("col");
    const auto addGap = [&](int upTo, pugi::xml_node before) {
        if (next > upTo)
            return;
        pugi::xml_node gap = before ? cols.insert_child_before("col", before) : cols.append_child("col");
        gap.append_attribute("min") = next;
        gap.append_attribute("max") = upTo;
        // The new description states the default width without calling it custom, so the columns
        // look as before and columnWidth() still gives 0.
        gap.append_attribute("width") = widthText(defaultColumnWidth()).constData();
        covering << gap;
        next = upTo + 1;
    };
    for (; col && next <= last; col = col.next_sibling("col")) {
        const int min = col.attribute("min").as_int();
        const int max = col.attribute("max").as_int();
        if (max < next)
            continue;
        // Fills the columns before this description, but never past last. For 1..5 with only 2..3
        // described, the result is 1..1, 2..3 and, from the call after the loop, 4..5.
        addGap(std::min(min - 1, last), col);
        if (min <= last) {
            covering << col;
            next = max + 1;
        }
    }
    // Here col is the first description not looked at, or null at the end of the list, so the last
    // gap lands in the right order.
    addGap(last, col);
    m_modified = true;
    return covering;
}

// The width is in the file's unit, as widthForCharacters() gives it, not in characters. The custom
// mark is what makes columnWidth() report it.
void XlsxSheet::setColumnWidth(int first, int last, double width)
{
    for (pugi::xml_node col : columnNodes(first, last)) {
        setAttribute(col, "width", widthText(width));
        setAttribute(col, "customWidth", "1");
    }
}

// restyle gets the style each description has, 0 for none, and returns the one to replace it.
// Cells that exist keep their own style; only cells created later take the column's.
void XlsxSheet::restyleColumns(int first, int last, const std::function<int(int)>& restyle)
{
    for (pugi::xml_node col : columnNodes(first, last))
        setAttribute(col, "style", QByteArray::number(restyle(col.attribute("style").as_int())));
    m_columnStylesRead = false;
}

// Only rows marked customFormat are changed: ensureCell() ignores the style of a row without that
// mark.
void XlsxSheet::restyleFormattedRows(const std::function<int(int)>& restyle)
{
    for (auto& [r, row] : rows())
        if (row.node.attribute("customFormat").as_bool())
            setAttribute(row.node, "s", QByteArray::number(restyle(row.node.attribute("s").as_int())));
    m_modified = true;
}

void XlsxSheet::setPageSetup(const PageSetup& page)
{
    // sheetPr has a child order of its own, which the worksheet's list does not cover.
    static const char* const sheetPrOrder[] = {"tabColor", "outlinePr", "pageSetUpPr", nullptr};
    pugi::xml_node properties = XmlPart::insertOrdered(section("sheetPr"), "pageSetUpPr", sheetPrOrder);
    setAttribute(properties, "fitToPage", page.fitToPage ? "1" : "0");

    pugi::xml_node print = section("printOptions");
    print.remove_attribute("horizontalCentered");
    if (page.centerHorizontally)
        print.append_attribute("horizontalCentered") = "1";
    // An element left without attributes says nothing and is removed, whether it was just created
    // or emptied; other print options the file had keep it alive.
    if (!print.first_attribute())
        m_doc.child("worksheet").remove_child(print);

    pugi::xml_node margins = section("pageMargins");
    const std::pair<const char*, double> sides[] = {{"left", page.left},     {"right", page.right},
                                                    {"top", page.top},       {"bottom", page.bottom},
                                                    {"header", page.header}, {"footer", page.footer}};
    for (const auto& [name, inches] : sides)
        setAttribute(margins, name, QByteArray::number(inches, 'g', 6));

    pugi::xml_node setup = section("pageSetup");
    setAttribute(setup, "paperSize", QByteArray::number(page.paperSize));
    // A paper size given in lengths is taken off first, so that one from the template does not
    // remain beside the new paper number. It is written again only when both sides are known.
    setup.remove_attribute("paperWidth");
    setup.remove_attribute("paperHeight");
    if (page.paperWidthMm > 0 && page.paperHeightMm > 0) {
        setup.append_attribute("paperWidth") =
            (QByteArray::number(page.paperWidthMm, 'g', 6) + "mm").constData();
        setup.append_attribute("paperHeight") =
            (QByteArray::number(page.paperHeightMm, 'g', 6) + "mm").constData();
    }
    setAttribute(setup, "orientation", page.landscape ? "landscape" : "portrait");
    // Both counts are written even when the page is not fitted; the fitToPage mark in sheetPr
    // decides whether they apply.
    setAttribute(setup, "fitToWidth", QByteArray::number(page.fitWidth));
    setAttribute(setup, "fitToHeight", QByteArray::number(page.fitHeight));
    // A scale of 100 is what a missing attribute means, so only other values are written.
    setup.remove_attribute("scale");
    if (page.scale != 100)
        setup.append_attribute("scale") = page.scale;
    m_modified = true;
}

// Missing elements need no checks: pugixml gives null nodes for them and the attributes fall back
// to the defaults named here, whose margins are those of a new sheet.
PageSetup XlsxSheet::pageSetup() const
{
    const pugi::xml_node sheet = m_doc.child("worksheet");
    const pugi::xml_node setup = sheet.child("pageSetup");
    const pugi::xml_node margins = sheet.child("pageMargins");
    const pugi::xml_node print = sheet.child("printOptions");
    PageSetup page;
    page.paperSize = setup.attribute("paperSize").as_int(9);
    page.paperWidthMm = millimetres(setup.attribute("paperWidth").value());
    page.paperHeightMm = millimetres(setup.attribute("paperHeight").value());
    page.landscape = QByteArray(setup.attribute("orientation").value()) == "landscape";
    page.fitToPage = sheet.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    page.fitWidth = setup.attribute("fitToWidth").as_int(1);
    page.fitHeight = setup.attribute("fitToHeight").as_int(1);
    // A scale outside 10 to 400 percent in the file is brought to the nearer bound, so a zero or
    // negative one does not reach the layout.
    page.scale = std::clamp(setup.attribute("scale").as_int(100), 10, 400);
    page.centerHorizontally = print.attribute("horizontalCentered").as_bool();
    page.centerVertically = print.attribute("verticalCentered").as_bool();
    page.left = XmlPart::number(margins.attribute("left"), 0.7);
    page.right = XmlPart::number(margins.attribute("right"), 0.7);
    page.top = XmlPart::number(margins.attribute("top"), 0.75);
    page.bottom = XmlPart::number(margins.attribute("bottom"), 0.75);
    page.header = XmlPart::number(margins.attribute("header"), 0.3);
    page.footer = XmlPart::number(margins.attribute("footer"), 0.3);
    return page;
}

// Builds the footer in the format's own codes: &C centres, then font and size, &P is the page and
// &N the number of pages. For Arial at 8 points it begins &C&"Arial,Regular"&8. The text after the
// size must not start with a digit, or it would be read as part of the size.
HeaderFooter HeaderFooter::numberedPages(const QString& fontName, int fontSize)
{
    QString code = u"&C"_s;
    if (!fontName.isEmpty())
        code += u"&\"%1,Regular\""_s.arg(fontName);
    if (fontSize > 0)
        code += u'&' + QString::number(fontSize);
    HeaderFooter texts;
    texts.oddFooter = code + u"Страница &P из &N"_s;
    return texts;
}

HeaderFooter XlsxSheet::headerFooter() const
{
    const pugi::xml_node node = m_doc.child("worksheet").child("headerFooter");
    const auto text = [&node](const char* name) { return QString::fromUtf8(node.child(name).text().get()); };
    HeaderFooter texts;
    texts.oddHeader = text("oddHeader");
    texts.oddFooter = text("oddFooter");
    texts.evenHeader = text("evenHeader");
    texts.evenFooter = text("evenFooter");
    texts.firstHeader = text("firstHeader");
    texts.firstFooter = text("firstFooter");
    texts.differentOddEven = node.attribute("differentOddEven").as_bool();
    texts.differentFirst = node.attribute("differentFirst").as_bool();
    return texts;
}

void XlsxSheet::setHeaderFooter(const HeaderFooter& texts)
{
    // The old element goes as a whole, so texts and marks not given anew do not survive; when all
    // texts are empty, the sheet is left without header and footer.
    m_doc.child("worksheet").remove_child("headerFooter");
    m_modified = true;
    const std::pair<const char*, const QString&> parts[] = {
        {"oddHeader", texts.oddHeader},     {"oddFooter", texts.oddFooter},
        {"evenHeader", texts.evenHeader},   {"evenFooter", texts.evenFooter},
        {"firstHeader", texts.firstHeader}, {"firstFooter", texts.firstFooter}};
    if (std::all_of(std::begin(parts), std::end(parts), [](const auto& p) { return p.second.isEmpty(); }))
        return;
    pugi::xml_node node = section("headerFooter");
    if (texts.differentOddEven)
        node.append_attribute("differentOddEven") = "1";
    if (texts.differentFirst)
        node.append_attribute("differentFirst") = "1";
    // The list above is in the order the format prescribes for these children, so appending them
    // in turn is enough.
    for (const auto& [name, text] : parts)
        if (!text.isEmpty())
            node.append_child(name).text() = text.toUtf8().constData();
}

QList<int> XlsxSheet::breaks(const char* section) const
{
    QList<int> after;
    // The id is the row or column after which the page ends. Breaks marked as not manual are left
    // out, and one without the mark counts as manual.
    for (pugi::xml_node brk : m_doc.child("worksheet").child(section).children("brk"))
        if (const int id = brk.attribute("id").as_int(); id > 0 && brk.attribute("man").as_bool(true))
            after << id;
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    return after;
}

QList<int> XlsxSheet::rowBreaks() const
{
    return breaks("rowBreaks");
}

// Replaces all row breaks; an empty list leaves the sheet without the element.
void XlsxSheet::setRowBreaks(const QList<int>& afterRows)
{
    m_doc.child("worksheet").remove_child("rowBreaks");
    if (!afterRows.isEmpty()) {
        pugi::xml_node breaks = section("rowBreaks");
        breaks.append_attribute("count") = int(afterRows.size());
        breaks.append_attribute("manualBreakCount") = int(afterRows.size());
        for (int row : afterRows) {
            pugi::xml_node brk = breaks.append_child("brk");
            brk.append_attribute("id") = row;
            // Column positions count from 0 here, so this is the sheet's last column and the break
            // spans the full width.
            brk.append_attribute("max") = CellRange::MaxColumn - 1;
            brk.append_attribute("man") = "1";
        }
    }
    m_modified = true;
}

QList<int> XlsxSheet::columnBreaks() const
{
    return breaks("colBreaks");
}

double XlsxSheet::defaultRowHeight() const
{
    const double height =
        XmlPart::number(m_doc.child("worksheet").child("sheetFormatPr").attribute("defaultRowHeight"));
    // A missing, zero or negative height in the file gives 15, the height a new sheet states.
    return height > 0 ? height : 15;
}

// The width a column is drawn with, custom or not: 0 when hidden, its own if it has one, otherwise
// the default.
double XlsxSheet::shownColumnWidth(int column) const
{
    for (pugi::xml_node col : m_doc.child("worksheet").child("cols").children("col"))
        if (col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int()) {
            if (col.attribute("hidden").as_bool())
                return 0;
            if (pugi::xml_attribute width = col.attribute("width"))
                return XmlPart::number(width);
            // Descriptions do not overlap, so once the right one is found without a width there is
            // no use in looking further.
            break;
        }
    return defaultColumnWidth();
}

bool XlsxSheet::isRowHidden(int row) const
{
    const auto& all = rows();
    const auto it = all.find(row);
    return it != all.end() && it->second.node.attribute("hidden").as_bool();
}

// Sets a height as if by hand; zero or less takes the height off again. customHeight is the mark
// by which hasCustomHeight() tells such a row from one sized to its contents.
void XlsxSheet::setRowHeight(int row, double points)
{
    pugi::xml_node node = ensureRow(row).node;
    node.remove_attribute("ht");
    node.remove_attribute("customHeight");
    if (points > 0) {
        node.append_attribute("ht") = QByteArray::number(points, 'g', 6).constData();
        node.append_attribute("customHeight") = "1";
    }
    m_modified = true;
}

bool XlsxSheet::hasCustomHeight(int row) const
{
    const auto& all = rowsTo(row);
    const auto it = all.find(row);
    return it != all.end() && it->second.node.attribute("customHeight").as_bool();
}

// Stores a computed height without the custom mark, so the row still counts as one whose height
// may follow its contents.
void XlsxSheet::setFittedRowHeight(int row, double points)
{
    pugi::xml_node node = ensureRow(row).node;
    node.remove_attribute("ht");
    node.remove_attribute("customHeight");
    if (points > 0)
        node.append_attribute("ht") = QByteArray::number(points, 'g', 6).constData();
    m_modified = true;
}

// Gives 0 for a row that states no height of its own; the default height is left to the caller.
double XlsxSheet::rowHeight(int row) const
{
    const auto& all = rows();
    const auto it = all.find(row);
    return it == all.end() ? 0 : XmlPart::number(it->second.node.attribute("ht"));
}

double XlsxSheet::columnsPoints(int first, int last) const
{
    // Whole pixels of the default font's digit width, as spreadsheets lay columns out.
    const auto points = [](double width) {
        if (width <= 0)
            return 0.0;
        // Rounds to whole pixels and takes 0.75 points for each: the default 9.140625 gives (2340
        // + 18) / 256 * 7 = 64.5, cut to 64 pixels, which makes 48 points.
        return std::trunc((256 * width + std::trunc(128 / MaxDigitWidth)) / 256 * MaxDigitWidth) * 0.75;
    };
    const double plain = points(defaultColumnWidth());
    double sum = 0;
    int next = first; // the first column not yet counted
    // Goes by descriptions and not by columns, so a wide range is cheap. For 1..4 with 2..3
    // described, column 1 is added as a gap, then the two, and column 4 after the loop. Hidden
    // columns add nothing but still move next on.
    for (pugi::xml_node col : m_doc.child("worksheet").child("cols").children("col")) {
        const int min = std::max(col.attribute("min").as_int(), next);
        const int max = std::min(col.attribute("max").as_int(), last);
        if (max < min)
            continue;
        sum += double(min - next) * plain;
        if (!col.attribute("hidden").as_bool()) {
            const pugi::xml_attribute width = col.attribute("width");
            sum += double(max - min + 1) * (width ? points(XmlPart::number(width)) : plain);
        }
        next = max + 1;
    }
    if (next <= last)
        sum += double(last - next + 1) * plain;
    return sum;
}

double XlsxSheet::rowsPoints(int first, int last) const
{
    const pugi::xml_attribute fallback =
        m_doc.child("worksheet").child("sheetFormatPr").attribute("defaultRowHeight");
    const double plain = fallback ? std::max(0.0, XmlPart::number(fallback)) : 15;
    if (last < first)
        return 0;
    // Counts all rows at the default height and then corrects those in the index. Ten rows of 15
    // make 150; one of height 40 adds 25 and a hidden one takes off 15, giving 160.
    double sum = double(last - first + 1) * plain;
    const auto& all = rows();
    for (auto r = all.lower_bound(first); r != all.end() && r->first <= last; ++r) {
        const pugi::xml_node row = r->second.node;
        if (row.attribute("hidden").as_bool())
            sum -= plain;
        else if (const pugi::xml_attribute height = row.attribute("ht"))
            sum += std::max(0.0, XmlPart::number(height)) - plain;
    }
    return sum;
}

QString XlsxSheet::drawingId() const
{
    const pugi::xml_node drawing = m_doc.child("worksheet").child("drawing");
    // Looked up by its name without the prefix, since a file may bind the relationships namespace
    // to a prefix other than r.
    return QString::fromUtf8(XmlPart::attributeNamed(drawing, "id").value());
}

void XlsxSheet::setDrawingId(const QString& id)
{
    pugi::xml_node drawing = section("drawing");
    // Old ids go first, whatever their prefix, so the element cannot end up with two.
    while (pugi::xml_attribute old = XmlPart::attributeNamed(drawing, "id"))
        drawing.remove_attribute(old);
    // The prefix comes from the tree, with r as the one proposed; writing r: outright would break
    // a file that does not declare it.
    const QByteArray prefix = XmlPart::prefixFor(
        drawing, "http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r", true);
    drawing.append_attribute((prefix + "id").constData()) = id.toUtf8().constData();
    m_modified = true;
}

void XlsxSheet::setSelection(const CellRange& range)
{
    pugi::xml_node views = section("sheetViews");
    pugi::xml_node view = views.child("sheetView");
    if (!view) {
        // The format requires a view to name the workbook view it belongs to, so a view made here
        // points to the first.
        view = views.append_child("sheetView");
        view.append_attribute("workbookViewId") = "0";
    }
    if (view.child("pane"))
        return; // frozen or split panes keep the selections of their own
    while (pugi::xml_node s = view.child("selection"))
        view.remove_child(s);
    pugi::xml_node selection = view.append_child("selection");
    // The range's top left cell becomes the active one, so it lies inside the selection, as the
    // format expects.
    const QByteArray active = CellRange::cellName(range.firstRow, range.firstColumn).toUtf8();
    selection.append_attribute("activeCell") = active.constData();
    selection.append_attribute("sqref") = range.address().toUtf8().constData();
    m_modified = true;
}

} // namespace korvel
