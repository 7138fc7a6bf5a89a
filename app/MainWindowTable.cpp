// The main table's part of the main window: where the register's grid, filter panel and
// month and year menus plug in.

#include "app/Commands.h"
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Addition.h"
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
    // Without a connection the table keeps what it shows; the status bar tells why.
    if (!m_table || !m_db || !m_db->isOpen() || m_db->connectionLost())
        return;
    m_table->refresh();
}

void MainWindow::showPeriod(int month, int year)
{
    m_state.monthFilter = month;
    m_state.yearFilter = year;
    m_status->monthLabel()->setText(month == 0 ? u"все месяца"_s : MonthName(month));
    m_status->yearLabel()->setText(year == 0 ? u"все года"_s : QString::number(year) + u" год"_s);
}

void MainWindow::closeMainTable()
{
    if (m_table)
        m_table->release();
}

} // namespace korvel
