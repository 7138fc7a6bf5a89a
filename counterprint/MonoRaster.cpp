/*
 * Keeps a picture as packed bits and converts, cuts, stacks and searches it. Each raster holds
 * exactly bytesPerRow() * m_height bytes, and the padding bits at the right end of a row stay 0.
 * The byte-wise work in lastInkedRow, stacked and operator== relies on both rules, so code that
 * writes m_bits must keep them.
 */
#include "counterprint/MonoRaster.h"

#include <algorithm>
#include <cstring>

namespace korvel {

MonoRaster::MonoRaster(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_bits(qsizetype(bytesPerRow()) * m_height, '\0')
{}

MonoRaster MonoRaster::fromImage(const QImage& image, int threshold)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    MonoRaster raster(grey.width(), grey.height());
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        char* out = raster.m_bits.data() + qsizetype(y) * raster.bytesPerRow();
        // Dot 10 falls in byte 10 / 8 = 1 under the mask 0x80 >> 2 = 0x20. The raster starts
        // white, so only black dots are written.
        for (int x = 0; x < grey.width(); ++x)
            if (line[x] < threshold)
                out[x / 8] = char(uchar(out[x / 8]) | (0x80 >> (x % 8)));
    }
    return raster;
}

QImage MonoRaster::toImage() const
{
    QImage image(m_width, m_height, QImage::Format_Grayscale8);
    for (int y = 0; y < m_height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < m_width; ++x)
            line[x] = dot(x, y) ? 0 : 255;
    }
    return image;
}

QByteArray MonoRaster::rows(int first, int count) const
{
    first = std::clamp(first, 0, m_height);
    // Needs the clamped first: of 10 rows, rows(8, 5) gives the last 2, and a start past the end
    // gives none.
    count = std::clamp(count, 0, m_height - first);
    return m_bits.mid(qsizetype(first) * bytesPerRow(), qsizetype(count) * bytesPerRow());
}

bool MonoRaster::dot(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return (uchar(m_bits.at(qsizetype(y) * bytesPerRow() + x / 8)) & (0x80 >> (x % 8))) != 0;
}

void MonoRaster::setDot(int x, int y, bool black)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // The non-const access detaches shared bytes, so copies of this raster keep their dots.
    char& byte = m_bits[qsizetype(y) * bytesPerRow() + x / 8];
    const uchar mask = uchar(0x80 >> (x % 8));
    byte = char(black ? (uchar(byte) | mask) : (uchar(byte) & ~mask));
}

int MonoRaster::lastInkedRow() const
{
    // Whole bytes are tested, so a stray padding bit would count as ink.
    for (int y = m_height - 1; y >= 0; --y) {
        const char* row = m_bits.constData() + qsizetype(y) * bytesPerRow();
        if (std::any_of(row, row + bytesPerRow(), [](char c) { return c != 0; }))
            return y;
    }
    return -1;
}

MonoRaster MonoRaster::cropRows(int first, int count) const
{
    first = std::clamp(first, 0, m_height);
    count = std::clamp(count, 0, m_height - first);
    MonoRaster part(m_width, count);
    part.m_bits = rows(first, count);
    return part;
}

MonoRaster MonoRaster::stacked(const MonoRaster& other) const
{
    MonoRaster both(std::max(m_width, other.m_width), m_height + other.m_height);
    const auto copy = [&both](const MonoRaster& from, int top) {
        // Row by row, because the strides may differ: a 10-dot row fills 2 of the 3 bytes of a
        // 20-dot row and the third stays white.
        for (int y = 0; y < from.m_height; ++y)
            std::memcpy(both.m_bits.data() + qsizetype(top + y) * both.bytesPerRow(),
                        from.m_bits.constData() + qsizetype(y) * from.bytesPerRow(),
                        size_t(from.bytesPerRow()));
    };
    copy(*this, 0);
    copy(other, m_height);
    return both;
}

bool MonoRaster::operator==(const MonoRaster& other) const
{
    return m_width == other.m_width && m_height == other.m_height && m_bits == other.m_bits;
}

} // namespace korvel
