// The main table's part of the main window: where the register's grid, filter panel and
// month and year menus plug in.

#include "app/Commands.h"
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Database.h"
#include "register/gui/FilterPanel.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace korvel {

void MainWindow::prepareMainTable()
{
    if (!m_table) {
        m_table = new MainTableController(this);
        m_commands = new Commands(this);
    }
    m_table->prepare();
    m_table->filterPanel()->grow(height() - minimumHeight());
}

void MainWindow::refreshMainTable()
{
    if (!m_table || !m_db || !m_db->isOpen())
        return;
    m_table->refresh();
    matchToolBarToMenus();
}

void MainWindow::showAllPeriods()
{
    m_status->monthLabel()->setText(u"все месяца"_s);
    m_status->yearLabel()->setText(u"все года"_s);
}

void MainWindow::closeMainTable()
{
    if (m_table)
        m_table->release();
}

} // namespace korvel
