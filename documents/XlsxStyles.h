#pragma once

// The styles part of a workbook (xl/styles.xml). A cell names one cell format (an "xf");
// changing one property of a cell means finding or adding the format that equals the
// cell's own in everything but that property, so a template's formats stay as they were
// and every new combination is written once.

#include <QHash>
#include <QString>
#include <QVariant>
#include <pugixml.hpp>
#include <vector>

namespace korvel {

// One property change, as the spreadsheet's selection formatting makes it.
struct StyleChange
{
    enum Kind
    {
        Bold,         // value: bool
        FontName,     // value: text
        FontSize,     // value: points
        FontColor,    // value: palette colour index
        FillColor,    // value: palette colour index
        Horizontal,   // value: "left", "center", "right", "general"
        Vertical,     // value: "top", "center", "bottom"
        NumberFormat, // value: format code, e.g. "dd.mm.yyyy"
        Italic,       // value: bool
        WrapText,     // value: bool
        ShrinkToFit,  // value: bool
        Border,       // value: "left", "right", "top", "bottom" or "box"; thin lines
    };
    Kind kind;
    QVariant value;
};

// How a cell format looks, read back from the part.
struct CellFormat
{
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    QString fontRgb; // "FFRRGGBB", empty when automatic
    QString fillRgb; // empty when the cell has no solid fill
    QString horizontal;
    QString vertical;
    int numFmtId = 0;
    QString numberFormat; // the code of a custom format
    bool italic = false;
    bool underline = false;
    bool wrapText = false;
    bool shrinkToFit = false; // the font made smaller for the text to fit the width
    // The line style of each side ("thin", ...), empty where there is none.
    QString borderLeft;
    QString borderRight;
    QString borderTop;
    QString borderBottom;
};

class XlsxStyles
{
public:
    // Palette colour index 1..56 of the default palette as "FFRRGGBB"; empty for anything else.
    static QString paletteRgb(int colorIndex);
    // The colour indexes that mean "none" (fill) and "automatic" (font).
    static constexpr int ColorIndexNone = -4142;
    static constexpr int ColorIndexAutomatic = -4105;

    void load(const QByteArray& bytes, const QString& partName, const QString& fileName);
    // A part with one font (Calibri 11, no theme needed), the two reserved fills, one border and format 0.
    void createDefault();
    QByteArray serialize() const;
    bool isModified() const { return m_modified; }

    int formatCount() const { return int(m_xfs.size()); }
    // The format that differs from xf only by change; added when there is none yet.
    int derive(int xf, const StyleChange& change);
    CellFormat format(int xf) const;
    // Whether numbers in this format are shown as dates.
    bool isDateFormat(int xf) const;
    // The code of the locale's short date, as the spreadsheet writes it.
    static QString shortDateCode();

private:
    void index();
    int fontIdOf(pugi::xml_node xf) const;
    int findOrAdd(pugi::xml_node container, std::vector<pugi::xml_node>& nodes, QHash<QByteArray, int>& keys,
                  pugi::xml_node candidate);
    void keysFor(std::vector<pugi::xml_node>& nodes, QHash<QByteArray, int>& keys);
    int numFmtIdFor(const QString& code);
    QString numFmtCode(int id) const;
    pugi::xml_node ensureContainer(const char* name);

    pugi::xml_document m_doc;
    std::vector<pugi::xml_node> m_fonts;
    std::vector<pugi::xml_node> m_fills;
    std::vector<pugi::xml_node> m_borders;
    std::vector<pugi::xml_node> m_xfs;
    QHash<QByteArray, int> m_fontKeys;
    QHash<QByteArray, int> m_fillKeys;
    QHash<QByteArray, int> m_borderKeys;
    QHash<QByteArray, int> m_xfKeys;
    // What derive() gave before, by format, kind of change and value.
    struct Derivation
    {
        int xf;
        int kind;
        QString value;
        bool operator==(const Derivation& o) const
        {
            return xf == o.xf && kind == o.kind && value == o.value;
        }
        friend size_t qHash(const Derivation& d, size_t seed = 0)
        {
            return qHashMulti(seed, d.xf, d.kind, d.value);
        }
    };
    QHash<Derivation, int> m_derived;
    mutable QHash<int, bool> m_dateFormats; // by numFmtId
    bool m_modified = false;
};

} // namespace korvel
