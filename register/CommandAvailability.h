#pragma once

// Which commands fit the selection mode and whether the table has rows. Commands are named
// by the object names of the main window's actions and submenus; the grid's popup menu
// carries the same names for the same commands.

#include <QSet>
#include <QString>

namespace korvel {

class CommandAvailability
{
public:
    // The commands to disable; every other command stays enabled.
    static QSet<QString> disabled(int selectionMode, bool tableEmpty);
};

} // namespace korvel
