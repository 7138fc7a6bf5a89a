#pragma once

// The bytes an ESC/POS receipt printer takes for rasters: the printer reset (ESC @), each
// raster in bands of raster image commands (GS v 0), and after each receipt a feed to the
// cutter and a partial cut (GS V 66 0). The printer's code page plays no part.

#include "counterprint/MonoRaster.h"

#include <QByteArray>
#include <QList>

namespace korvel {

class EscPosEncoder
{
public:
    // Rows per GS v 0 command: small printers hold no more in their buffer.
    static constexpr int BandRows = 128;

    static QByteArray receipts(const QList<MonoRaster>& pages, int bandRows = BandRows);

    // The real-time status queries (DLE EOT 2, the cause of going off line; DLE EOT 4, the
    // paper sensor), answered with a byte each, and what those bytes tell: empty when the
    // printer can print.
    static QByteArray statusQuery();
    static constexpr int StatusAnswerBytes = 2;
    static QString statusProblem(const QByteArray& answer);
};

} // namespace korvel
