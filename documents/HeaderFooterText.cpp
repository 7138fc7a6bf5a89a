/*
 * Reads a coded header or footer once, in the constructor, and can then draw it for page after
 * page. parse() cuts the code into pieces for three parts, each piece keeping the font and colour
 * in force where it stood. Page numbers, dates and names stay as fields until lines() fills them
 * in for one page and breaks the part into lines. paint() measures those lines with metricsOf()
 * and places them in the band. After parsing, m_parts is only read.
 */
#include "documents/HeaderFooterText.h"

#include "documents/SheetLayout.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QRectF>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A line's extent above and below its baseline.
struct LineMetrics
{
    double ascent = 0;
    double descent = 0;
};

// The figures the font gives for its lines (hhea), which spreadsheets set headers with,
// rather than the taller ones Qt takes from the font's Windows figures.
LineMetrics metricsOf(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.fontTable("hhea");
    const double em = raw.unitsPerEm();
    // The ascender lies at byte 4 and the descender at byte 6, both in font units, the descender
    // normally negative. With 2048 units to the em, 1854 and -434 at 10 pt give about 9.05 and
    // 2.12 pt. A short table or an ascender that is not positive falls through to Qt's own
    // metrics.
    if (hhea.size() >= 10 && em > 0) {
        const auto ascender = qFromBigEndian<qint16>(hhea.constData() + 4);
        const auto descender = qFromBigEndian<qint16>(hhea.constData() + 6);
        if (ascender > 0)
            return {ascender / em * font.pointSizeF(), -descender / em * font.pointSizeF()};
    }
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

} // namespace

HeaderFooterText::HeaderFooterText(const QString& code, const QFont& font)
{
    parse(code, font);
}

// Codes that only change the font leave no piece, so &B alone counts as empty. A field counts as
// content even if it is later filled with nothing.
bool HeaderFooterText::isEmpty() const
{
    for (const QList<Piece>& part : m_parts)
        for (const Piece& piece : part)
            if (piece.kind != Text || !piece.text.isEmpty())
                return false;
    return true;
}

// Plain characters gather in text until flush() makes a piece of them. It must run before the
// font, colour or part changes, or the gathered text would take the new setting. add() flushes as
// well, so that a field follows the text written before it.
void HeaderFooterText::parse(const QString& code, const QFont& base)
{
    QFont font = base;
    QColor color = Qt::black;
    int part = Centre; // text before any part code is the centre's
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty())
            m_parts[part].append({Text, text, 0, font, color});
        text.clear();
    };
    const auto add = [&](Kind kind, int shift = 0) {
        flush();
        m_parts[part].append({kind, QString(), shift, font, color});
    };
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        if (c == u'\r')
            continue;
        if (c == u'\n') {
            add(NewLine);
            continue;
        }
        if (c != u'&' || i + 1 >= n) {
            text += c;
            continue;
        }
        const QChar k = code[++i];
        if (k.isDigit()) {
            // A size in points, up to three digits.
            qsizetype end = i;
            // In &12Total, end stops at the T and i goes back to the 2, because the loop's own ++i
            // moves on. A fourth digit is text: &1205 is size 120 and a 5.
            while (end < n && end < i + 3 && code[end].isDigit())
                ++end;
            flush();
            font.setPointSizeF(code.mid(i, end - i).toInt());
            i = end - 1;
            continue;
        }
        switch (k.toUpper().unicode()) {
        case u'&':
            text += u'&';
            break;
        case u'L':
        case u'C':
        case u'R':
            // A part may be taken up again: &La&Cb&Lc puts c after a on the left.
            flush();
            part = k.toUpper() == u'L' ? Left : k.toUpper() == u'C' ? Centre : Right;
            // Each part begins in the font of the whole.
            font = base;
            color = Qt::black;
            break;
        case u'P': {
            int shift = 0;
            // The sign belongs to the code only with a digit after it: &P-3 shifts by -3, while in
            // &P- the dash is text.
            if (i + 2 < n && (code[i + 1] == u'+' || code[i + 1] == u'-') && code[i + 2].isDigit()) {
                qsizetype end = i + 2;
                while (end < n && code[end].isDigit())
                    ++end;
                shift = code.mid(i + 2, end - i - 2).toInt() * (code[i + 1] == u'-' ? -1 : 1);
                i = end - 1;
            }
            add(PageNumber, shift);
            break;
        }
        case u'N':
            add(PageCount);
            break;
        case u'D':
            add(Date);
            break;
        case u'T':
            add(Time);
            break;
        case u'F':
            add(FileName);
            break;
        case u'Z':
            add(Folder);
            break;
        case u'A':
            add(SheetName);
            break;
        case u'B':
            flush();
            font.setBold(!font.bold());
            break;
        case u'I':
            flush();
            font.setItalic(!font.italic());
            break;
        case u'U':
        case u'E':
            flush();
            font.setUnderline(!font.underline());
            break;
        case u'S':
            flush();
            font.setStrikeOut(!font.strikeOut());
            break;
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the code is dropped. Text gathered before it is
            // still saved by the last flush().
            if (close < 0) {
                i = n;
                break;
            }
            flush();
            const QString spec = code.mid(i + 1, close - i - 1);
            const qsizetype comma = spec.indexOf(u',');
            // With no comma, left(-1) gives the whole of spec, so the family changes and the style
            // stays. A name of - keeps the family in force.
            const QString name = spec.left(comma).trimmed();
            if (!name.isEmpty() && name != u"-"_s)
                font.setFamily(name);
            // A style sets bold and italic outright, so "Arial,Italic" turns bold off even after
            // &B.
            if (comma >= 0) {
                const QString style = spec.mid(comma + 1);
                font.setBold(style.contains(u"Bold"_s, Qt::CaseInsensitive) ||
                             style.contains(u"полужирный"_s, Qt::CaseInsensitive));
                font.setItalic(style.contains(u"Italic"_s, Qt::CaseInsensitive) ||
                               style.contains(u"курсив"_s, Qt::CaseInsensitive));
            }
            i = close;
            break;
        }
        case u'K': {
            // &KRRGGBB; a theme colour (&K01+000) takes as many characters and stays black.
            const QString rgb = code.mid(i + 1, 6);
            bool ok = false;
            const uint value = rgb.toUInt(&ok, 16);
            flush();
            if (ok && rgb.size() == 6)
                color = QColor::fromRgb(value | 0xFF000000u);
            // Near the end only what is left is passed over: in a code ending in &KFF, i moves on
            // by 2 to the last character. A value that does not parse leaves the colour as it was.
            i += std::min<qsizetype>(6, n - i - 1);
            break;
        }
        default:
            // Nothing is flushed here, so a&Gb stays one piece, ab.
            break; // pictures, outline, shadow, super- and subscript
        }
    }
    flush();
}

QString HeaderFooterText::fieldText(const Piece& piece, const Fields& fields)
{
    switch (piece.kind) {
    case Text:
    case NewLine:
        return piece.text;
    case PageNumber:
        return QString::number(fields.page + piece.shift);
    case PageCount:
        return QString::number(fields.pages);
    case Date:
        return QLocale().toString(fields.now.date(), QLocale::ShortFormat);
    case Time:
        return QLocale().toString(fields.now.time(), QLocale::ShortFormat);
    case FileName:
        return fields.fileName;
    case Folder:
        return fields.folder;
    case SheetName:
        return fields.sheetName;
    }
    return {};
}

// Runs go into the last line of the list, and a break opens another. A break at the very end
// leaves an empty line, which is removed: "a\n" gives one line, "\na" two. Fields filled with
// nothing add no run, so a part made of them alone gives no lines.
QList<HeaderFooterText::Line> HeaderFooterText::lines(Part part, const Fields& fields) const
{
    QList<Line> lines;
    const QList<Piece>& pieces = m_parts[part];
    if (pieces.isEmpty())
        return lines;
    lines.append(Line());
    for (const Piece& piece : pieces) {
        if (piece.kind == NewLine) {
            // An empty line keeps the height of its font.
            if (lines.last().isEmpty())
                lines.last().append({QString(), piece.font, piece.color});
            lines.append(Line());
            continue;
        }
        const QString text = fieldText(piece, fields);
        if (!text.isEmpty())
            lines.last().append({text, piece.font, piece.color});
    }
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Works in two passes, because a part's vertical place depends on the tallest one: all are
// measured before the first is drawn.
void HeaderFooterText::paint(QPainter& painter, const QRectF& band, bool footer, const Fields& fields) const
{
    struct Placed
    {
        Part part;
        QList<Line> lines;
        QList<LineMetrics> metrics;
        double height = 0;
    };
    QList<Placed> placed;
    double tallest = 0;
    for (const Part part : {Left, Centre, Right}) {
        Placed p{part, this->lines(part, fields), {}, 0};
        if (p.lines.isEmpty())
            continue;
        for (const Line& line : p.lines) {
            LineMetrics m;
            for (const Run& run : line) {
                const LineMetrics r = metricsOf(run.font);
                m.ascent = std::max(m.ascent, r.ascent);
                m.descent = std::max(m.descent, r.descent);
            }
            p.metrics << m;
            p.height += m.ascent + m.descent;
        }
        tallest = std::max(tallest, p.height);
        placed << p;
    }
    // As LibreOffice prints them: the tallest part from the header's top or down to the
    // footer's bottom, the others centred beside it.
    const double top = footer ? band.bottom() - tallest : band.top();
    // Set in device dots, as the cells' texts are.
    const double dots = (painter.device() ? painter.device()->logicalDpiY() : 72) / 72.0;
    painter.save();
    // Places are worked out in points and multiplied by dots for drawText(), and this scale brings
    // them back. At 600 dpi dots is about 8.33, so 72 pt is passed as 600 and lands at 72. Leaving
    // out either half would misplace the text.
    painter.scale(1 / dots, 1 / dots);
    for (const Placed& p : placed) {
        // Beside a tallest part of 30 pt, a part of 10 pt starts 10 pt below top.
        double y = top + (tallest - p.height) / 2;
        for (qsizetype l = 0; l < p.lines.size(); ++l) {
            const Line& line = p.lines[l];
            double width = 0;
            for (const Run& run : line)
                width += SheetLayout::textWidth(run.font, run.text);
            double x = p.part == Left    ? band.left()
                       : p.part == Right ? band.right() - width
                                         : band.center().x() - width / 2;
            const double baseline = y + p.metrics[l].ascent;
            for (const Run& run : line) {
                painter.setFont(run.font);
                painter.setPen(run.color);
                painter.drawText(QPointF(x, baseline) * dots, run.text);
                x += SheetLayout::textWidth(run.font, run.text);
            }
            y += p.metrics[l].ascent + p.metrics[l].descent;
        }
    }
    painter.restore();
}

} // namespace korvel
