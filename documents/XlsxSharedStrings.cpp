/*
 * Holds a workbook's shared strings as a parsed tree plus a list of their plain texts, where a
 * text's position is the index cells refer to. New entries are not put into the tree: add() writes
 * them as XML text and a mark node keeps their place. serialize() joins the two, so the list, the
 * tree's items and the added text must stay in the same order.
 */
#include "documents/XlsxSharedStrings.h"

#include "core/Exception.h"
#include "documents/XmlPart.h"

using namespace Qt::StringLiterals;

namespace korvel {

void XlsxSharedStrings::load(const QByteArray& bytes, const QString& partName, const QString& fileName)
{
    XmlPart::parse(m_doc, bytes, partName, fileName);
    const pugi::xml_node sst = m_doc.child("sst");
    if (!sst)
        throw DocumentError(
            u"Книга \"%1\" повреждена: в части %2 нет таблицы строк."_s.arg(fileName, partName));
    m_texts.clear();
    for (pugi::xml_node si : sst.children("si"))
        m_texts << itemText(si);
    m_plain.clear();
    m_added.clear();
    m_mark = {};
    m_indexed = false;
    m_modified = false;
}

void XlsxSharedStrings::createEmpty()
{
    // There is nothing to index in an empty table, so it counts as indexed from the start, and as
    // modified although nothing was added yet.
    m_doc.load_string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
                      R"( count="0" uniqueCount="0"/>)");
    m_texts.clear();
    m_plain.clear();
    m_added.clear();
    m_mark = {};
    m_extensions = {};
    m_indexed = true;
    m_modified = true;
}

QByteArray XlsxSharedStrings::serialize()
{
    if (m_modified) {
        pugi::xml_node sst = m_doc.child("sst");
        sst.remove_attribute("count"); // optional, and nobody counts the references for us
        pugi::xml_attribute unique = sst.attribute("uniqueCount");
        if (!unique)
            unique = sst.append_attribute("uniqueCount");
        unique = count();
    }
    if (m_added.isEmpty())
        return XmlPart::serialize(m_doc);
    QByteArray out = XmlPart::serialize(m_doc, m_mark, m_added);
    // An empty result means the text could not be joined at the mark. The entries are then parsed
    // into the tree in its place and the tree is written whole; a later add() sets a new mark.
    if (out.isEmpty()) {
        XmlPart::replaceMark(m_mark, m_added);
        m_added.clear();
        m_mark = {};
        out = XmlPart::serialize(m_doc);
    }
    return out;
}

QString XlsxSharedStrings::itemText(pugi::xml_node item)
{
    if (pugi::xml_node t = item.child("t"))
        return XmlPart::decodeEscapes(QString::fromUtf8(t.text().get()));
    QString text;
    for (pugi::xml_node run : item.children("r"))
        text += XmlPart::decodeEscapes(QString::fromUtf8(run.child("t").text().get()));
    return text;
}

int XlsxSharedStrings::add(const QString& text)
{
    if (!m_indexed) {
        // Only plain entries are reused: a rich text entry carries its own look.
        int i = 0;
        for (pugi::xml_node si : m_doc.child("sst").children("si")) {
            // Of equal plain entries the first one's index is kept. The counter i also advances
            // over rich text, to stay in step with m_texts.
            if (si.child("t") && !m_plain.contains(m_texts[i]))
                m_plain.insert(m_texts[i], i);
            ++i;
        }
        m_extensions = m_doc.child("sst").child("extLst");
        m_indexed = true;
    }
    const auto found = m_plain.constFind(text);
    if (found != m_plain.constEnd())
        return found.value();
    pugi::xml_node sst = m_doc.child("sst");
    // Written as text: a list of many new texts costs no tree.
    if (!m_mark)
        m_mark = XmlPart::addMark(sst, m_extensions);
    m_added += "<si><t";
    // Without this attribute a reader may drop outer blanks, so " kg" could come back as "kg".
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace() || text.contains(u'\n')))
        m_added += " xml:space=\"preserve\"";
    m_added += '>';
    XmlPart::appendEscaped(m_added, XmlPart::encodeEscapes(text).toUtf8());
    m_added += "</t></si>";
    m_texts << text;
    const int index = int(m_texts.size()) - 1;
    m_plain.insert(text, index);
    m_modified = true;
    return index;
}

} // namespace korvel
