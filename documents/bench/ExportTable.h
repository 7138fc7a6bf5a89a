#pragma once

// The archive's exports at a size as a user meets them: the time, the longest time the window
// could not answer (a 2 ms timer beside the work), the progress reports, the memory the work
// took at its peak and what it kept after; beside libxlsxwriter's constant-memory mode writing
// the same cells and LibreOffice converting the same workbook to PDF.

#include <QByteArray>
#include <functional>

class QAbstractItemModel;

namespace korvel {

class ExportTable
{
public:
    // Writes the model's cells as an xlsx file at a path; constant memory.
    using Yardstick = std::function<void(const QAbstractItemModel& model, const QByteArray& path)>;

    static void print(int rows, const Yardstick& libxlsxwriter);
};

} // namespace korvel
