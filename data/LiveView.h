#pragma once

// A window that shows other desks' writes while it is open. LiveRefresh calls it when one of
// its tables changed elsewhere and nothing is open over it.

#include <QStringList>

namespace korvel {

class LiveView
{
public:
    virtual ~LiveView() = default;

    // The tables whose rows the window shows.
    virtual QStringList watchedTables() const = 0;
    // Reads the rows again, keeping the current row, the scroll position and what the user
    // typed or chose.
    virtual void showOtherDesksWork() = 0;
};

} // namespace korvel
