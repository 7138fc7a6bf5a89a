#pragma once

// The firm and type reference books as plain lists in a new workbook, as their windows
// show them: categories sorted by name, each followed by its firms sorted by name (or the
// placeholder "пусто" when it has none); device types sorted by name. The windows switch
// themselves off and on around the call.

#include "documents/BusyGuard.h"

#include <QString>
#include <QStringList>

namespace korvel {

class Database;
class SpreadsheetApplication;

class ReferenceListExport
{
public:
    // One line of the firm tree: a category in column A or a firm in column B.
    struct Line
    {
        QString text;
        bool isCategory = false;
    };

    // The firm tree's lines in display order, every category expanded.
    static QList<Line> firmLines(const Database& db);
    // Device type names in display order.
    static QStringList typeNames(const Database& db);

    // Fill a new workbook in sheet with the list and show it; return the file shown.
    static QString exportFirms(SpreadsheetApplication& sheet, const Database& db,
                               const ProgressReport& progress);
    static QString exportTypes(SpreadsheetApplication& sheet, const Database& db,
                               const ProgressReport& progress);
};

} // namespace korvel
