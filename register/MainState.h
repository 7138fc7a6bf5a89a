#pragma once

// What the main table shows: the selection mode, the month and year filters, the sort and
// the filter panel's condition, plus the account type of the person logged in. The main
// window owns one; the register's routines read it.

#include <QString>

namespace korvel {

enum SelectionMode
{
    ModeInRepair = 1,
    ModeRepaired = 2,
    ModeWarranty = 3,
    ModeArchive = 4,
    ModeBin = 5,
};

struct MainState
{
    int selectionMode = ModeInRepair;
    int monthFilter = 0;   // 0: every month
    int yearFilter = 0;    // 0: every year
    int sortColumn = 0;    // index of the grid column sorted by
    int sortDirection = 1; // 1 ascending, 2 descending
    QString filterClause;  // from the filter panel: ids only, never user text
    bool longWaitHighlight = false;
    int accountType = 1; // 1 administrator, 2 dispatcher, 3 chief
};

} // namespace korvel
