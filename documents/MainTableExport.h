#pragma once

// The main grid as a titled list in a new workbook: two title rows merged over the grid's
// width, a grey header row, one row per order with typed values (numbers as numbers, dates
// as dates), columns as wide as in the grid relative to each other (81.5 characters in
// all). Grids of more than twenty columns go on to U, V, ... AA, each column its own. On
// paper: landscape, one page wide, the header row repeated on every page, pages numbered.
//
// The model is read as the grid shows it: model column i is grid column i. A value is the
// model's Qt::EditRole, or Qt::DisplayRole where the model gives no edit value. Each column
// declares what it holds: in a date column a text in the locale's short format or in ISO
// form is written as a date; elsewhere a text stays text, whatever it looks like.

#include "data/Dialect.h"
#include "documents/BusyGuard.h"
#include "documents/SpreadsheetApplication.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractItemModel;

namespace korvel {

class MainTableExport
{
public:
    using SpreadsheetFactory = std::function<std::unique_ptr<SpreadsheetApplication>()>;

    explicit MainTableExport(SpreadsheetFactory spreadsheet);

    void setProgress(ProgressReport progress) { m_progress = std::move(progress); }
    void setBusy(BusySwitch busy) { m_busy = std::move(busy); }
    void setProcessEvents(std::function<void()> processEvents) { m_processEvents = std::move(processEvents); }

    // The title of the list for a selection mode 1..5.
    static QString title(int selectionMode);

    // Exports and shows the list; returns the file shown, or an empty text when the model
    // has no rows (then nothing at all happens).
    // types: one per column; a column past the list is text.
    QString exportTable(const QAbstractItemModel& model, const QStringList& titles,
                        const QList<int>& pixelWidths, const QList<ColumnType>& types, int selectionMode);

    // Writes the list into the workbook open in sheet.
    void fill(SpreadsheetApplication& sheet, const QAbstractItemModel& model, const QStringList& titles,
              const QList<int>& pixelWidths, const QList<ColumnType>& types, int selectionMode);

    // The value of a model cell as it goes into the sheet.
    static QVariant cellValue(const QAbstractItemModel& model, int row, int column, ColumnType type);

    // For the sheet's setWriteProgress: the file's share written on the progress display,
    // reported when the percentage moves, the window breathing at each report.
    std::function<void(double)> fileProgress() const;

private:
    SpreadsheetFactory m_spreadsheet;
    ProgressReport m_progress;
    BusySwitch m_busy;
    std::function<void()> m_processEvents;
};

} // namespace korvel
