/*
 * Writes a raster as one self-contained ZPL label, its bytes spelled as hexadecimal digits.
 */
#include "counterprint/ZplEncoder.h"

#include <algorithm>

namespace korvel {

QByteArray ZplEncoder::label(const MonoRaster& raster, int copies)
{
    // Counts raster bytes, not digits: 100 x 10 dots make 13 * 10 = 130 bytes, sent as 260 digits.
    const QByteArray total = QByteArray::number(raster.bits().size());
    QByteArray out = "^XA^LH0,0^PW" + QByteArray::number(raster.width()) + "^LL" +
                     QByteArray::number(raster.height()) + "^FO0,0^GFA," + total + ',' + total + ',' +
                     QByteArray::number(raster.bytesPerRow()) + ',';
    out += raster.bits().toHex().toUpper();
    out += "^FS^PQ" + QByteArray::number(std::clamp(copies, 1, 99)) + "^XZ\n";
    return out;
}

} // namespace korvel
