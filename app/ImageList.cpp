/*
 * Paints the program's icons in code, so no image files are needed. A Picture describes one icon,
 * draw() paints it on a grid of 16 units scaled to the wanted size, and PictureEngine connects it
 * to QIcon, painting on demand and keeping the results. The numbered list and the separate style
 * pictures are held in function statics, each built on first use. Callers get QIcon copies that
 * share the same engine.
 */
#include "app/ImageList.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

enum class Shape
{
    Badge,    // a rounded square with a sign
    Document, // a sheet with a folded corner and a letter
    Lens,     // the search glass
    Bars,     // a small chart
    More,     // two arrows pointing right, turned for a vertical bar
    Clear,    // a cross in a disc
};

// sign matters to Badge and Document only and turned to More only; the other shapes ignore them.
struct Picture
{
    Shape shape;
    QString sign;
    QColor colour;
    bool turned = false; // a quarter turn clockwise
};

QPixmap draw(const Picture& p, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // One grid unit in pixels: 1 at size 16, 2 at size 32. All coordinates below are multiples of
    // it, so a picture keeps its proportions at any size.
    const qreal u = size / 16.0;
    QFont font = painter.font();
    font.setBold(true);
    switch (p.shape) {
    case Shape::Badge: {
        painter.setPen(QPen(p.colour.darker(140), u));
        painter.setBrush(p.colour);
        // A pen is centred on its path, so the inset of half a unit keeps the outline inside the
        // pixmap: at size 16 the left edge covers pixels 0 to 1.
        painter.drawRoundedRect(QRectF(0.5 * u, 0.5 * u, 15 * u, 15 * u), 3 * u, 3 * u);
        // Pixel sizes are whole numbers and the fraction is cut: at size 24 a unit is 1.5, and
        // 16.5 becomes 16.
        font.setPixelSize(int(11 * u));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, p.sign);
        break;
    }
    case Shape::Document: {
        QPainterPath sheet;
        sheet.moveTo(2.5 * u, 0.5 * u);
        sheet.lineTo(10.5 * u, 0.5 * u);
        // The slanted edge of the cut corner, three units across and three down.
        sheet.lineTo(13.5 * u, 3.5 * u);
        sheet.lineTo(13.5 * u, 15.5 * u);
        sheet.lineTo(2.5 * u, 15.5 * u);
        sheet.closeSubpath();
        painter.setPen(QPen(Qt::darkGray, u));
        painter.setBrush(Qt::white);
        painter.drawPath(sheet);
        font.setPixelSize(int(9 * u));
        painter.setFont(font);
        painter.setPen(p.colour);
        // The letter's box is as wide as the sheet, 2.5 to 13.5, but starts at 3 so that the
        // letter sits below the top edge.
        painter.drawText(QRectF(2.5 * u, 3 * u, 11 * u, 12 * u), Qt::AlignCenter, p.sign);
        break;
    }
    case Shape::Lens: {
        painter.setPen(QPen(p.colour, 2 * u));
        painter.setBrush(QColor(220, 235, 250));
        painter.drawEllipse(QRectF(1.5 * u, 1.5 * u, 9 * u, 9 * u));
        painter.setPen(QPen(p.colour.darker(150), 3 * u, Qt::SolidLine, Qt::RoundCap));
        // The glass has its centre at (6, 6) and a radius of 4.5; (9.5, 9.5) lies about 4.95 from
        // the centre, within the two-unit ring, so the handle joins it without a gap.
        painter.drawLine(QPointF(9.5 * u, 9.5 * u), QPointF(14 * u, 14 * u));
        break;
    }
    case Shape::Bars: {
        painter.setPen(Qt::NoPen);
        const qreal heights[] = {6, 11, 8, 14};
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(i % 2 ? p.colour : p.colour.lighter(140));
            // Bars are 3 units wide and start every 3.6, at 1, 4.6, 8.2 and 11.8. The top is 15
            // minus the height, so they all stand on the line at 15: the second, 11 high, begins
            // at 4.
            painter.drawRect(QRectF((1 + 3.6 * i) * u, (15 - heights[i]) * u, 3 * u, heights[i] * u));
        }
        break;
    }
    case Shape::More: {
        if (p.turned) {
            // Turning by 90 degrees about the origin would throw the picture out to the left of
            // the pixmap; the shift by its width brings it back. A point (x, y) ends at (size - y,
            // x), so at size 16 the first arrow's tip moves from (7.5, 8) to (8, 7.5) and points
            // down.
            painter.translate(size, 0);
            painter.rotate(90);
        }
        painter.setPen(QPen(p.colour, 1.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Left ends of the two arrows; each tip lies 4 units further right, at 7.5 and 12.5.
        for (const qreal x : {3.5, 8.5}) {
            const QPointF arrow[] = {{x * u, 4 * u}, {(x + 4) * u, 8 * u}, {x * u, 12 * u}};
            painter.drawPolyline(arrow, 3);
        }
        break;
    }
    case Shape::Clear: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.colour);
        painter.drawEllipse(QRectF(1 * u, 1 * u, 14 * u, 14 * u));
        painter.setPen(QPen(Qt::white, 1.5 * u, Qt::SolidLine, Qt::RoundCap));
        // The cross runs from 5.5 to 10.5 both ways, which centres it at (8, 8) like the disc.
        painter.drawLine(QPointF(5.5 * u, 5.5 * u), QPointF(10.5 * u, 10.5 * u));
        painter.drawLine(QPointF(10.5 * u, 5.5 * u), QPointF(5.5 * u, 10.5 * u));
        break;
    }
    }
    return pixmap;
}

// Draws a picture at the size asked for, the first time it is asked for: a menu's pictures
// cost nothing until the menu opens, and the start does not wait for glyph fallbacks of
// pictures nobody sees yet.
class PictureEngine : public QIconEngine
{
public:
    explicit PictureEngine(Picture picture) : m_picture(std::move(picture)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        Q_UNUSED(state)
        const int side = std::max(1, std::min(size.width(), size.height()));
        // QIcon has four modes, 0 to 3, so four keys per side keep them apart: side 16 uses 64 to
        // 67 and side 17 starts at 68. The side is the shorter edge and at least 1, so an empty
        // size still gives a pixmap.
        const int key = (side * 4) + int(mode);
        if (const auto it = m_drawn.constFind(key); it != m_drawn.cend())
            return *it;
        QPixmap drawn = draw(m_picture, side);
        if (mode != QIcon::Normal) {
            // The style derives the disabled, active and selected looks from a palette; an engine
            // belongs to no widget, so the application's palette is used.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        m_drawn.insert(key, drawn);
        return drawn;
    }

    // QIcon calls this when a shared icon has to be detached. The copy also takes the pixmaps
    // drawn so far, which costs little because Qt shares their data.
    QIconEngine* clone() const override { return new PictureEngine(*this); }
    QString key() const override { return u"korvel-picture"_s; }

private:
    Picture m_picture;
    QHash<int, QPixmap> m_drawn;
};

QIcon makeIcon(const Picture& p)
{
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new PictureEngine(p));
}

} // namespace

const QList<QIcon>& ImageList::icons()
{
    // Runs once and only wraps descriptions in engines; nothing is painted yet. A picture's place
    // in the list is its index, so a new one belongs at the end, with Count raised to match.
    static const QList<QIcon> list = [] {
        const QColor green(46, 139, 87), blue(52, 101, 164), orange(206, 92, 0), red(190, 30, 45);
        const QColor teal(0, 128, 128), purple(117, 80, 123), brown(143, 89, 2), grey(85, 87, 83);
        const QList<Picture> pictures = {
            {Shape::Badge, u"+"_s, green},    // 0 device intake
            {Shape::Badge, u"i"_s, blue},     // 1 order properties
            {Shape::Badge, u"Д"_s, orange},   // 2 parts used
            {Shape::Badge, u"✓"_s, green},    // 3 mark repaired
            {Shape::Badge, u"→"_s, teal},     // 4 issue to the client
            {Shape::Badge, u"×"_s, red},      // 5 delete
            {Shape::Document, u"П"_s, blue},  // 6 receipt on intake
            {Shape::Document, u"В"_s, teal},  // 7 receipt on issue
            {Shape::Lens, QString(), blue},   // 8 device search
            {Shape::Badge, u"К"_s, purple},   // 9 clients
            {Shape::Badge, u"="_s, grey},     // 10 calculator
            {Shape::Badge, u"↻"_s, blue},     // 11 refresh
            {Shape::Badge, u"↶"_s, green},    // 12 restore from the bin
            {Shape::Badge, u"↺"_s, orange},   // 13 return to rework
            {Shape::Badge, u"Г"_s, red},      // 14 warranty return
            {Shape::Badge, u"к"_s, purple},   // 15 client properties
            {Shape::Document, u"У"_s, green}, // 16 order-ready notice
            {Shape::Document, u"!"_s, red},   // 17 late-collection warning
            {Shape::Document, u"X"_s, green}, // 18 export of the main table
            {Shape::Badge, u"М"_s, brown},    // 19 staff
            {Shape::Badge, u"Ф"_s, brown},    // 20 categories and firms
            {Shape::Badge, u"Т"_s, brown},    // 21 device types
            {Shape::Bars, QString(), blue},   // 22 annual report
            {Shape::Badge, u"₽"_s, green},  // 23 salary
            {Shape::Badge, u"☎"_s, teal},     // 24 phone book
            {Shape::Badge, u"☏"_s, teal},     // 25 dialer
            {Shape::Badge, u"⚙"_s, grey},     // 26 settings
            {Shape::Badge, u"З"_s, grey},     // 27 lock
            {Shape::Badge, u"Б"_s, blue},     // 28 backup
            {Shape::Badge, u"?"_s, blue},     // 29 help
            {Shape::Badge, u"⏻"_s, red},    // 30 exit
        };
        QList<QIcon> result;
        for (const Picture& p : pictures)
            result << makeIcon(p);
        return result;
    }();
    return list;
}

QIcon ImageList::styleIcon(QStyle::StandardPixmap which)
{
    const QColor grey(60, 60, 60);
    switch (which) {
    case QStyle::SP_ToolBarHorizontalExtensionButton: {
        static const QIcon right = makeIcon({Shape::More, QString(), grey});
        return right;
    }
    case QStyle::SP_ToolBarVerticalExtensionButton: {
        static const QIcon down = makeIcon({Shape::More, QString(), grey, true});
        return down;
    }
    case QStyle::SP_LineEditClearButton: {
        static const QIcon clear = makeIcon({Shape::Clear, QString(), QColor(150, 150, 150)});
        return clear;
    }
    default:
        return {};
    }
}

QIcon ImageList::icon(int index)
{
    const QList<QIcon>& list = icons();
    // Checked against the list itself: with 31 pictures, -1 and 31 both give an empty icon.
    return index >= 0 && index < list.size() ? list.at(index) : QIcon();
}

} // namespace korvel
