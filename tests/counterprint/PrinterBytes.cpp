/*
 * Plays the printer's side of both command languages: bytes go in, rasters and counters come out,
 * and a QString is thrown at malformed input. The ESC/POS decoder walks the stream with one index
 * and joins raster bands into a receipt until a cut closes it. The ZPL decoder finds label blocks
 * by regular expression and unpacks the hex graphic in each. Both read dots most significant bit
 * first, eight to a byte, row after row. The row helpers at the end work on a raster alone.
 */
#include "tests/counterprint/PrinterBytes.h"

#include <QRegularExpression>
#include <climits>

using namespace Qt::StringLiterals;

namespace korvel::test {

EscPosJob decodeEscPos(const QByteArray& bytes)
{
    EscPosJob job;
    MonoRaster current;
    bool open = false;
    qsizetype i = 0;
    // Measures from the current i, so it has to run again once i has moved past a header and
    // before the data behind it is read.
    const auto need = [&](qsizetype n) {
        if (i + n > bytes.size())
            throw u"ESC/POS: a command cut short at byte %1"_s.arg(i);
    };
    while (i < bytes.size()) {
        const uchar c = uchar(bytes.at(i));
        // A status query or a reset cut short fails its length test and ends in the
        // unexpected-byte throw below, not in need().
        if (c == 0x10 && i + 2 < bytes.size() && bytes.at(i + 1) == 0x04) {
            ++job.statusQueries;
            i += 3;
        } else if (c == 0x1B && i + 1 < bytes.size() && bytes.at(i + 1) == '@') {
            ++job.resets;
            i += 2;
        } else if (c == 0x1D && i + 1 < bytes.size() && bytes.at(i + 1) == 'v') {
            need(8);
            if (bytes.at(i + 2) != '0' || bytes.at(i + 3) != 0)
                throw u"ESC/POS: GS v with a mode other than 0 at byte %1"_s.arg(i);
            // Low byte first: 0x30 0x00 is 48 bytes, or 384 dots. The uchar casts keep bytes from
            // 0x80 up from turning negative.
            const int width = uchar(bytes.at(i + 4)) | (uchar(bytes.at(i + 5)) << 8);
            const int rows = uchar(bytes.at(i + 6)) | (uchar(bytes.at(i + 7)) << 8);
            i += 8;
            need(qsizetype(width) * rows);
            // Only bands of the same receipt must agree; after a cut the next receipt may have
            // another width.
            if (open && current.bytesPerRow() != width)
                throw u"ESC/POS: bands of a receipt differ in width"_s;
            MonoRaster band(width * 8, rows);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < width * 8; ++x)
                    band.setDot(x, y,
                                (uchar(bytes.at(i + qsizetype(y) * width + x / 8)) & (0x80 >> (x % 8))) != 0);
            i += qsizetype(width) * rows;
            current = open ? current.stacked(band) : band;
            open = true;
            job.largestBand = std::max(job.largestBand, rows);
            // Any band clears the flag, so it ends true only when no raster follows the last cut.
            job.endsWithCut = false;
        } else if (c == 0x1D && i + 1 < bytes.size() && bytes.at(i + 1) == 'V') {
            need(3);
            const uchar m = uchar(bytes.at(i + 2));
            // Modes 65 and 66 carry a feed byte after the mode, which makes the command four bytes
            // long.
            i += (m == 65 || m == 66) ? 4 : 3;
            // A cut with no band before it adds no empty receipt.
            if (open)
                job.receipts << current;
            current = MonoRaster();
            open = false;
            job.endsWithCut = true;
        } else {
            throw u"ESC/POS: an unexpected byte 0x%1 at %2"_s.arg(int(c), 2, 16, QChar(u'0')).arg(i);
        }
    }
    if (open)
        job.receipts << current; // printed, never cut
    return job;
}

QList<ZplLabel> decodeZpl(const QByteArray& bytes)
{
    QList<ZplLabel> labels;
    const QString text = QString::fromLatin1(bytes);
    // The lazy match stops at the nearest ^XZ, which keeps neighbouring labels apart. Bytes
    // without such a block give an empty list, not an error.
    static const QRegularExpression format(u"\\^XA(.*?)\\^XZ"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression graphic(u"\\^GFA,(\\d+),(\\d+),(\\d+),([0-9A-Fa-f\\s]*)\\^FS"_s);
    for (auto it = format.globalMatch(text); it.hasNext();) {
        const QString body = it.next().captured(1);
        ZplLabel label;
        // Takes the first occurrence in this label's body. The command is escaped because a bare ^
        // would anchor the pattern.
        const auto number = [&body](const QString& command, int fallback) {
            const QRegularExpression re(QRegularExpression::escape(command) + u"(\\d+)"_s);
            const QRegularExpressionMatch m = re.match(body);
            return m.hasMatch() ? m.captured(1).toInt() : fallback;
        };
        label.printWidth = number(u"^PW"_s, 0);
        label.labelLength = number(u"^LL"_s, 0);
        label.copies = number(u"^PQ"_s, 1);
        const QRegularExpressionMatch g = graphic.match(body);
        if (!g.hasMatch())
            throw u"ZPL: no ^GFA graphic field in a label"_s;
        const int total = g.captured(1).toInt();
        const int perRow = g.captured(3).toInt();
        QString hex = g.captured(4);
        hex.remove(QRegularExpression(u"\\s"_s));
        const QByteArray data = QByteArray::fromHex(hex.toLatin1());
        // For 464 dots by 320 rows, perRow is 58 and total 18560. perRow is tested before the
        // modulo, which would otherwise divide by zero.
        if (g.captured(2).toInt() != total || data.size() != total || perRow <= 0 || total % perRow != 0)
            throw u"ZPL: the graphic field's sizes do not match its data (%1 bytes for %2)"_s.arg(data.size())
                .arg(total);
        label.raster = MonoRaster(perRow * 8, total / perRow);
        for (int y = 0; y < label.raster.height(); ++y)
            for (int x = 0; x < perRow * 8; ++x)
                label.raster.setDot(x, y,
                                    (uchar(data.at(qsizetype(y) * perRow + x / 8)) & (0x80 >> (x % 8))) != 0);
        labels << label;
    }
    return labels;
}

int narrowestBar(const MonoRaster& raster, int y)
{
    int narrowest = INT_MAX;
    int run = 0;
    // Goes one step past the last column so that a run touching the right edge is closed too: in a
    // row of 1 1 0 1 the final run of 1 is counted at x = 4.
    for (int x = 0; x <= raster.width(); ++x) {
        if (x < raster.width() && raster.dot(x, y)) {
            ++run;
        } else if (run > 0) {
            narrowest = std::min(narrowest, run);
            run = 0;
        }
    }
    return narrowest == INT_MAX ? 0 : narrowest;
}

int firstInkedRow(const MonoRaster& raster)
{
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            if (raster.dot(x, y))
                return y;
    return -1;
}

} // namespace korvel::test
