/*
 * Builds ESC/POS byte streams and reads status replies. receipts() resets the printer once, then
 * sends each page as raster bands followed by a feed and cut. statusProblem() expects the two
 * reply bytes in the order in which statusQuery() asks for them, offline status first and paper
 * second.
 */
#include "counterprint/EscPosEncoder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

QByteArray EscPosEncoder::receipts(const QList<MonoRaster>& pages, int bandRows)
{
    // A band's row count is sent in two bytes.
    bandRows = std::clamp(bandRows, 1, 0xFFFF);
    QByteArray out("\x1B\x40", 2);
    for (const MonoRaster& page : pages) {
        const int bytes = page.bytesPerRow();
        for (int top = 0; top < page.height(); top += bandRows) {
            const int rows = std::min(bandRows, page.height() - top);
            out.append("\x1D\x76\x30\x00", 4);
            // Low byte first: 72 bytes per row go out as hex 48 00, 300 rows as 2C 01.
            out.append(char(bytes & 0xFF)).append(char(bytes >> 8));
            out.append(char(rows & 0xFF)).append(char(rows >> 8));
            out.append(page.rows(top, rows));
        }
        out.append("\x1D\x56\x42\x00", 4);
    }
    return out;
}

QByteArray EscPosEncoder::statusQuery()
{
    return QByteArray("\x10\x04\x02\x10\x04\x04", 6);
}

QString EscPosEncoder::statusProblem(const QByteArray& answer)
{
    // A status byte has bits 1 and 4 set and bits 0 and 7 clear; anything else is not one.
    const auto status = [](char c) { return (uchar(c) & 0x93) == 0x12; };
    // A short or unrecognised answer gives an empty text, the same as a printer with nothing to
    // report.
    if (answer.size() < 2 || !status(answer.at(0)) || !status(answer.at(1)))
        return {};
    const uchar offline = uchar(answer.at(0));
    const uchar paper = uchar(answer.at(1));
    if ((paper & 0x60) != 0)
        return u"в принтере закончилась бумага. Вставьте новый рулон и напечатайте снова."_s;
    if ((offline & 0x04) != 0)
        return u"открыта крышка принтера. Закройте ее и напечатайте снова."_s;
    if ((offline & 0x40) != 0)
        return u"принтер сообщает об ошибке (перегрев головки или застрявшая бумага). Устраните ее и "
               u"напечатайте снова."_s;
    return {};
}

} // namespace korvel
