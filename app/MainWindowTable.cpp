// The main table's part of the main window: where the register's grid, filter panel and
// month and year menus plug in.

#include "app/MainWindow.h"

namespace korvel {

void MainWindow::prepareMainTable()
{
    // Warranty expiry pass, filter panel tree, year menu, grid columns from Captions.
}

void MainWindow::refreshMainTable()
{
    // Rebuilds and reopens the main query from m_state; enables the commands that fit.
}

void MainWindow::closeMainTable()
{
    // Lets go of the main query and Captions before the connection closes.
}

} // namespace korvel
