/*
 * Finds, adds and describes cell formats in a workbook's styles part. load() or createDefault()
 * fills the XML tree, and index() then lists its fonts, fills, borders and xf elements so that a
 * node's place in its list is the id the file uses; one of the two has to run before formats are
 * derived or read. derive() edits copies in a scratch document, and findOrAdd() gives back the id
 * of an equal node or appends the copy to the tree, the list and the key table together. format()
 * and isDateFormat() follow the ids the other way. Listed nodes are neither changed nor removed,
 * so an id stays valid until the next index().
 */
#include "documents/XlsxStyles.h"

#include "core/Exception.h"
#include "documents/XmlPart.h"

#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The default palette, colour index 1..56.
constexpr unsigned Palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// The schema fixes the sequence of the children of styleSheet, so ensureContainer() passes this
// list when it needs a place for one. The null pointer ends the list.
const char* const StyleSheetOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                       "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                       "tableStyles",  "colors",  "extLst",     nullptr};

// The ids in the two xf elements are places in the lists above them, so the order of the entries
// matters. Fill 0 has to be the "none" pattern: derive() points a format at it when the fill
// colour is taken away.
const char DefaultStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/><charset val="204"/></font>)"
    R"(</fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Обычный" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0"/></styleSheet>)";

// append_attribute() would add a second attribute of the same name, so an existing one is looked
// up and overwritten. It also keeps its place that way, which matters because nodeKey() compares
// nodes as text.
void setAttribute(pugi::xml_node node, const char* name, const char* value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

// The node as raw XML without indentation, used as its identity in the key tables. Equality is
// therefore textual: the same attributes in another order make another key.
QByteArray nodeKey(pugi::xml_node node)
{
    struct Writer final : pugi::xml_writer
    {
        QByteArray out;
        void write(const void* data, size_t size) override
        {
            out.append(static_cast<const char*>(data), qsizetype(size));
        }
    } writer;
    node.print(writer, "", pugi::format_raw);
    return writer.out;
}

// Gives "FFRRGGBB" or an empty string. An explicit rgb value goes before an indexed one; a missing
// node, or a colour given in another way such as by theme, comes back empty.
QString colorRgb(pugi::xml_node color)
{
    if (!color)
        return {};
    if (pugi::xml_attribute rgb = color.attribute("rgb"))
        return QString::fromUtf8(rgb.value()).toUpper();
    // The file's colour indexes run 7 ahead of the palette's: indexed="10" becomes palette index
    // 3, red, "FFFF0000". Results outside 1..56, such as 57 for indexed="64", give an empty
    // string.
    if (pugi::xml_attribute indexed = color.attribute("indexed"))
        return XlsxStyles::paletteRgb(indexed.as_int() - 7);
    return {};
}

// A code counts as a date when a d or y is left after its literal parts are gone. An m alone does
// not decide it, since it stands for minutes as well as months: "h:mm" is no date, "dd.mm.yyyy" is
// one.
bool isDateCode(const QString& code)
{
    // Quoted text, bracketed parts and backslash-escaped characters are dropped first, because
    // their letters are not date fields: the d in "[Red]0.00" would otherwise make a plain number
    // a date.
    static const QRegularExpression literals(u"\"[^\"]*\"|\\[[^\\]]*\\]|\\\\."_s);
    QString bare = code;
    bare.remove(literals);
    return bare.contains(u'd', Qt::CaseInsensitive) || bare.contains(u'y', Qt::CaseInsensitive);
}

} // namespace

// Callers rely on the empty result for "no colour": ColorIndexNone and ColorIndexAutomatic are
// negative and so end up there. The number is padded to six hex digits, so index 5 (0x0000FF)
// gives "FF0000FF".
QString XlsxStyles::paletteRgb(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 56)
        return {};
    return u"FF%1"_s.arg(Palette[colorIndex - 1], 6, 16, QChar(u'0')).toUpper();
}

QString XlsxStyles::shortDateCode()
{
    // Qt writes months as M and minutes as m, while the format codes here use a small m for
    // months: "dd.MM.yyyy" becomes "dd.mm.yyyy". A date format holds no minutes, so no two fields
    // can be confused.
    QString code = QLocale().dateFormat(QLocale::ShortFormat);
    code.replace(u'M', u'm');
    return code;
}

void XlsxStyles::load(const QByteArray& bytes, const QString& partName, const QString& fileName)
{
    XmlPart::parse(m_doc, bytes, partName, fileName);
    if (!m_doc.child("styleSheet"))
        throw DocumentError(
            u"Книга \"%1\" повреждена: в части %2 нет описания стилей."_s.arg(fileName, partName));
    m_modified = false;
    index();
}

void XlsxStyles::createDefault()
{
    m_doc.load_string(DefaultStyles);
    m_modified = true;
    index();
}

// Rebuilds everything derived from the tree. The listed nodes are handles into m_doc and the
// caches hold ids of the former content, so all of them have to go whenever the document is
// replaced. The key tables stay empty here and are filled by keysFor() on first use.
void XlsxStyles::index()
{
    m_fonts.clear();
    m_fills.clear();
    m_borders.clear();
    m_xfs.clear();
    m_fontKeys.clear();
    m_fillKeys.clear();
    m_borderKeys.clear();
    m_xfKeys.clear();
    m_derived.clear();
    m_dateFormats.clear();
    const pugi::xml_node sheet = m_doc.child("styleSheet");
    for (pugi::xml_node n : sheet.child("fonts").children("font"))
        m_fonts.push_back(n);
    for (pugi::xml_node n : sheet.child("fills").children("fill"))
        m_fills.push_back(n);
    for (pugi::xml_node n : sheet.child("borders").children("border"))
        m_borders.push_back(n);
    for (pugi::xml_node n : sheet.child("cellXfs").children("xf"))
        m_xfs.push_back(n);
    // Entry 0 has to exist: fontIdOf() falls back to it for a missing or bad id, and its callers
    // index m_fonts with the result unchecked.
    if (m_fonts.empty()) {
        pugi::xml_node font = ensureContainer("fonts").append_child("font");
        font.append_child("sz").append_attribute("val") = "11";
        font.append_child("name").append_attribute("val") = "Calibri";
        m_fonts.push_back(font);
        setAttribute(ensureContainer("fonts"), "count", "1");
    }
    // For the same reason there has to be a format 0, which derive() and format() use in place of
    // an id out of range.
    if (m_xfs.empty()) {
        pugi::xml_node xf = ensureContainer("cellXfs").append_child("xf");
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId"})
            xf.append_attribute(a) = "0";
        m_xfs.push_back(xf);
        setAttribute(ensureContainer("cellXfs"), "count", "1");
    }
}

pugi::xml_node XlsxStyles::ensureContainer(const char* name)
{
    return XmlPart::insertOrdered(m_doc.child("styleSheet"), name, StyleSheetOrder);
}

QByteArray XlsxStyles::serialize() const
{
    return XmlPart::serialize(m_doc);
}

int XlsxStyles::fontIdOf(pugi::xml_node xf) const
{
    const int id = xf.attribute("fontId").as_int();
    return id >= 0 && id < int(m_fonts.size()) ? id : 0;
}

// Fills a key table on first use only. A table that has entries is taken to match its list, which
// holds because findOrAdd() extends both together and index() clears both.
void XlsxStyles::keysFor(std::vector<pugi::xml_node>& nodes, QHash<QByteArray, int>& keys)
{
    if (!keys.isEmpty())
        return;
    // insert() replaces the value of a key already there, so going from the end leaves the lowest
    // id for equal nodes.
    for (int i = int(nodes.size()) - 1; i >= 0; --i)
        keys.insert(nodeKey(nodes[size_t(i)]), i); // the first of equal nodes wins
}

// The container, list and key table have to belong to the same kind of node. Returns the id of the
// node whose text equals the candidate's, or adds it: with 12 fonts listed, a new one gets id 12
// and the count becomes 13.
int XlsxStyles::findOrAdd(pugi::xml_node container, std::vector<pugi::xml_node>& nodes,
                          QHash<QByteArray, int>& keys, pugi::xml_node candidate)
{
    keysFor(nodes, keys);
    const QByteArray key = nodeKey(candidate);
    const auto found = keys.constFind(key);
    if (found != keys.constEnd())
        return found.value();
    // The copy inside m_doc is listed, not the candidate, whose scratch document is gone once
    // derive() returns.
    nodes.push_back(container.append_copy(candidate));
    const int id = int(nodes.size()) - 1;
    keys.insert(key, id);
    setAttribute(container, "count", QByteArray::number(qlonglong(nodes.size())).constData());
    m_modified = true;
    return id;
}

// Returns the id of a custom format with exactly this code, or defines one under the next free id.
// With 164 and 170 taken the new id is 171; with none defined it is 164. Only codes written in the
// part are compared, not those of the built-in formats.
int XlsxStyles::numFmtIdFor(const QString& code)
{
    pugi::xml_node numFmts = ensureContainer("numFmts");
    int highest = 163; // ids below 164 are the built-in formats
    const QByteArray utf8 = code.toUtf8();
    for (pugi::xml_node n : numFmts.children("numFmt")) {
        if (utf8 == n.attribute("formatCode").value())
            return n.attribute("numFmtId").as_int();
        highest = std::max(highest, n.attribute("numFmtId").as_int());
    }
    pugi::xml_node n = numFmts.append_child("numFmt");
    n.append_attribute("numFmtId") = highest + 1;
    m_dateFormats.remove(highest + 1); // a format may have named the id before it was defined
    n.append_attribute("formatCode") = utf8.constData();
    setAttribute(numFmts, "count",
                 QByteArray::number(qlonglong(std::distance(numFmts.children("numFmt").begin(),
                                                            numFmts.children("numFmt").end())))
                     .constData());
    m_modified = true;
    return highest + 1;
}

// Empty for an id the part does not define, as is usual for built-in formats.
QString XlsxStyles::numFmtCode(int id) const
{
    for (pugi::xml_node n : m_doc.child("styleSheet").child("numFmts").children("numFmt"))
        if (n.attribute("numFmtId").as_int() == id)
            return QString::fromUtf8(n.attribute("formatCode").value());
    return {};
}

// Copies the xf, and the font or border it names, changes the copy, and looks for an equal one
// before adding it. Making a format with font 2 bold, for example, finds or adds a bold copy of
// font 2, points the copied xf at that id, and then finds or adds the xf itself. Other cells that
// use the old format or font are not affected.
int XlsxStyles::derive(int xf, const StyleChange& change)
{
    if (xf < 0 || xf >= int(m_xfs.size()))
        xf = 0;
    // Many cells usually get the same change, so the answer is remembered and the copying and
    // comparing skipped. This stays right because listed formats do not change; index() empties
    // the memo. The value is compared by its text form.
    const Derivation memo{xf, int(change.kind), change.value.toString()};
    const auto known = m_derived.constFind(memo);
    if (known != m_derived.constEnd())
        return known.value();

    pugi::xml_document scratch;
    pugi::xml_node candidate = scratch.append_copy(m_xfs[size_t(xf)]);
    const QByteArray text = change.value.toString().toUtf8();

    switch (change.kind) {
    case StyleChange::Bold:
    case StyleChange::Italic:
    case StyleChange::FontName:
    case StyleChange::FontSize:
    case StyleChange::FontColor: {
        pugi::xml_node font = scratch.append_copy(m_fonts[size_t(fontIdOf(candidate))]);
        if (change.kind == StyleChange::Bold || change.kind == StyleChange::Italic) {
            const char* name = change.kind == StyleChange::Bold ? "b" : "i";
            // The old element goes first, as it may carry val="0", which would mean off. Switched
            // off is written as no element at all.
            font.remove_child(name);
            if (change.value.toBool())
                font.prepend_child(name);
        } else if (change.kind == StyleChange::FontName) {
            // A theme font would win over the name; the name is what was asked for.
            font.remove_child("scheme");
            setAttribute(XmlPart::ensureChild(font, "name"), "val", text.constData());
        } else if (change.kind == StyleChange::FontSize) {
            // Gives the short form, "11" or "10.5" rather than "11.000000", so the text can match
            // sizes already in the part and an equal font is found.
            const QByteArray size = QByteArray::number(change.value.toDouble(), 'g', 10);
            setAttribute(XmlPart::ensureChild(font, "sz"), "val", size.constData());
        } else {
            // With an index outside the palette, such as ColorIndexAutomatic, no new colour
            // follows and the font is left with the automatic one.
            font.remove_child("color");
            const QString rgb = paletteRgb(change.value.toInt());
            if (!rgb.isEmpty())
                font.append_child("color").append_attribute("rgb") = rgb.toUtf8().constData();
        }
        // Spreadsheet programs write a font's properties in this order; keep to it.
        static const char* const fontOrder[] = {
            "b",         "i",  "strike", "condense", "extend", "outline", "shadow", "u",
            "vertAlign", "sz", "color",  "name",     "family", "charset", "scheme", nullptr};
        // Each known child is moved to the end in turn, which leaves them in list order. It also
        // makes keys independent of the order of changes: italic added to a bold font is put in
        // front as i, b and comes out as b, i, the same as bold added to an italic one.
        for (int i = 0; fontOrder[i]; ++i)
            if (pugi::xml_node child = font.child(fontOrder[i]))
                font.append_move(child);
        const int fontId = findOrAdd(ensureContainer("fonts"), m_fonts, m_fontKeys, font);
        setAttribute(candidate, "fontId", QByteArray::number(fontId).constData());
        setAttribute(candidate, "applyFont", "1");
        break;
    }
    case StyleChange::FillColor: {
        const QString rgb = paletteRgb(change.value.toInt());
        int fillId = 0;
        if (!rgb.isEmpty()) {
            pugi::xml_node fill = scratch.append_child("fill");
            pugi::xml_node pattern = fill.append_child("patternFill");
            pattern.append_attribute("patternType") = "solid";
            // In a solid pattern the foreground colour is the one that fills the cell; format()
            // reads it back from there.
            pattern.append_child("fgColor").append_attribute("rgb") = rgb.toUtf8().constData();
            pattern.append_child("bgColor").append_attribute("indexed") = "64";
            fillId = findOrAdd(ensureContainer("fills"), m_fills, m_fillKeys, fill);
        }
        setAttribute(candidate, "fillId", QByteArray::number(fillId).constData());
        setAttribute(candidate, "applyFill", "1");
        break;
    }
    case StyleChange::WrapText:
    case StyleChange::ShrinkToFit: {
        const char* name = change.kind == StyleChange::WrapText ? "wrapText" : "shrinkToFit";
        pugi::xml_node alignment = candidate.child("alignment");
        // The schema wants alignment ahead of the other children of an xf, hence prepend. The same
        // holds for the horizontal and vertical cases below.
        if (!alignment)
            alignment = candidate.prepend_child("alignment");
        alignment.remove_attribute(name);
        if (change.value.toBool())
            alignment.append_attribute(name) = "1";
        setAttribute(candidate, "applyAlignment", "1");
        break;
    }
    case StyleChange::Border: {
        static const char* const sideOrder[] = {"left",     "right",    "top",        "bottom",
                                                "diagonal", "vertical", "horizontal", nullptr};
        const int borderId = candidate.attribute("borderId").as_int();
        // A missing or unknown border id starts from an empty border, so that a line can be drawn
        // all the same.
        pugi::xml_node border = borderId >= 0 && borderId < int(m_borders.size())
                                    ? scratch.append_copy(m_borders[size_t(borderId)])
                                    : scratch.append_child("border");
        // The side elements are put in before the lines are set, since the loop below passes over
        // a side it cannot find.
        for (const char* side : {"left", "right", "top", "bottom", "diagonal"})
            XmlPart::insertOrdered(border, side, sideOrder);
        const QList<QByteArray> sides =
            text == "box" ? QList<QByteArray>{"left", "right", "top", "bottom"} : QList<QByteArray>{text};
        // Only the sides asked for are redrawn: "top" on a border with a thick left line leaves
        // that line alone. "box" means the four outer sides, without the diagonal. A name that is
        // no side changes no line.
        for (const QByteArray& side : sides) {
            pugi::xml_node line = border.child(side.constData());
            if (!line)
                continue;
            // The old colour has to go, or the line would end up with two color elements.
            while (line.first_child())
                line.remove_child(line.first_child());
            setAttribute(line, "style", "thin");
            line.append_child("color").append_attribute("indexed") = "64";
        }
        const int id = findOrAdd(ensureContainer("borders"), m_borders, m_borderKeys, border);
        setAttribute(candidate, "borderId", QByteArray::number(id).constData());
        setAttribute(candidate, "applyBorder", "1");
        break;
    }
    case StyleChange::Horizontal:
    case StyleChange::Vertical: {
        pugi::xml_node alignment = candidate.child("alignment");
        if (!alignment)
            alignment = candidate.prepend_child("alignment");
        const char* name = change.kind == StyleChange::Horizontal ? "horizontal" : "vertical";
        // "general" is what a missing attribute means, so it is expressed by leaving the attribute
        // out.
        alignment.remove_attribute(name);
        if (text != "general")
            alignment.append_attribute(name) = text.constData();
        setAttribute(candidate, "applyAlignment", "1");
        break;
    }
    case StyleChange::NumberFormat:
        setAttribute(candidate, "numFmtId",
                     QByteArray::number(numFmtIdFor(change.value.toString())).constData());
        setAttribute(candidate, "applyNumberFormat", "1");
        break;
    }

    // This comes last because the candidate's text, and so its key, is complete only after the
    // switch has set the new ids and apply flags.
    const int result = findOrAdd(ensureContainer("cellXfs"), m_xfs, m_xfKeys, candidate);
    m_derived.insert(memo, result);
    return result;
}

// Resolves the ids of one xf into plain values. Missing elements need no checks, as pugixml
// returns null nodes and attributes that read as empty, 0 or false. Fill and border ids out of
// range leave their fields empty, while a bad font id reads as font 0.
CellFormat XlsxStyles::format(int xf) const
{
    CellFormat f;
    if (xf < 0 || xf >= int(m_xfs.size()))
        xf = 0;
    const pugi::xml_node node = m_xfs[size_t(xf)];
    const pugi::xml_node font = m_fonts[size_t(fontIdOf(node))];
    f.fontName = QString::fromUtf8(font.child("name").attribute("val").value());
    f.fontSize = XmlPart::number(font.child("sz").attribute("val"));
    const pugi::xml_node bold = font.child("b");
    // A bare b element means bold; only a val that reads as false switches it off. Italic follows
    // the same rule.
    f.bold = bold && (!bold.attribute("val") || bold.attribute("val").as_bool());
    f.fontRgb = colorRgb(font.child("color"));
    const int fillId = node.attribute("fillId").as_int();
    if (fillId >= 0 && fillId < int(m_fills.size())) {
        const pugi::xml_node pattern = m_fills[size_t(fillId)].child("patternFill");
        if (QByteArray(pattern.attribute("patternType").value()) == "solid")
            f.fillRgb = colorRgb(pattern.child("fgColor"));
    }
    const pugi::xml_node italic = font.child("i");
    f.italic = italic && (!italic.attribute("val") || italic.attribute("val").as_bool());
    const pugi::xml_node underline = font.child("u");
    // The u element names a kind of underline, and without val it means a single line, so only
    // "none" counts as not underlined.
    f.underline = underline && QByteArray(underline.attribute("val").value()) != "none";
    f.wrapText = node.child("alignment").attribute("wrapText").as_bool();
    f.shrinkToFit = node.child("alignment").attribute("shrinkToFit").as_bool();
    const int borderId = node.attribute("borderId").as_int();
    if (borderId >= 0 && borderId < int(m_borders.size())) {
        const pugi::xml_node border = m_borders[size_t(borderId)];
        f.borderLeft = QString::fromUtf8(border.child("left").attribute("style").value());
        f.borderRight = QString::fromUtf8(border.child("right").attribute("style").value());
        f.borderTop = QString::fromUtf8(border.child("top").attribute("style").value());
        f.borderBottom = QString::fromUtf8(border.child("bottom").attribute("style").value());
    }
    f.horizontal = QString::fromUtf8(node.child("alignment").attribute("horizontal").value());
    f.vertical = QString::fromUtf8(node.child("alignment").attribute("vertical").value());
    f.numFmtId = node.attribute("numFmtId").as_int();
    f.numberFormat = numFmtCode(f.numFmtId);
    return f;
}

// An id out of range gives false here, rather than standing for format 0 as in format().
bool XlsxStyles::isDateFormat(int xf) const
{
    if (xf < 0 || xf >= int(m_xfs.size()))
        return false;
    const int id = m_xfs[size_t(xf)].attribute("numFmtId").as_int();
    // Formats below 164 are judged by id alone, as the part need not hold their codes: 14 is a
    // date, while 20 falls through to the next test and is not.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (id < 164)
        return false;
    // Each custom code is examined once, then answered from the cache, which is mutable so that
    // this method can be const.
    const auto known = m_dateFormats.constFind(id);
    if (known != m_dateFormats.constEnd())
        return known.value();
    const bool date = isDateCode(numFmtCode(id));
    m_dateFormats.insert(id, date);
    return date;
}

} // namespace korvel
