#include "counterprint/PageRaster.h"

#include "documents/XlsxWorkbook.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace korvel {

namespace {

// A picture of black and white only, as its modules: one pixel per module each way, and the
// module's size in the image's pixels. None for a picture with other colours.
struct Modules
{
    QImage cells; // Format_Grayscale8, 0 or 255
    int pixelsX = 0;
    int pixelsY = 0;
};

std::optional<Modules> modulesOf(const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes).convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull())
        return std::nullopt;
    int gx = 0;
    int gy = 0;
    // The module is the greatest common divisor of every run of one colour, along rows and
    // down columns.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != 0 && line[x] != 255)
                return std::nullopt;
            ++run;
            if (x + 1 == image.width() || line[x + 1] != line[x]) {
                gx = std::gcd(gx, run);
                run = 0;
            }
        }
    }
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            ++run;
            if (y + 1 == image.height() || image.constScanLine(y + 1)[x] != image.constScanLine(y)[x]) {
                gy = std::gcd(gy, run);
                run = 0;
            }
        }
    }
    if (gx <= 0 || gy <= 0)
        return std::nullopt;
    Modules m;
    m.pixelsX = gx;
    m.pixelsY = gy;
    m.cells = QImage(image.width() / gx, image.height() / gy, QImage::Format_Grayscale8);
    for (int y = 0; y < m.cells.height(); ++y)
        for (int x = 0; x < m.cells.width(); ++x)
            m.cells.scanLine(y)[x] = image.constScanLine(y * gy)[qsizetype(x) * gx];
    return m;
}

} // namespace

PageRaster::PageRaster(const XlsxWorkbook& book, int dpi, int pageLimit)
    : m_renderer(book, pageLimit), m_dpi(std::max(1, dpi))
{
    // A paper of its own in dots from its millimetres: its size in whole points would lose a
    // dot of a label.
    const PageSetup setup = book.sheet().pageSetup();
    if (setup.paperWidthMm > 0 && setup.paperHeightMm > 0)
        m_paperDots = setup.landscape ? QSize(dotsOf(setup.paperHeightMm), dotsOf(setup.paperWidthMm))
                                      : QSize(dotsOf(setup.paperWidthMm), dotsOf(setup.paperHeightMm));
    else
        m_paperDots = QSize(int(std::lround(m_renderer.layout().paperSize().width() * m_dpi / 72)),
                            int(std::lround(m_renderer.layout().paperSize().height() * m_dpi / 72)));
    QList<SheetPicture> others;
    const QList<SheetPicture> pictures = book.pictures();
    for (const SheetPicture& picture : pictures) {
        const std::optional<Modules> modules = modulesOf(picture.image);
        // A picture of one colour is a rule or a blank: drawn as any other.
        if (modules && (modules->cells.width() > 1 || modules->cells.height() > 1))
            m_crisp << picture;
        else
            others << picture;
    }
    m_renderer.setPictures(others);
}

int PageRaster::dotsOf(double mm) const
{
    return int(std::lround(mm / 25.4 * m_dpi));
}

int PageRaster::pageCount() const
{
    return int(m_renderer.layout().pages().size());
}

int PageRaster::dotsPerModule(int dpi, int modules, double widthDots)
{
    const int least = int(std::ceil(MinModuleMm / 25.4 * dpi - 1e-6));
    // A module meant as 3.99 dots is 4: a twentieth of a dot more per module is not noticed.
    const int fitting = modules > 0 ? int(std::floor(widthDots / modules + 0.05)) : 0;
    return std::max({1, least, fitting});
}

MonoRaster PageRaster::draw(int index, int widthDots) const
{
    const double dots = m_dpi / 72.0;
    const int paperWidth = m_paperDots.width();
    const int height = m_paperDots.height();
    const int width = widthDots > 0 ? widthDots : paperWidth;
    // The printer's head sits in the middle of its paper.
    const double left = (paperWidth - width) / 2.0;

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(std::lround(m_dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(m_dpi / 0.0254)));
    QPainter painter(&image);
    painter.translate(-left, 0);
    painter.scale(dots, dots);
    m_renderer.paintPage(painter, index);
    painter.resetTransform();

    for (const SheetPicture& picture : m_crisp) {
        QRectF rect;
        if (m_renderer.layout().pictureRect(picture, rect) != index)
            continue;
        const std::optional<Modules> modules = modulesOf(picture.image);
        const QImage& cells = modules->cells;
        const int mx = dotsPerModule(m_dpi, cells.width(), rect.width() * dots);
        // A one-row picture (bars) is as tall as its place; a matrix keeps square modules.
        const int my = cells.height() == 1 ? std::max(1, int(std::lround(rect.height() * dots))) : mx;
        const int x0 = int(std::lround(rect.left() * dots - left));
        const int y0 = int(std::lround(rect.top() * dots));
        // A black and white drawing of fine pixels (a logo) would grow: drawn as any picture.
        if (cells.width() * mx > rect.width() * dots * 1.5 + 1) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect.left() * dots - left, rect.top() * dots, rect.width() * dots,
                                     rect.height() * dots),
                              QImage::fromData(picture.image));
            continue;
        }
        painter.fillRect(QRect(x0, y0, cells.width() * mx, cells.height() * my), Qt::white);
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if (cells.constScanLine(y)[x] == 0)
                    painter.fillRect(QRect(x0 + x * mx, y0 + y * my, mx, my), Qt::black);
    }
    painter.end();
    return MonoRaster::fromImage(image);
}

MonoRaster PageRaster::page(int index) const
{
    return draw(index, 0);
}

MonoRaster PageRaster::label(int widthDots) const
{
    return pageCount() > 0 ? draw(0, widthDots) : MonoRaster();
}

MonoRaster PageRaster::roll(int widthDots) const
{
    MonoRaster all(widthDots, 0);
    for (int i = 0; i < pageCount(); ++i) {
        const MonoRaster page = draw(i, widthDots);
        all = all.stacked(page.cropRows(0, page.lastInkedRow() + 1));
    }
    const int feed = dotsOf(RollFeedMm);
    return all.stacked(MonoRaster(widthDots, feed));
}

} // namespace korvel
