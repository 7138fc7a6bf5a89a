#pragma once

// A picture of black and white dots as thermal and label printers take it: rows of bytes,
// the leftmost dot in the highest bit, 1 for a black dot, each row padded to whole bytes.

#include <QByteArray>
#include <QImage>

namespace korvel {

class MonoRaster
{
public:
    MonoRaster() = default;
    // White, width x height dots.
    MonoRaster(int width, int height);

    // Dots darker than threshold (0..255 of grey) turn black. A plain threshold, not
    // dithering: the pages are text, rules and barcodes, which a dither would fray at
    // their edges; the renderer draws them at the printer's own resolution.
    static MonoRaster fromImage(const QImage& image, int threshold = 128);
    QImage toImage() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerRow() const { return (m_width + 7) / 8; }
    bool isNull() const { return m_width <= 0 || m_height <= 0; }
    const QByteArray& bits() const { return m_bits; }
    QByteArray rows(int first, int count) const;

    bool dot(int x, int y) const;
    void setDot(int x, int y, bool black);
    // The first row from the bottom holding a black dot, -1 for a white raster.
    int lastInkedRow() const;
    // The rows first..first+count-1 as a raster of their own.
    MonoRaster cropRows(int first, int count) const;
    // This raster with other below it; as wide as the wider of the two.
    MonoRaster stacked(const MonoRaster& other) const;

    bool operator==(const MonoRaster& other) const;
    bool operator!=(const MonoRaster& other) const { return !(*this == other); }

private:
    int m_width = 0;
    int m_height = 0;
    QByteArray m_bits;
};

} // namespace korvel
