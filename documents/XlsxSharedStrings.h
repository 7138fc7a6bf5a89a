#pragma once

// The shared string table of a workbook (xl/sharedStrings.xml). Existing entries, rich text
// included, stay as they are; texts written by the program are appended once each.

#include <QHash>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

namespace korvel {

class XlsxSharedStrings
{
public:
    void load(const QByteArray& bytes, const QString& partName, const QString& fileName);
    void createEmpty();
    QByteArray serialize();
    bool isModified() const { return m_modified; }

    int count() const { return int(m_texts.size()); }
    // The plain text of entry i (the runs of rich text joined); empty when out of range.
    QString at(int i) const { return i >= 0 && i < m_texts.size() ? m_texts[i] : QString(); }
    // The index of an entry holding exactly this text, added when there is none.
    int add(const QString& text);

    // The text of a string item (<si> or <is>): its <t>, or its runs' <t> joined.
    static QString itemText(pugi::xml_node item);

private:
    pugi::xml_document m_doc;
    QStringList m_texts;
    QHash<QString, int> m_plain; // built on the first add()
    pugi::xml_node m_extensions; // new entries go before it; looked up once, not per entry
    QByteArray m_added;          // the entries add() made, as the part writes them
    pugi::xml_node m_mark;       // their place in the tree
    bool m_indexed = false;
    bool m_modified = false;
};

} // namespace korvel
