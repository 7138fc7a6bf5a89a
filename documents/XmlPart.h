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

    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }
    static QByteArray utf8(const QString& text) { return text.toUtf8(); }

    // Cell text as stored ("_x000D_" and the like decoded) and the other way round.
    static QString decodeEscapes(const QString& stored);
    static QString encodeEscapes(const QString& text);

    // A child element, appended when missing.
    static pugi::xml_node ensureChild(pugi::xml_node parent, const char* name);
    // Inserts a child at its place in a parent whose children follow a fixed order.
    static pugi::xml_node insertOrdered(pugi::xml_node parent, const char* name, const char* const* order);
};

} // namespace korvel
