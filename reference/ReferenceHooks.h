#pragma once

// What the reference books get from the main window: the status-bar progress and the
// spreadsheet exports, which live with the documents.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvel {

// Shows percent (0..100) in the status bar; 0 clears it.
using ProgressFn = std::function<void(int percent)>;

// One line of the firms tree as exported: a category (level 1) or a firm line (level 2).
struct ListLine
{
    int level = 1;
    QString text;

    bool operator==(const ListLine& other) const { return level == other.level && text == other.text; }
};

// Writes the firms list into a new workbook and shows it.
using FirmsSpreadsheetExport = std::function<void(const QList<ListLine>& lines)>;
// Writes the device types list into a new workbook and shows it.
using TypesSpreadsheetExport = std::function<void(const QStringList& names)>;

} // namespace korvel
