#pragma once

// Reading and writing one XML part of a workbook with pugixml, and the two text forms the
// format uses: UTF-8 for names and values, "_xHHHH_" escapes for characters XML cannot hold.

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

namespace korvel {

class XmlPart
{
public:
    // Parses a part; throws DocumentError naming the part and the file when it is not XML.
    static void parse(pugi::xml_document& doc, const QByteArray& bytes, const QString& partName,
                      const QString& fileName);
    // The part as written back: no indentation added, the declaration the part had.
    static QByteArray serialize(const pugi::xml_document& doc);

    // Long runs of elements the program writes (the rows of a long list, its strings) are
    // kept as text rather than as a tree: a comment marks their place in the tree, and the
    // part is written with the text in place of the mark. Empty when the mark is not found
    // exactly once; the caller then takes the text into the tree and writes that.
    static pugi::xml_node addMark(pugi::xml_node parent, pugi::xml_node before = {});
    static QByteArray serialize(const pugi::xml_document& doc, pugi::xml_node mark, const QByteArray& text);
    // Parses elements written as text into the tree in place of the mark, which goes; returns
    // the first node added (none when the text held none).
    static pugi::xml_node replaceMark(pugi::xml_node mark, const QByteArray& text);
    // Text made safe for element content: &, < and > as entities.
    static void appendEscaped(QByteArray& out, const QByteArray& utf8);

    // A number of the part, read in the C form whatever the locale; fallback when the
    // attribute or text is missing or is no number.
    static double number(const pugi::xml_attribute& attribute, double fallback = 0);
    static double number(const pugi::xml_text& text, double fallback = 0);

    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    static QByteArray utf8(const QString& text) { return text.toUtf8(); }

    // Cell text as stored ("_x000D_" and the like decoded) and the other way round.
    static QString decodeEscapes(const QString& stored);
    static QString encodeEscapes(const QString& text);

    // A child element, appended when missing.
    static pugi::xml_node ensureChild(pugi::xml_node parent, const char* name);
    // Inserts a child at its place in a parent whose children follow a fixed order.
    static pugi::xml_node insertOrdered(pugi::xml_node parent, const char* name, const char* const* order);

    // The name without its namespace prefix: "id" of "r:id".
    static const char* localName(const char* name);
    // The first child element or attribute of that local name, whatever its prefix.
    static pugi::xml_node childNamed(pugi::xml_node parent, const char* local);
    static pugi::xml_attribute attributeNamed(pugi::xml_node element, const char* local);
    // The prefix ("r:", or "" for the default namespace) under which element's root declares
    // the namespace uri; declared there as wanted (or wanted with a number, if that is taken)
    // when missing. A part may use any prefix, so names are always written through this. An
    // attribute is in no namespace without a prefix, so forAttribute never gives "".
    static QByteArray prefixFor(pugi::xml_node element, const char* uri, const char* wanted,
                                bool forAttribute = false);
};

} // namespace korvel
