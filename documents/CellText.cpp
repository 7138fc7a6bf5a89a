/*
 * Turns a laid-out cell into positioned lines of text and draws them. paint() asks place() for the
 * font and rectangles; place() either fits one run of text to the cell or breaks it with wrap(),
 * and both paths judge width through SheetLayout::textWidth(). Fitting and wrapping use the font
 * before the page's scale, so the choice of lines does not change with the scale, and only the
 * finished font and rectangles are scaled. Vertical spacing comes from the face's own tables, read
 * once per face and kept for the life of the program.
 */
#include "documents/CellText.h"

#include "data/Addition.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString trimmedRight(const QString& text)
{
    // Only the right end is cut: spaces leading a line are part of its indent and stay.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

bool fits(const QFont& font, const QString& text, double width)
{
    // Trailing spaces do not count, because the pieces wrap() tests still carry the space after
    // the word. The 0.01 point absorbs rounding when the text is exactly as wide as the room.
    return SheetLayout::textWidth(font, trimmedRight(text)) <= width + 0.01;
}

// How many characters of text, at least one letter, fit width.
qsizetype fittingPrefix(const QFont& font, const QString& text, double width)
{
    // Grapheme boundaries keep a surrogate pair or a letter with its combining marks in one piece.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    // The first letter is taken unmeasured: wrap() cuts this many characters off in a loop, which
    // would not end if a very narrow cell gave 0.
    qsizetype best = letters.toNextBoundary();
    for (qsizetype end = letters.toNextBoundary(); end > 0; end = letters.toNextBoundary()) {
        if (!fits(font, text.left(end), width))
            break;
        best = end;
    }
    // Empty text has no next boundary and leaves -1 here, hence the lower bound.
    return std::max<qsizetype>(best, 1);
}

// Drops the zeros a fixed number of decimals leaves at the end, and the separator with them.
QString withoutTrailingZeros(QString text, QChar separator)
{
    // Without this test the zeros of a whole number would go too, "100" becoming "1".
    if (!text.contains(separator))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(separator))
        text.chop(1);
    // Rounding -0.04 to one decimal gives "-0.0", which is cut to "-0"; the sign is dropped as
    // well.
    return text == u"-0"_s ? u"0"_s : text;
}

// The General forms of a number from the longest down: fewer decimals, then the scientific
// form with fewer digits.
QStringList shorterForms(double number)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QChar separator = locale.decimalPoint().at(0);
    QStringList forms;
    const QString shortest = DecimalText(number);
    const qsizetype point = shortest.indexOf(separator);
    const int decimals = point < 0 ? 0 : int(shortest.size() - point - 1);
    // A number shown as 3.14159 gives 3.1416, 3.142, 3.14, 3.1 and 3. A whole number has no
    // decimals to drop and adds nothing here.
    for (int d = decimals - 1; d >= 0; --d)
        forms << withoutTrailingZeros(locale.toString(number, 'f', d), separator);
    // Zero has no logarithm. For 1234567 the exponent is 6 and the mantissa 1.234567, so the forms
    // run from 1.234567E+06 down to 1E+06.
    if (number != 0) {
        const int exponent = int(std::floor(std::log10(std::abs(number))));
        const double mantissa = number / std::pow(10.0, exponent);
        for (int d = 14; d >= 0; --d) {
            const QString digits = withoutTrailingZeros(locale.toString(mantissa, 'f', d), separator);
            forms << u"%1E%2%3"_s.arg(digits, exponent < 0 ? u"-"_s : u"+"_s)
                         .arg(std::abs(exponent), 2, 10, QChar(u'0'));
        }
    }
    // Cutting zeros makes neighbouring forms equal. The first of each is kept, so the order from
    // long to short that fittedValue() relies on stays.
    forms.removeDuplicates();
    return forms;
}

// Text is measured on an image of 720 dots per inch, as the layout measures it, so hinting at
// screen sizes does not creep in.
constexpr double DotsPerPoint = 10;

// One pixel is enough: only the resolution of the image matters to the font metrics. It is built
// on the first call and shared by later ones.
const QImage& measuringDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(72 * DotsPerPoint / 0.0254));
        i.setDotsPerMeterX(dotsPerMeter);
        i.setDotsPerMeterY(dotsPerMeter);
        return i;
    }();
    return image;
}

double ascentOf(const QFont& font)
{
    return QFontMetricsF(font, &measuringDevice()).ascent() / DotsPerPoint;
}

bool isGeneral(const CellFormat& format)
{
    // The id alone does not decide: a cell with id 0 and a number format of its own is not
    // General, and its text must not be shortened.
    return format.numFmtId == 0 && (format.numberFormat.isEmpty() ||
                                    format.numberFormat.compare(u"General"_s, Qt::CaseInsensitive) == 0);
}

} // namespace

// Each paragraph gives at least one line, so an empty one keeps its height and empty text counts
// as one line. The line boundaries leave the space with the word before it: "ab cd" is tried as
// "ab " and then "cd".
QStringList CellText::wrap(const QFont& font, const QString& text, double width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        QString line;
        qsizetype start = 0;
        for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
            QString piece = paragraph.mid(start, end - start);
            start = end;
            if (fits(font, line + piece, width)) {
                line += piece;
                continue;
            }
            // The line is empty when the paragraph's first piece is already too wide; adding it
            // would put a blank line above the word.
            if (!line.isEmpty())
                lines << trimmedRight(line);
            // A word wider than the cell goes on over as many lines as it needs.
            while (!fits(font, piece, width)) {
                const qsizetype n = fittingPrefix(font, piece, width);
                lines << piece.left(n);
                piece = piece.mid(n);
            }
            // What is left of a broken word opens the next line, and the following pieces may
            // still join it.
            line = piece;
        }
        lines << trimmedRight(line);
    }
    return lines;
}

namespace {

// A face's ascent and descent in ems, as its horizontal header gives them.
struct FaceMetrics
{
    double ascent = 0;
    double descent = 0;
};

FaceMetrics faceMetrics(const QFont& font)
{
    // Reading the tables once per face is enough.
    static QHash<QString, FaceMetrics> faces;
    // The size is not in the key: the metrics are in ems, so one entry serves the face at every
    // size.
    const QString face =
        font.family() + u'/' + QString::number(int(font.bold())) + QString::number(int(font.italic()));
    if (const auto known = faces.constFind(face); known != faces.constEnd())
        return *known;
    FaceMetrics m;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray head = raw.fontTable("head");
    // Font tables store 16-bit numbers high byte first. The bytes FF 38 read as -200.
    const auto int16 = [](const QByteArray& table, int at) {
        return qint16(quint16(uchar(table.at(at)) << 8 | uchar(table.at(at + 1))));
    };
    // The lengths cover the last bytes read, 6 and 7 of hhea and 18 and 19 of head. The descender
    // is negative below the baseline and is turned positive: with 1000 units per em, 900 and -200
    // become 0.9 and 0.2.
    if (hhea.size() >= 10 && head.size() >= 20) {
        if (const double unitsPerEm = quint16(int16(head, 18)); unitsPerEm > 0)
            m = {int16(hhea, 4) / unitsPerEm, -int16(hhea, 6) / unitsPerEm};
    }
    // A face without usable tables takes Qt's metrics instead. pointSizeF() is -1 for a font sized
    // in pixels, so the divisor is held at 1 or more.
    if (m.ascent + m.descent <= 0) {
        const QFontMetricsF metrics(font);
        const double size = std::max(1.0, font.pointSizeF());
        m = {metrics.ascent() / size, metrics.descent() / size};
    }
    faces.insert(face, m);
    return m;
}

} // namespace

double CellText::linePitch(const QFont& font)
{
    const FaceMetrics m = faceMetrics(font);
    return (m.ascent + m.descent) * font.pointSizeF();
}

double CellText::wrappedHeight(const QFont& font, const QString& text, double width)
{
    // The width has to be the one place() wraps at, the cell's less the padding on both sides, or
    // the row is measured for a different number of lines than is drawn.
    return double(wrap(font, text, width).size()) * linePitch(font);
}

double CellText::shrinkFactor(const QFont& font, const QString& text, double width)
{
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, SheetLayout::textWidth(font, line));
    // The widest line sets the factor for all: 80 points in a width of 60 give 0.75. Empty text
    // has no width to divide by, and the floor of 0.01 keeps the font size above zero.
    return widest <= width || widest <= 0 ? 1.0 : std::max(0.01, width / widest);
}

bool CellText::isValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

QString CellText::fittedValue(const QFont& font, const QString& shown, const QVariant& value,
                              const CellFormat& format, double width)
{
    if (fits(font, shown, width))
        return shown;
    // Infinity and NaN have no exponent to build the scientific forms from, so they go straight to
    // the "#" row.
    if (value.typeId() == QMetaType::Double && isGeneral(format) && std::isfinite(value.toDouble()))
        for (const QString& form : shorterForms(value.toDouble()))
            if (fits(font, form, width))
                return form;
    const double hash = SheetLayout::textWidth(font, u"#"_s);
    // Rounded down so the row stays inside: a width of 50 with a "#" of 6 gives 8. A cell narrower
    // than one "#" still shows one.
    return QString(std::max(1, int(width / hash)), u'#');
}

// The cell's rect and clip are already at the page's scale, while its format's font size and the
// padding constant are not; each is brought to the other's terms where they meet.
CellText::Placement CellText::place(const SheetLayout::Cell& cell, double scale)
{
    const double padding = SheetLayout::Padding * scale;
    const bool wraps = cell.format.wrapText;
    QFont font = SheetLayout::fontOf(cell.format);
    // Room inside the cell's own width, before the scale.
    const double room = std::max(1.0, cell.rect.width() / scale - 2 * SheetLayout::Padding);
    QString text = cell.text;
    if (!wraps && isValue(cell.value))
        text = fittedValue(font, text, cell.value, cell.format, room);
    if (!wraps && cell.format.shrinkToFit)
        font.setPointSizeF(font.pointSizeF() * shrinkFactor(font, text, room));
    const QFont unscaled = font;
    Placement placement;
    placement.font = font;
    placement.font.setPointSizeF(font.pointSizeF() * scale);

    const QRectF inside = cell.rect.adjusted(padding, padding, -padding, -padding);
    if (!wraps) {
        // Text aligned left or right keeps to its own cell's edge when it runs on over the
        // neighbours.
        const QRectF area = cell.clip.adjusted(padding, padding, -padding, -padding);
        // The clip may be wider than the cell where text runs over its neighbours, so the edge the
        // text is aligned to is taken back from the cell itself.
        QRectF textRect = area;
        if (cell.alignment & Qt::AlignLeft)
            textRect.setLeft(inside.left());
        else if (cell.alignment & Qt::AlignRight)
            textRect.setRight(inside.right());
        else if (cell.alignment & Qt::AlignHCenter && cell.clip != cell.rect) {
            // Centring in the clip would shift the text towards the free side. For a cell at 100
            // to 140 with an area of 40 to 140, the rectangle becomes 70 to 170, centred on 120;
            // paint() clips the rest.
            const double half = area.width() / 2;
            textRect = QRectF(cell.rect.center().x() - half, area.top(), 2 * half, area.height());
        }
        placement.lines.append({textRect, int(cell.alignment), text});
        return placement;
    }
    // Line by line, so the lines are those the row's height was measured with, each on the
    // baseline the spreadsheets set: the face's own ascent below the line's top.
    const QStringList lines = wrap(unscaled, text, room);
    const double pitch = linePitch(unscaled) * scale;
    const double block = double(lines.size()) * pitch;
    // A block taller than the cell may start above it: three lines of 12 in a height of 30 start 6
    // higher when aligned to the bottom, 3 when centred. The clip cuts what sticks out.
    double top = inside.top();
    if (cell.alignment & Qt::AlignBottom)
        top = inside.bottom() - block;
    else if (cell.alignment & Qt::AlignVCenter)
        top = inside.center().y() - block / 2;
    const double size = unscaled.pointSizeF();
    // drawText() sets the baseline Qt's ascent below the rectangle's top. With 9 points in the
    // face and 10 from Qt, the rectangle moves up by 1 point times the scale.
    const double shift = (faceMetrics(unscaled).ascent * size - ascentOf(unscaled)) * scale;
    Qt::Alignment horizontal = cell.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    if (!horizontal)
        horizontal = Qt::AlignLeft;
    // Rectangles are two pitches high so that a face Qt measures taller than the pitch has room;
    // top alignment keeps that extra height from moving the line.
    for (qsizetype i = 0; i < lines.size(); ++i)
        placement.lines.append(
            {QRectF(inside.left(), top + double(i) * pitch + shift, inside.width(), 2 * pitch),
             int(horizontal | Qt::AlignTop | Qt::TextSingleLine), lines.at(i)});
    return placement;
}

double CellText::faceHeight(const QFont& font)
{
    // Measured at ten dots to the point, hence the division. This is Qt's height, which may differ
    // from linePitch().
    return QFontMetricsF(font, &measuringDevice()).height() / DotsPerPoint;
}

void CellText::paint(QPainter& painter, const SheetLayout::Cell& cell, double scale, double dots)
{
    const Placement placement = place(cell, scale);
    painter.save();
    // Set before the painter is scaled, since the clip is in points.
    painter.setClipRect(cell.clip);
    // Coordinates multiplied by dots under a scale of 1/dots land where they were in points: 36 at
    // 10 dots is drawn at 360 and comes back to 36.
    painter.scale(1 / dots, 1 / dots);
    painter.setFont(placement.font);
    for (const Line& line : placement.lines)
        painter.drawText(QRectF(line.rect.topLeft() * dots, line.rect.size() * dots), line.flags, line.text);
    painter.restore();
}

} // namespace korvel
