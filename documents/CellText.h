#pragma once

// How a cell's text sits in its cell, as the spreadsheets set it: wrapped into lines at word
// boundaries (a word wider than the cell broken between letters), shrunk to the cell's
// width, or, for a number or date too wide for its cell, a General number shortened (fewer
// decimals, then the scientific form) and anything else a row of "#" across the cell.
// Lengths are points before the page's scale.

#include "documents/SheetLayout.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

class QPainter;

namespace korvel {

class CellText
{
public:
    // The lines text takes at width in font; its own line breaks are kept.
    static QStringList wrap(const QFont& font, const QString& text, double width);
    // The distance from one wrapped line to the next: the font's ascent and descent as its
    // horizontal header gives them, which is what the spreadsheets space lines by.
    static double linePitch(const QFont& font);
    // The height of those lines.
    static double wrappedHeight(const QFont& font, const QString& text, double width);
    // The factor, at most 1, the font's size is multiplied by for text to fit width on a line.
    static double shrinkFactor(const QFont& font, const QString& text, double width);
    // What a value that is no text shows in width: shown when it fits, else a shorter form of
    // a General number, else "#" repeated across the width.
    static QString fittedValue(const QFont& font, const QString& shown, const QVariant& value,
                               const CellFormat& format, double width);
    // Whether the value is one the cell keeps to its own width (a number, date or boolean).
    static bool isValue(const QVariant& value);

    // The face's ascent and descent as Qt measures them, in points.
    static double faceHeight(const QFont& font);

    // What a laid-out cell shows and where, at the page's scale: the font, and each line as
    // QPainter::drawText() draws it in a rectangle (points on the paper) with flags.
    struct Line
    {
        QRectF rect;
        int flags = 0;
        QString text;
    };
    struct Placement
    {
        QFont font;
        QList<Line> lines;
    };
    static Placement place(const SheetLayout::Cell& cell, double scale);
    // Draws the placement of a cell with painter, whose units are points on the paper, within
    // the cell's clip; text is set in dots of the device (dots per point).
    static void paint(QPainter& painter, const SheetLayout::Cell& cell, double scale, double dots);
};

} // namespace korvel
