#pragma once

// The automatic height of rows, as a spreadsheet works it out when a value is entered: as
// tall as the row's tallest text, a wrapped one with all its lines at the width of its cell
// or merged area, and at least the sheet's default height. Texts merged over several rows do
// not count. Rows of a height set by hand keep it.

#include "documents/XlsxWorkbook.h"

#include <set>

namespace korvel {

class RowHeights
{
public:
    // The height row needs for its texts, in points.
    static double needed(const XlsxWorkbook& book, int row);
    // Fits the rows that hold a wrapped text and have no height set by hand.
    static void fit(XlsxWorkbook& book, const std::set<int>& rows);
};

} // namespace korvel
