/*
 * Reads and writes single XML parts of a workbook through pugixml and holds the small tree, text
 * and namespace helpers needed to edit them. A part comes in through parse(), is changed as a node
 * tree and goes out through serialize(). Large text can bypass the tree: addMark() leaves a unique
 * comment as a placeholder, and then either the three-argument serialize() puts the text there in
 * the output bytes or replaceMark() parses it into the tree. Apart from the mark's text, fixed for
 * the run of the program, nothing is kept between calls.
 */
#include "documents/XmlPart.h"

#include "core/Exception.h"
#include "core/NumberText.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace korvel {

double XmlPart::number(const pugi::xml_attribute& attribute, double fallback)
{
    return attribute ? NumberText::toDouble(attribute.value(), fallback) : fallback;
}

double XmlPart::number(const pugi::xml_text& text, double fallback)
{
    return text ? NumberText::toDouble(text.get(), fallback) : fallback;
}

// The declaration is kept as a node so that serialize() can write it back. parse_default leaves
// out comments and processing instructions, so those of the source do not survive a round trip.
// load_buffer copies the bytes, so the caller's array need not outlive the document.
void XmlPart::parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& partName,
                    const QString& fileName)
{
    // Whitespace alone is kept only where it is the whole text of an element (a cell of blanks).
    const unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.constData(), size_t(bytes.size()), flags);
    if (!result)
        throw DocumentError(u"Книга \"%1\" повреждена: часть %2 не читается (%3)."_s.arg(
            fileName, partName, QString::fromUtf8(result.description())));
}

namespace {
struct ByteWriter final : pugi::xml_writer
{
    QByteArray out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), qsizetype(size));
    }
};
} // namespace

QByteArray XmlPart::serialize(const pugi::xml_document& doc)
{
    ByteWriter writer;
    unsigned flags = pugi::format_raw;
    // Without this flag pugixml would add a declaration of its own to a part that had none.
    if (!doc.first_child() || doc.first_child().type() != pugi::node_declaration)
        flags |= pugi::format_no_declaration;
    doc.save(writer, "", flags, pugi::encoding_utf8);
    return writer.out;
}

// With a null "before" the mark becomes the parent's last child. The text is the same for every
// call in one run, so a document may hold one mark at a time: with two, serialize() finds the text
// twice and gives up.
pugi::xml_node XmlPart::addMark(pugi::xml_node parent, pugi::xml_node before)
{
    pugi::xml_node mark = before ? parent.insert_child_before(pugi::node_comment, before)
                                 : parent.append_child(pugi::node_comment);
    // Unlike anything a file brings with it, so the mark is found once in the written part.
    static const QByteArray text =
        "korvel-text-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    mark.set_value(text.constData());
    return mark;
}

// The text goes in as raw bytes, so it must already be escaped, well-formed UTF-8 XML. The result
// is empty unless the mark occurs exactly once in the output. The tree itself keeps the mark.
QByteArray XmlPart::serialize(const pugi::xml_document& doc, pugi::xml_node mark, const QByteArray& text)
{
    QByteArray out = serialize(doc);
    const QByteArray written = "<!--" + QByteArray(mark.value()) + "-->";
    const qsizetype at = out.indexOf(written);
    if (at < 0 || out.indexOf(written, at + 1) >= 0)
        return {};
    out.replace(at, written.size(), text);
    return out;
}

pugi::xml_node XmlPart::replaceMark(pugi::xml_node mark, const QByteArray& text)
{
    pugi::xml_node parent = mark.parent();
    // The text is parsed at the end of the parent, then the rest is moved behind it.
    pugi::xml_node after = mark.next_sibling();
    parent.remove_child(mark);
    // Taken after the mark is removed, so that it cannot be the mark itself; the first new node is
    // then the one right behind it.
    pugi::xml_node last = parent.last_child();
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = parent.append_buffer(text.constData(), size_t(text.size()), flags);
    if (!result)
        throw DocumentError(u"Внутренняя ошибка: текст листа не читается (%1)."_s.arg(
            QString::fromUtf8(result.description())));
    pugi::xml_node first = last ? last.next_sibling() : parent.first_child();
    // For children A, mark, B, C and a text of X, Y the parent holds A B C X Y here. Moving B and
    // then C to the end gives A X Y B C. The next sibling is read before each move, because a
    // moved node has none.
    if (after && first) {
        // The nodes that followed the mark follow the new ones again.
        for (pugi::xml_node n = after; n && n != first;) {
            pugi::xml_node next = n.next_sibling();
            parent.append_move(n);
            n = next;
        }
    }
    return first;
}

// Runs between special characters are copied whole. Quotes stay as they are, so the result suits
// element text, not attribute values.
void XmlPart::appendEscaped(QByteArray& out, const QByteArray& utf8)
{
    const char* from = utf8.constData();
    const char* const end = from + utf8.size();
    for (const char* p = from; p != end; ++p) {
        const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
        if (!entity)
            continue;
        out.append(from, p - from);
        out.append(entity);
        from = p + 1;
    }
    out.append(from, end - from);
}

QString XmlPart::decodeEscapes(const QString& stored)
{
    if (!stored.contains(u"_x"_s))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'_' && i + 6 < stored.size() && stored[i + 1] == u'x' && stored[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(stored).mid(i + 2, 4).toUInt(&ok, 16);
            // Four characters that are no hexadecimal number are not an escape, and the underscore
            // is copied as it stands.
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

// The reverse of decodeEscapes(). Text that merely looks like an escape gets its first underscore
// escaped: "_x0041_" becomes "_x005F_x0041_", which decodes to "_x0041_" again and not to "A". A
// carriage return becomes "_x000D_"; tabs and line feeds stay.
QString XmlPart::encodeEscapes(const QString& text)
{
    const auto needsEscape = [](char16_t u) { return u < 0x20 || u == u'_' || u == 0xFFFE || u == 0xFFFF; };
    if (std::none_of(text.begin(), text.end(), [&](QChar ch) { return needsEscape(ch.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        const char16_t u = ch.unicode();
        const bool forbidden = (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
        const bool looksEscaped =
            u == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_';
        if (forbidden || looksEscaped)
            out += u"_x"_s + u"%1"_s.arg(uint(u), 4, 16, QChar(u'0')).toUpper() + u'_';
        else
            out += ch;
    }
    return out;
}

pugi::xml_node XmlPart::ensureChild(pugi::xml_node parent, const char* name)
{
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}

// The order is a list of names ended by a null pointer. With the order a, b, c, d and children a,
// d, a new b goes before d. Children not in the list are passed over; a name not in the list has
// rank -1 and goes before the first listed child.
pugi::xml_node XmlPart::insertOrdered(pugi::xml_node parent, const char* name, const char* const* order)
{
    if (pugi::xml_node existing = parent.child(name))
        return existing;
    int rank = -1;
    for (int i = 0; order[i]; ++i)
        if (std::strcmp(order[i], name) == 0)
            rank = i;
    // Before the first child that must come after the new one.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        for (int i = rank + 1; order[i]; ++i)
            if (std::strcmp(order[i], child.name()) == 0)
                return parent.insert_child_before(name, child);
    }
    return parent.append_child(name);
}

const char* XmlPart::localName(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node XmlPart::childNamed(pugi::xml_node parent, const char* local)
{
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && std::strcmp(localName(child.name()), local) == 0)
            return child;
    return {};
}

// The prefix is ignored and the first match wins: both id and r:id answer to "id".
pugi::xml_attribute XmlPart::attributeNamed(pugi::xml_node element, const char* local)
{
    for (pugi::xml_attribute a : element.attributes())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a;
    return {};
}

// Returns the prefix with its colon, ready to put before a name, or nothing where the default
// namespace serves. Only declarations on the root element are looked at, and a missing one is
// added there.
QByteArray XmlPart::prefixFor(pugi::xml_node element, const char* uri, const char* wanted, bool forAttribute)
{
    pugi::xml_node root = element.root().first_child();
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    for (pugi::xml_attribute a : root.attributes()) {
        const QByteArray name = a.name();
        if (std::strcmp(a.value(), uri) != 0)
            continue;
        // A default namespace does not apply to attributes without a prefix, so an attribute needs
        // a named one.
        if (name == "xmlns" && !forAttribute)
            return {};
        if (name.startsWith("xmlns:"))
            return name.mid(6) + ':';
    }
    QByteArray prefix = wanted;
    // If "r" is already bound to another URI, r1, r2 and so on are tried until one is free.
    for (int n = 1; root.attribute(("xmlns:" + prefix).constData()); ++n)
        prefix = wanted + QByteArray::number(n);
    root.append_attribute(("xmlns:" + prefix).constData()) = uri;
    return prefix + ':';
}

} // namespace korvel
