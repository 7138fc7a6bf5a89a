#pragma once

// The main table's part of the main window: the grid with its model, the filter panel,
// the month and year menus, and which commands fit the current mode. RefreshMainTable
// lives here.

#include "register/MainState.h"

#include <QObject>
#include <QSqlRecord>

class QAction;
class QMenu;
class QToolBar;

namespace korvel {

class Database;
class FilterPanel;
class MainGrid;
class MainWindow;
class Settings;

class MainTableController : public QObject
{
    Q_OBJECT

public:
    explicit MainTableController(MainWindow* window);

    MainGrid* grid() const { return m_grid; }
    FilterPanel* filterPanel() const { return m_filter; }

    // At start: filter tree, year menu, grid columns.
    void prepare();
    // Moves the orders whose guarantee ended or runs again; a list of issued or archived
    // orders is read again when any moved.
    void runWarrantyPass();
    void refresh();
    // Forgets the rows before the connection closes.
    void release();

    // Every column of the main query for the order under the cursor; empty when none.
    QSqlRecord currentOrder() const;
    // Makes an order current; one the list holds but has not read yet becomes so when its
    // row arrives, and meanwhile counts as the current order.
    void selectOrder(qint64 id);
    // The order of a typed or scanned receipt number: its mode and period are shown and the
    // order selected; a number that cannot be shown is told and changes nothing.
    void findReceipt(const QString& typed);

    void rebuildColumns();
    void openColumnChooser();
    void openToolBarEditor();
    void refillFilterTree();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableCommands(bool empty);
    void chooseMonth(QAction* item);
    void chooseYear(QAction* item);
    void sortBy(int column);
    Database& db() const;
    Settings& settings() const;
    MainState& state() const;

    MainWindow* m_window;
    MainGrid* m_grid;
    // The grid's view as the key filter knows it: the view still has events while the grid
    // around it is being destroyed, when asking the grid for it is no longer allowed.
    QObject* m_gridView = nullptr;
    FilterPanel* m_filter;
};

} // namespace korvel
