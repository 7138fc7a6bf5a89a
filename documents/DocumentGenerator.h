#pragma once

// The workshop's documents for one order: a template from the Documents folder is opened
// as a new workbook, scanned cell by cell from A1 to the last used cell, control commands
// in cells are obeyed, every other text cell is handed to the macros, and the filled
// document is shown to the user, who prints, saves or discards it.
//
// Control commands, each the whole text of a cell in any letter case:
//   [StopString]      the rest of the row is not scanned;
//   [StopDocument]    scanning ends;
//   [SkipStrings]=N   the rest of the row and the next N rows are not scanned (N is taken
//                     within 0..1048576, the rows a sheet has).
// The command's cell is emptied. The template's formulas are then computed from the values
// written (TemplateFormulas), so the document shows what a spreadsheet would.
//
// The main window supplies the order (its attributes and parts), a progress display and a
// busy switch; the busy switch is turned off again however the generation ends.

#include "documents/BusyGuard.h"
#include "documents/MacroExpander.h"
#include "documents/SpreadsheetApplication.h"

#include <QString>
#include <functional>
#include <memory>

namespace korvel {

class DocumentGenerator
{
public:
    // The tags of the document commands.
    enum Document
    {
        Getting = 1,   // receipt on acceptance
        Sending = 2,   // receipt on issue
        Attention = 3, // warning to a client late to collect
        Success = 4,   // notice that the order is ready
    };

    struct Order
    {
        MacroExpander::Attributes attributes;
        MacroExpander::Parts parts;
        QString currencySuffix;
        MacroExpander::IntakeDate intakeDate;
        MacroExpander::Photos intakePhotos = {};
    };

    // The most pages a document may take.
    static constexpr int PageLimit = 200;

    using SpreadsheetFactory = std::function<std::unique_ptr<SpreadsheetApplication>()>;
    using Progress = ProgressReport;
    using Busy = BusySwitch;

    DocumentGenerator(QString programFolder, SpreadsheetFactory spreadsheet);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setBusy(Busy busy) { m_busy = std::move(busy); }
    // Runs between cells so the window keeps painting; processes pending events unless set.
    void setProcessEvents(std::function<void()> processEvents) { m_processEvents = std::move(processEvents); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // "Documents/Getting.xltx" and so on; empty for an unknown tag.
    static QString templateName(int tag);
    // The menu command's text, which also names the shown file.
    static QString title(int tag);
    QString templatePath(int tag) const;

    // Makes the document of the tag for the order and shows it. Returns what show() gave (the
    // file shown, or the document's name when it was only previewed or printed), or an empty
    // text when the tag is unknown or its template is missing (the user is told).
    QString generate(int tag, const Order& order);

    // The scan alone, over the workbook open in sheet.
    void fill(SpreadsheetApplication& sheet, MacroExpander& macros);

private:
    void progress(int percent);

    QString m_programFolder;
    SpreadsheetFactory m_spreadsheet;
    Progress m_progress;
    Busy m_busy;
    std::function<void()> m_processEvents;
    std::function<QDate()> m_today;
};

} // namespace korvel
