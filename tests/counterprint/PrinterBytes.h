#pragma once

// What a virtual ESC/POS or ZPL printer makes of the bytes it received: the rasters back as
// black and white dots, and the commands around them. Each throws a text saying what is
// wrong with bytes a printer would reject.

#include "counterprint/MonoRaster.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvel::test {

struct EscPosJob
{
    QList<MonoRaster> receipts; // one per cut
    int resets = 0;             // ESC @
    int statusQueries = 0;      // DLE EOT n, before the job
    int largestBand = 0;        // rows of the tallest GS v 0
    bool endsWithCut = false;
};

struct ZplLabel
{
    int printWidth = 0;  // ^PW
    int labelLength = 0; // ^LL
    int copies = 1;      // ^PQ
    MonoRaster raster;
};

EscPosJob decodeEscPos(const QByteArray& bytes);
QList<ZplLabel> decodeZpl(const QByteArray& bytes);
// The narrowest run of black dots along the row y.
int narrowestBar(const MonoRaster& raster, int y);
// The first row holding a black dot, -1 for none.
int firstInkedRow(const MonoRaster& raster);

} // namespace korvel::test
