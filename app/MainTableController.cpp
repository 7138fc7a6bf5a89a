#include "app/MainTableController.h"

#include "app/ImageList.h"
#include "app/MainWindow.h"
#include "app/StatusPanel.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/SideScroll.h"
#include "data/WindowRoutines.h"
#include "register/CommandAvailability.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/MainTableQuery.h"
#include "register/OrderAttribute.h"
#include "register/OrderHint.h"
#include "register/ReceiptLookup.h"
#include "register/WarrantyPass.h"
#include "register/gui/FilterPanel.h"
#include "register/gui/MainGrid.h"
#include "register/gui/PeriodMenus.h"
#include "settings/Settings.h"
#include "settings/editors/ToolBarConfigDialog.h"
#include "settings/editors/VisibleColumnsDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// A popup item carries the name of the main command it stands for: popupX is actionX,
// popupMenuX is menuX.
QString commandName(const QString& objectName)
{
    // Has to be tested before the shorter prefix: popupMenuPrint becomes menuPrint, while the test
    // below would make it actionMenuPrint.
    if (objectName.startsWith(u"popupMenu"_s))
        return u"menu"_s + objectName.mid(9);
    if (objectName.startsWith(u"popup"_s))
        return u"action"_s + objectName.mid(5);
    return objectName;
}

} // namespace

MainTableController::MainTableController(MainWindow* window)
    : QObject(window), m_window(window), m_grid(new MainGrid(window->tableArea())),
      m_filter(new FilterPanel(window->tableArea()))
{
    window->tableArea()->layout()->addWidget(m_grid);
    // Made after the window took its colours, so both take them here.
    ApplyColors(m_grid, window->settings());
    ApplyColors(m_filter, window->settings());
    m_filter->move(FilterPanel::StartLeft, 0);
    m_filter->raise();

    StatusPanel* status = window->statusPanel();
    PeriodMenus::fillMonths(status->monthMenu());
    PeriodMenus::fillYears(status->yearMenu(), 0, 0);
    connect(status->monthMenu(), &QMenu::triggered, this, &MainTableController::chooseMonth);
    connect(status->yearMenu(), &QMenu::triggered, this, &MainTableController::chooseYear);

    connect(m_grid, &MainGrid::sortRequested, this, &MainTableController::sortBy);
    connect(m_grid, &MainGrid::columnChooserRequested, this, &MainTableController::openColumnChooser);
    connect(m_grid, &MainGrid::popupRequested, this,
            [this](const QPoint& at) { m_window->gridPopup()->popup(at); });
    connect(m_grid, &MainGrid::orderActivated, this, [this] {
        if (QAction* properties = m_window->action(u"actionProperties"_s);
            properties && properties->isEnabled())
            properties->trigger();
    });
    connect(m_grid, &MainGrid::deleteRequested, this, [this] {
        if (QAction* remove = m_window->action(u"actionDelete"_s); remove && remove->isEnabled())
            remove->trigger();
    });
    connect(m_grid, &MainGrid::columnResized, this,
            [this](const QString& caption, int width) { GridColumns::storeWidth(db(), caption, width); });
    connect(m_grid, &MainGrid::positionChanged, this, [this](int current, int count) {
        m_window->statusPanel()->recordLabel()->setText(QString::number(current) + u" : "_s +
                                                        QString::number(count));
    });
    m_grid->setHintProvider([this](int row) {
        QSqlQuery q = db().query(MainTableQuery::forOrder(m_grid->model()->orderId(row)));
        if (!q.next())
            return QString();
        return OrderHint::build(OrderAttribute(db(), settings()), q.record(), state().selectionMode);
    });

    connect(m_filter, &FilterPanel::applied, this, [this](const QString& clause) {
        state().filterClause = clause;
        refresh();
    });
    connect(m_filter, &FilterPanel::resetRequested, this, [this] { m_filter->reset(db()); });

    connect(window->receiptEdit(), &QLineEdit::returnPressed, this,
            [this] { findReceipt(m_window->receiptEdit()->text()); });
    m_gridView = m_grid->view();
    m_gridView->installEventFilter(this);

    QToolBar* bar = window->commandBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QToolBar::customContextMenuRequested, this, &MainTableController::openToolBarEditor);
}

Database& MainTableController::db() const
{
    return m_window->database();
}

Settings& MainTableController::settings() const
{
    return m_window->settings();
}

MainState& MainTableController::state() const
{
    return m_window->state();
}

void MainTableController::prepare()
{
    m_filter->fill(db());
    const OrderAttribute attr(db(), settings());
    PeriodMenus::fillYears(m_window->statusPanel()->yearMenu(),
                           attr.value(QSqlRecord(), OrderSummaryCode::FirstIntakeYear).toInt(),
                           attr.value(QSqlRecord(), OrderSummaryCode::LastIntakeYear).toInt());
    rebuildColumns();
}

void MainTableController::runWarrantyPass()
{
    if (!db().isOpen() || db().connectionLost())
        return; // the connection's keeper tells why; the next start moves them
    const int mode = state().selectionMode;
    // The list is read again only when the pass returns more than zero, and not in the two repair
    // modes, where it stays as it is.
    if (WarrantyPass::run(db(), QDate::currentDate()) > 0 && mode != ModeInRepair && mode != ModeRepaired)
        m_window->refreshMainTable();
}

void MainTableController::rebuildColumns()
{
    m_grid->model()->setColumns(GridColumns::visible(db()));
    m_grid->applyColumns();
    // The old number could point to a different column in the new set. Rows are not read here, so
    // refresh() has to follow.
    state().sortColumn = 0;
}

void MainTableController::refresh()
{
    if (m_grid->model()->columns().isEmpty()) // after the connection was reopened
        rebuildColumns();
    // A list of tens of thousands of orders takes a moment to read.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack up, so each needs its own restore; the guard gives it even when
    // reading the list throws.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The current and the topmost order are remembered by id before the model changes, because row
    // numbers may mean other orders afterwards.
    const qint64 keep = m_grid->currentOrder();
    const qint64 top = m_grid->topOrder();
    const RowColors colors{ColorFromWindows(settings().get(keys::Attention1Color)),
                           ColorFromWindows(settings().get(keys::Attention2Color)),
                           ColorFromWindows(settings().get(keys::Attention3Color)),
                           ColorFromWindows(settings().get(keys::Attention4Color))};
    m_grid->model()->refresh(db(), state(), colors, QDate::currentDate());
    m_grid->afterRefresh(state().sortColumn, state().sortDirection, keep, top);
    // Comes last because it depends on the new row count: an empty list switches off other
    // commands than a filled one.
    enableCommands(m_grid->model()->rowCount() == 0);
}

void MainTableController::release()
{
    m_grid->model()->setColumns({});
}

void MainTableController::enableCommands(bool empty)
{
    const QSet<QString> off = CommandAvailability::disabled(state().selectionMode, empty);
    QToolBar* bar = m_window->commandBar();
    auto apply = [&](QAction* a) {
        // Toolbar buttons follow their commands on their own.
        if (a->isSeparator() || a->objectName().isEmpty() || a->parent() == bar)
            return;
        a->setEnabled(!off.contains(commandName(a->objectName())));
    };
    for (QAction* a : m_window->findChildren<QAction*>())
        apply(a);
    // Submenus are reached through their menu actions, named after the menus.
    for (QMenu* m : m_window->findChildren<QMenu*>())
        if (!m->objectName().isEmpty())
            m->menuAction()->setEnabled(!off.contains(commandName(m->objectName())));
}

QSqlRecord MainTableController::currentOrder() const
{
    const qint64 id = m_grid->currentOrder();
    // 0 means that no row is current. Otherwise the record comes fresh from the database, and it
    // is empty as well when the order no longer exists.
    if (id == 0)
        return {};
    QSqlQuery q = db().query(MainTableQuery::forOrder(id));
    return q.next() ? q.record() : QSqlRecord();
}

void MainTableController::selectOrder(qint64 id)
{
    MainTableModel* model = m_grid->model();
    if (const int row = model->loadedRowOfOrder(id); row >= 0)
        m_grid->setCurrentRow(row);
    else if (model->isFetching() && model->listsOrder(db(), id))
        m_grid->selectWhenArrives(id);
}

void MainTableController::findReceipt(const QString& typed)
{
    const ReceiptLookup found = ReceiptLookup::find(db(), typed);
    QLineEdit* edit = m_window->receiptEdit();
    if (found.outcome == ReceiptLookup::Outcome::Empty)
        return;
    if (found.outcome != ReceiptLookup::Outcome::Found) {
        ShowInfo(found.message, u"Поиск по квитанции"_s, true);
        // The next scan replaces the number rather than adding to it.
        edit->setFocus();
        edit->selectAll();
        return;
    }
    if (!m_grid->model()->listsOrder(db(), found.id)) {
        m_window->showPeriod(found.month, found.year);
        m_window->setSelectionMode(found.mode); // re-reads the list even in the same mode
    }
    if (!m_grid->model()->listsOrder(db(), found.id) && !state().filterClause.isEmpty()) {
        // Only the filter panel's marks hide it now: the order wins over them.
        state().filterClause.clear();
        m_filter->reset(db());
        refresh();
    }
    selectOrder(found.id);
    edit->clear();
    m_grid->view()->setFocus();
}

bool MainTableController::eventFilter(QObject* watched, QEvent* event)
{
    // A scanner types into whatever has the focus: digits typed on the grid start a receipt number.
    if (watched == m_gridView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isDigit() &&
            (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier) {
            QLineEdit* edit = m_window->receiptEdit();
            edit->setFocus(Qt::OtherFocusReason);
            edit->setText(text);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainTableController::chooseMonth(QAction* item)
{
    const int month = item->data().toInt();
    state().monthFilter = month;
    m_window->statusPanel()->monthLabel()->setText(PeriodMenus::monthLabel(month, item->text()));
    refresh();
}

void MainTableController::chooseYear(QAction* item)
{
    state().yearFilter = item->data().toInt();
    m_window->statusPanel()->yearLabel()->setText(item->text());
    refresh();
}

void MainTableController::sortBy(int column)
{
    state().sortDirection =
        SideScroll::nextAscending(state().sortColumn, state().sortDirection == 1, column) ? 1 : 2;
    state().sortColumn = column;
    refresh();
}

void MainTableController::openColumnChooser()
{
    VisibleColumnsDialog dialog(db(), settings(), m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Puts the new set of columns into the model and drops the sorting before the rows are read
    // for them.
    rebuildColumns();
    refresh();
}

void MainTableController::openToolBarEditor()
{
    ToolBarConfigDialog dialog(db(), settings(), &ImageList::icon, m_window);
    if (dialog.exec() == QDialog::Accepted)
        m_window->buildToolBar();
}

void MainTableController::refillFilterTree()
{
    m_filter->fill(db());
}

} // namespace korvel
