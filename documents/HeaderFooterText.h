#pragma once

// One header or footer of a sheet as the spreadsheet codes it, read into its left, centre and
// right parts, and drawn on a page. The codes: &L &C &R begin a part; &P the page number
// (&P+1, &P-1 shifted), &N the number of pages, &D the date, &T the time, &F the file's
// name, &Z its folder, &A the sheet's name; &"name,style" a font (style Bold, Italic or
// both), &nn its size in points, &B &I &U &S bold, italic, underline and strike on or off,
// &KRRGGBB a colour; && an ampersand. Pictures (&G) and the other codes draw nothing.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

namespace korvel {

class HeaderFooterText
{
public:
    enum Part
    {
        Left,
        Centre,
        Right,
    };

    // What the fields stand for on one page.
    struct Fields
    {
        int page = 1;
        int pages = 1;
        QDateTime now;
        QString fileName;
        QString folder;
        QString sheetName;
    };

    // A piece of one line in one font.
    struct Run
    {
        QString text;
        QFont font;
        QColor color;
    };
    using Line = QList<Run>;

    // font: what the text is set in where it names none (the sheet's default font).
    HeaderFooterText(const QString& code, const QFont& font);

    bool isEmpty() const;
    // The lines of a part with the fields filled in.
    QList<Line> lines(Part part, const Fields& fields) const;

    // Draws the three parts within the band's width: a header from the band's top down, a
    // footer up from its bottom, each part centred on the tallest. Painter units are points.
    void paint(QPainter& painter, const QRectF& band, bool footer, const Fields& fields) const;

private:
    enum Kind
    {
        Text,
        PageNumber,
        PageCount,
        Date,
        Time,
        FileName,
        Folder,
        SheetName,
        NewLine,
    };
    struct Piece
    {
        Kind kind = Text;
        QString text;
        int shift = 0; // added to the page number
        QFont font;
        QColor color;
    };

    void parse(const QString& code, const QFont& font);
    static QString fieldText(const Piece& piece, const Fields& fields);

    QList<Piece> m_parts[3];
};

} // namespace korvel
