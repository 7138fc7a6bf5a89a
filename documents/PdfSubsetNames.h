#pragma once

// Qt's PDF writer embeds a subset of each font and tags the subset's name in the font
// descriptor ("QHBAAA+DejaVuSans"), but leaves the tag out of the fonts' BaseFont, where the
// format wants it too: readers and preflight tools then take the subset for a whole font.
// This puts the descriptor's name into the BaseFont of the font and its descendant, and
// writes the cross-reference table anew for the objects that moved.

#include <QByteArray>

namespace korvel {

class PdfSubsetNames
{
public:
    // The file with its subsets named; unchanged when it holds none untagged, or is not laid
    // out as Qt writes a file (one cross-reference table, objects at the offsets it gives).
    static QByteArray tagged(const QByteArray& pdf);
};

} // namespace korvel
