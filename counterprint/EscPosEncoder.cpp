#include "counterprint/EscPosEncoder.h"

#include <algorithm>

namespace korvel {

QByteArray EscPosEncoder::receipts(const QList<MonoRaster>& pages, int bandRows)
{
    bandRows = std::clamp(bandRows, 1, 0xFFFF);
    QByteArray out("\x1B\x40", 2);
    for (const MonoRaster& page : pages) {
        const int bytes = page.bytesPerRow();
        for (int top = 0; top < page.height(); top += bandRows) {
            const int rows = std::min(bandRows, page.height() - top);
            out.append("\x1D\x76\x30\x00", 4);
            out.append(char(bytes & 0xFF)).append(char(bytes >> 8));
            out.append(char(rows & 0xFF)).append(char(rows >> 8));
            out.append(page.rows(top, rows));
        }
        out.append("\x1D\x56\x42\x00", 4);
    }
    return out;
}

} // namespace korvel
