#include "app/MainWindow.h"

#include "access/Login.h"

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/Commands.h"
#include "app/DatabaseLocation.h"
#include "app/ImageList.h"
#include "app/InstanceGuard.h"
#include "app/MainTableController.h"
#include "app/Maintenance.h"
#include "app/Splash.h"
#include "app/StatusPanel.h"
#include "app/TrayIcon.h"
#include "data/Addition.h"
#include "data/ChangeWatch.h"
#include "data/ConnectionKeeper.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Interaction.h"
#include "data/LiveRefresh.h"
#include "data/Schema.h"
#include "data/WindowRoutines.h"
#include "register/gui/FilterPanel.h"
#include "reports/PrinterSetup.h"
#include "settings/Settings.h"
#include "settings/editors/ToolBarLayout.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSqlDatabase>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// One row of CommandTable, turned into one QAction by buildCommands. An empty shortcut sets none,
// and an empty hint makes the tooltip fall back to the caption.
struct CommandDef
{
    // Becomes the object name of the action, which is the key that action() and the toolbar rows
    // look up, so it has to be unique within the table.
    const char16_t* name;
    const char16_t* caption;
    const char16_t* shortcut;
    const char16_t* hint;
    // Stored as the action's data unless it is 0; a row with 0 leaves the data empty, which
    // toInt() also reads as 0. The number means something only together with its command:
    // actionDialWork and actionWhiteList both carry 2.
    int tag;
};

// Every command of the main menu. The object names are referred to by the database's
// toolbar rows, so they must not change.
const CommandDef CommandTable[] = {
    {u"actionStaff", u"Работники организации...", u"", u"Работа с данными о мастерах организации", 0},
    {u"actionAccounts", u"Учетные записи пользователей...", u"", u"", 0},
    {u"actionFirms", u"Категории фирм-производителей...", u"",
     u"Категории и входящие в них фирмы-производители", 0},
    {u"actionTypes", u"Типы устройств...", u"", u"Тип ремонтируемых устройств", 0},
    {u"actionClients", u"Справочник клиентов...", u"", u"Список клиентов", 0},
    {u"actionLock", u"Заблокировать систему...", u"Ctrl+Alt+B", u"", 0},
    {u"actionRefresh", u"Обновить главную таблицу...", u"Ctrl+Alt+R", u"", 0},
    {u"actionSettings", u"Настройки...", u"Ctrl+Alt+C", u"Тонкая настройка программы", 0},
    {u"actionPrinterSetup", u"Настройки принтера...", u"", u"Настройки принтера", 0},
    {u"actionExit", u"Выход из программы", u"Ctrl+Alt+X", u"Выход из программы", 0},
    {u"actionAddDevice", u"Добавление аппарата...", u"Ctrl+Alt+A", u"Добавление устройства в ремонт", 0},
    {u"actionProperties", u"Свойства аппарата...", u"Ctrl+Alt+P",
     u"Свойства и параметры ремонтируемого объекта", 0},
    {u"actionDetails", u"Детали на ремонт аппарата...", u"Ctrl+Alt+D",
     u"Детали, использованные в ремонте устройства", 0},
    {u"actionDelete", u"Удаление аппарата", u"Ctrl+Alt+E", u"Удаление объекта из базы данных", 0},
    {u"actionRestore", u"Восстановить аппарат из корзины", u"Ctrl+Alt+U",
     u"Восстановление удаленного ранее устройства", 0},
    {u"actionMarkRepaired", u"Пометить аппарат как отремонтированный...", u"",
     u"Пометка устройства как отремонтированного", 0},
    {u"actionIssue", u"Выдать аппарат клиенту...", u"", u"Выдача устройства клиенту после ремонта", 0},
    {u"actionReturnToRework", u"Возврат аппарата в доработку", u"", u"Возвращение аппарата в доработку", 0},
    {u"actionWarrantyReturn", u"Возврат аппарата по гарантии", u"",
     u"Возвращение устройства в ремонт по гарантии", 0},
    {u"actionClientProperties", u"Свойства клиента...", u"", u"Свойства клиента", 0},
    {u"actionDialHome", u"Позвонить на домашний телефон...", u"",
     u"Автоматический дозвон на домашний телефон", 1},
    {u"actionDialWork", u"Позвонить на рабочий телефон...", u"", u"Автоматический дозвон на рабочий телефон",
     2},
    {u"actionWhiteList", u"Добавить клиента в \"белый список\"", u"", u"Пометка клиента как \"хорошего\"", 2},
    {u"actionBlackList", u"Добавить клиента в \"черный список\"", u"", u"Пометка клиента как \"плохого\"", 1},
    {u"actionClearMarks", u"Снять все метки с клиента", u"", u"Отменить приоритетность клиента", 0},
    {u"actionFind", u"Поиск аппарата...", u"Ctrl+Alt+F", u"Поиск нужного устройства в базе по параметрам", 0},
    {u"actionDocGetting", u"Квитанция о получении в ремонт", u"",
     u"Квитанция о получении в ремонт нового устройства", 1},
    {u"actionDocSending", u"Квитанция о выдаче аппарата", u"", u"Квитанция о выдаче устройства клиенту", 2},
    {u"actionDocSuccess", u"Уведомление о выполнении заказа", u"", u"Уведомление о выполнении заказа", 4},
    {u"actionDocAttention", u"Предупреждение клиенту о задержке", u"",
     u"Предупреждение незадачливому клиенту", 3},
    {u"actionRollGetting", u"Квитанция о получении на ленту", u"",
     u"Квитанция о получении в ремонт на принтере чеков", 1},
    {u"actionRollSending", u"Квитанция о выдаче на ленту", u"", u"Квитанция о выдаче на принтере чеков", 2},
    {u"actionLabel", u"Этикетка на аппарат...", u"", u"Этикетки с номером квитанции на принтере этикеток", 0},
    {u"actionExport", u"Экспорт списка устройств главной таблицы", u"", u"", 0},
    {u"actionOutputAutomatic", u"Просматривать, если нет табличной программы", u"",
     u"Документ показывается для печати, если нет программы для файлов .xlsx", 0},
    {u"actionOutputSpreadsheet", u"Открывать в табличной программе", u"",
     u"Документ открывается в табличной программе", 1},
    {u"actionOutputPreview", u"Просматривать перед печатью", u"",
     u"Документ показывается для просмотра и печати", 2},
    {u"actionOutputPrint", u"Сразу печатать", u"", u"Документ печатается на принтере из настроек принтера",
     3},
    {u"actionOutputPdf", u"Сохранять в PDF", u"", u"Документ сохраняется в PDF и открывается", 4},
    {u"actionYearReport", u"Отчет работы организации за год...", u"", u"График работы организации за год", 0},
    {u"actionSalary", u"Расчет зарплаты...", u"", u"Расчет зарплаты мастеров организации", 0},
    {u"actionModeInRepair", u"в ремонте", u"", u"Только аппарат, находящийся в ремонте", 1},
    {u"actionModeRepaired", u"отремонтированные", u"", u"Только отремонтированный аппарат", 2},
    {u"actionModeWarranty", u"находящиеся на гарантии", u"", u"Аппарат с гарантией", 3},
    {u"actionModeArchive", u"архив", u"", u"Архивный раздел базы", 4},
    {u"actionModeBin", u"корзина", u"", u"Удаленные ранее устройства", 5},
    {u"actionToggleFilterPanel", u"Показать/скрыть панель фильтрации", u"",
     u"Показать или скрыть панель фильтрации", 0},
    {u"actionVisibleColumns", u"Видимые колонки таблицы...", u"", u"Колонки, видимые в главной таблице", 0},
    {u"actionToolBarConfig", u"Кнопки панели быстрого запуска...", u"", u"Кнопки панели быстрого запуска", 0},
    {u"actionPhoneBook", u"Записная телефонная книжка...", u"", u"Записная телефонная книжка", 0},
    {u"actionDialer", u"Дозвон до абонента...", u"", u"Дозвон до любого абонента", 0},
    {u"actionCalculator", u"Калькулятор...", u"", u"Маленький калькулятор", 0},
    {u"actionOutbox", u"Исходящие сообщения...", u"",
     u"СМС и письма клиентам: что ушло, что ждёт, что не отправлено", 0},
    {u"actionMessageTemplates", u"Тексты сообщений...", u"", u"Тексты СМС и писем клиентам", 0},
    {u"actionWriteToClient", u"Написать клиенту...", u"", u"СМС или письмо клиенту по этому заказу", 0},
    {u"actionStatistics", u"Статистика работы с базой данных...", u"",
     u"Статистические данные по работе с программой", 0},
    {u"actionBackup", u"Создать копию...", u"", u"Создать резервную копию базы", 0},
    {u"actionRestoreBackup", u"Восстановить из копии...", u"", u"Восстановить базу из резервной копии", 0},
    {u"actionCompact", u"Сжать/восстановить базу данных", u"", u"Сжатие и восстановление индексов базы", 0},
    {u"actionHelp", u"Справка...", u"F1", u"Справка по работе с программой", 0},
    {u"actionFeedback", u"Высказаться о программе...", u"", u"", 0},
    {u"actionAbout", u"О программе...", u"", u"Все о программе и ее создателях", 0},
};

struct ModeDef
{
    const char16_t* caption;
    const char16_t* hint;
};

// Indexed by mode number less one, so the order of the rows matters: mode 4 takes Modes[3], the
// archive. buildCentre loops from 1 to 5 and relies on there being five rows, and the modes array
// in connectCommands has to keep the same order.
const ModeDef Modes[] = {
    {u"в ремонте", u"Устройства, находящиеся в ремонте"},
    {u"сделанные", u"Отремонтированные, но еще не выданные устройства"},
    {u"по гарантии", u"Устройства, находящиеся на гарантии"},
    {u"архив", u"Устройства, находящиеся в архиве"},
    {u"корзина", u"Удаленный аппарат"},
};

// Reads up to the terminating zero and returns a QString with its own copy of the text.
QString str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Adds a named menu below parent. The entry that opens it is a QAction as well and gets a name and
// a hint of its own, for instance menuBackup and menuBackupAction, so hovering over the entry also
// sends a status tip.
QMenu* submenu(QMenu* parent, const QString& name, const QString& title, const QString& hint)
{
    QMenu* m = parent->addMenu(title);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name + u"Action"_s);
    m->menuAction()->setStatusTip(hint);
    m->setToolTipsVisible(false);
    return m;
}

} // namespace

// The order of the build steps matters: menus and popup look up the actions made by buildCommands,
// and the opening size is measured on the filled menu bar. Settings and database stay null until
// start(), so handlers that can run earlier have to test for them.
MainWindow::MainWindow(ProgramFolder folder, Splash* splash, QWidget* parent)
    : QMainWindow(parent), m_folder(std::move(folder)), m_splash(splash)
{
    setObjectName(u"mainWindow"_s);
    setWindowTitle(str(Caption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(TrayIcon::picture()));

    // Created here but not acquired; start() does that and refuses to go on when it fails. A raise
    // request brings this window forward just as a click on the tray icon does.
    m_guard = std::make_unique<InstanceGuard>(m_folder.lockFilePath());
    connect(m_guard.get(), &InstanceGuard::raiseRequested, this, &MainWindow::restoreFromTray);

    buildCommands();
    buildMenus();
    buildGridPopup();
    // Runs after both menu builders because findChildren sees only menus that exist by now, nested
    // ones included. A menu created later needs the filter installed separately, or its hints will
    // not reach the status panel.
    for (QMenu* m : findChildren<QMenu*>())
        m->installEventFilter(this);
    buildCentre();
    connectCommands();

    m_tray = new TrayIcon(this);
    // Other activation reasons, such as the context click, are left alone so that they do not
    // bring the window back.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            restoreFromTray();
    });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &MainWindow::restoreFromTray);

    // The window opens with a client area of 756 x 461 below the menu bar and may only grow.
    setMinimumSize(openingSize());
    // This size and the centred place below are what remains when restorePlacement finds no usable
    // saved rectangle.
    resize(openingSize());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// With a menu bar 22 pixels high this gives 756 x 483. The constructor uses the result both as the
// minimum and as the first size.
QSize MainWindow::openingSize() const
{
    return {756, 461 + menuBar()->sizeHint().height()};
}

// Passes the whole height gained over the minimum, not the change since the last event: a window
// 100 pixels taller than its minimum passes 100 however it got there. m_table is tested because a
// resize can arrive before the table exists.
void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_table)
        m_table->filterPanel()->grow(height() - minimumHeight());
}

// Puts the window back where rememberPlacement left it. Needs m_settings, so start() calls it
// right after loading them.
void MainWindow::restorePlacement()
{
    const QRect kept(m_settings->get(keys::WindowLeft), m_settings->get(keys::WindowTop),
                     m_settings->get(keys::WindowWidth), m_settings->get(keys::WindowHeight));
    // A place on a screen that is no longer there would put the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(kept.center());
    // Width and height must be positive and the centre of the saved rectangle must lie on a
    // present screen; otherwise the place chosen by the constructor stays.
    if (kept.width() > 0 && kept.height() > 0 && screen) {
        const QRect room = screen->availableGeometry();
        // Grown to the minimum first and cut to the screen last, so on a screen smaller than the
        // minimum the screen wins. That also keeps the upper limits in the two qBound calls below
        // from falling under the lower ones.
        QRect placed(kept.topLeft(), kept.size().expandedTo(minimumSize()).boundedTo(room.size()));
        // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window
        // 900 wide saved at left 1300 has its centre on the screen but sticks out; the limit is
        // 1919 - 900 + 1 = 1020, so it moves to 1020.
        placed.moveLeft(qBound(room.left(), placed.left(), room.right() - placed.width() + 1));
        placed.moveTop(qBound(room.top(), placed.top(), room.bottom() - placed.height() + 1));
        setGeometry(placed);
    }
    // Set after the geometry, so that leaving the maximized state returns to the rectangle placed
    // above.
    if (m_settings->get(keys::WindowMaximized))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::rememberPlacement()
{
    // While maximized or minimized, geometry() does not describe the size the user chose;
    // normalGeometry() holds the rectangle the window would return to.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // An invalid rectangle leaves the earlier saved values in place, while the maximized flag is
    // still written.
    if (normal.isValid()) {
        m_settings->set(keys::WindowLeft, normal.left());
        m_settings->set(keys::WindowTop, normal.top());
        m_settings->set(keys::WindowWidth, normal.width());
        m_settings->set(keys::WindowHeight, normal.height());
    }
    m_settings->set(keys::WindowMaximized, isMaximized());
}

MainWindow::~MainWindow()
{
    // These three were built on a reference to *m_db and so go before it. The keeper goes first
    // because its signals end in connectionLost and connectionRestored, which use m_watch. After a
    // launch that stopped early the pointers are null and reset() does nothing.
    m_keeper.reset();
    m_watch.reset();
    m_maintenance.reset();
    m_db.reset();
}

// Turns CommandTable into actions that are direct children of the window, which is where action()
// looks. Menus, popup and toolbar refer to these actions, so this runs before any of them is
// built.
void MainWindow::buildCommands()
{
    // Icons come from the schema's toolbar button definitions, matched by command name; if a name
    // occurs twice, the later image replaces the earlier one. Commands without an entry get no
    // icon, and matchToolBarToMenus passes over items that have none.
    QHash<QString, int> images;
    for (const ToolButtonDef& b : Schema::toolButtons())
        images.insert(b.buttonName, b.image);
    for (const CommandDef& c : CommandTable) {
        auto* a = new QAction(str(c.caption), this);
        a->setObjectName(str(c.name));
        if (c.shortcut[0] != 0)
            a->setShortcut(QKeySequence(str(c.shortcut)));
        a->setStatusTip(str(c.hint));
        // Without a hint the caption serves as the tooltip, while the status tip stays empty.
        a->setToolTip(c.hint[0] != 0 ? str(c.hint) : str(c.caption));
        if (c.tag != 0)
            a->setData(c.tag);
        if (images.contains(a->objectName()))
            a->setIcon(ImageList::icon(images.value(a->objectName())));
    }
}

// Searches direct children only, so popup items and toolbar buttons, which belong to other
// parents, are not found. A name absent from CommandTable gives null, and the builders use the
// result untested, so their names must match the table exactly.
QAction* MainWindow::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void MainWindow::buildMenus()
{
    auto add = [this](QMenu* m, const char16_t* name) { m->addAction(action(str(name))); };
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"mainMenu"_s);

    QMenu* database = bar->addMenu(u"База данных"_s);
    database->setObjectName(u"menuDatabase"_s);
    add(database, u"actionStaff");
    QMenu* books = submenu(database, u"menuReferenceBooks"_s, u"Дополнительные справочники"_s,
                           u"Работа с дополнительными справочниками программы"_s);
    add(books, u"actionAccounts");
    add(books, u"actionFirms");
    add(books, u"actionTypes");
    add(books, u"actionClients");
    database->addSeparator();
    add(database, u"actionLock");
    add(database, u"actionRefresh");
    database->addSeparator();
    add(database, u"actionSettings");
    add(database, u"actionPrinterSetup");
    database->addSeparator();
    add(database, u"actionExit");

    QMenu* work = bar->addMenu(u"Работа с данными"_s);
    work->setObjectName(u"menuData"_s);
    add(work, u"actionAddDevice");
    add(work, u"actionProperties");
    add(work, u"actionDetails");
    add(work, u"actionDelete");
    add(work, u"actionRestore");
    work->addSeparator();
    QMenu* order = submenu(work, u"menuOrderOperations"_s, u"Операции над аппаратом"_s,
                           u"Позволенные операции над устройством"_s);
    add(order, u"actionMarkRepaired");
    add(order, u"actionIssue");
    add(order, u"actionReturnToRework");
    add(order, u"actionWarrantyReturn");
    QMenu* client = submenu(work, u"menuClientOperations"_s, u"Операции над клиентом"_s,
                            u"Позволенные операции над клиентами"_s);
    add(client, u"actionClientProperties");
    QMenu* dial = submenu(client, u"menuDialClient"_s, u"Дозвон до клиента"_s,
                          u"Дозвон до абонента с помощью модема"_s);
    add(dial, u"actionDialHome");
    add(dial, u"actionDialWork");
    QMenu* priority = submenu(client, u"menuClientPriority"_s, u"Приоритетность клиента"_s,
                              u"Принадлежность клиента к спискам приоритетности"_s);
    add(priority, u"actionWhiteList");
    add(priority, u"actionBlackList");
    add(priority, u"actionClearMarks");
    work->addSeparator();
    add(work, u"actionFind");

    QMenu* documents = bar->addMenu(u"Документы"_s);
    documents->setObjectName(u"menuDocuments"_s);
    add(documents, u"actionDocGetting");
    add(documents, u"actionDocSending");
    add(documents, u"actionDocSuccess");
    add(documents, u"actionDocAttention");
    documents->addSeparator();
    add(documents, u"actionRollGetting");
    add(documents, u"actionRollSending");
    add(documents, u"actionLabel");
    documents->addSeparator();
    add(documents, u"actionExport");
    documents->addSeparator();
    QMenu* output = submenu(documents, u"menuDocumentOutput"_s, u"Вывод документов"_s,
                            u"Что делать с готовым документом"_s);
    for (const char16_t* name : {u"actionOutputAutomatic", u"actionOutputSpreadsheet", u"actionOutputPreview",
                                 u"actionOutputPrint", u"actionOutputPdf"})
        add(output, name);

    QMenu* reports = bar->addMenu(u"Отчеты"_s);
    reports->setObjectName(u"menuReports"_s);
    add(reports, u"actionYearReport");
    add(reports, u"actionSalary");

    QMenu* view = bar->addMenu(u"Вид"_s);
    view->setObjectName(u"menuView"_s);
    QMenu* modes =
        submenu(view, u"menuSelectionMode"_s, u"Режим отбора аппарата"_s, u"Режим отбора аппарата"_s);
    add(modes, u"actionModeInRepair");
    add(modes, u"actionModeRepaired");
    add(modes, u"actionModeWarranty");
    add(modes, u"actionModeArchive");
    add(modes, u"actionModeBin");
    add(view, u"actionToggleFilterPanel");
    view->addSeparator();
    add(view, u"actionVisibleColumns");
    add(view, u"actionToolBarConfig");

    QMenu* service = bar->addMenu(u"Сервис"_s);
    service->setObjectName(u"menuService"_s);
    add(service, u"actionPhoneBook");
    add(service, u"actionDialer");
    add(service, u"actionCalculator");
    add(service, u"actionStatistics");
    QMenu* notify =
        submenu(service, u"menuNotify"_s, u"Оповещения клиентов"_s, u"СМС и письма клиентам о заказах"_s);
    add(notify, u"actionOutbox");
    add(notify, u"actionMessageTemplates");
    service->addSeparator();
    QMenu* backup =
        submenu(service, u"menuBackup"_s, u"Резервирование базы данных"_s, u"Создание резервных копий"_s);
    add(backup, u"actionBackup");
    add(backup, u"actionRestoreBackup");
    add(service, u"actionCompact");

    // "Помощь" sits at the right edge of the menu bar: a bar of its own in the corner.
    auto* helpBar = new QMenuBar(bar);
    helpBar->setObjectName(u"helpMenuBar"_s);
    QMenu* help = helpBar->addMenu(u"Помощь"_s);
    help->setObjectName(u"menuHelp"_s);
    add(help, u"actionHelp");
    add(help, u"actionFeedback");
    help->addSeparator();
    add(help, u"actionAbout");
    bar->setCornerWidget(helpBar, Qt::TopRightCorner);
}

void MainWindow::buildGridPopup()
{
    m_gridPopup = new QMenu(this);
    m_gridPopup->setObjectName(u"gridPopup"_s);
    // Each popup item runs the main menu's command of the same meaning.
    auto add = [this](QMenu* m, const QString& name, const char16_t* command, const QString& caption = {}) {
        QAction* main = action(str(command));
        auto* a = new QAction(caption.isEmpty() ? main->text() : caption, m);
        a->setObjectName(name);
        a->setStatusTip(main->statusTip());
        a->setToolTip(main->toolTip());
        a->setIcon(main->icon());
        a->setData(main->data());
        connect(a, &QAction::triggered, main, &QAction::trigger);
        m->addAction(a);
    };
    add(m_gridPopup, u"popupProperties"_s, u"actionProperties");
    add(m_gridPopup, u"popupDetails"_s, u"actionDetails");
    add(m_gridPopup, u"popupDelete"_s, u"actionDelete");
    add(m_gridPopup, u"popupRestore"_s, u"actionRestore", u"Восстановление аппарата из корзины"_s);
    add(m_gridPopup, u"popupLabel"_s, u"actionLabel");
    m_gridPopup->addSeparator();
    QMenu* order = submenu(m_gridPopup, u"popupMenuOrderOperations"_s, u"Операции над аппаратом"_s,
                           u"Позволенные операции над устройством"_s);
    add(order, u"popupMarkRepaired"_s, u"actionMarkRepaired");
    add(order, u"popupIssue"_s, u"actionIssue");
    add(order, u"popupReturnToRework"_s, u"actionReturnToRework");
    add(order, u"popupWarrantyReturn"_s, u"actionWarrantyReturn");
    QMenu* client = submenu(m_gridPopup, u"popupMenuClientOperations"_s, u"Операции над клиентом"_s,
                            u"Позволенные операции над клиентами"_s);
    add(client, u"popupClientProperties"_s, u"actionClientProperties");
    add(client, u"popupWriteToClient"_s, u"actionWriteToClient");
    QMenu* dial = submenu(client, u"popupMenuDialClient"_s, u"Дозвон до клиента"_s,
                          u"Дозвон до абонента с помощью модема"_s);
    add(dial, u"popupDialHome"_s, u"actionDialHome");
    add(dial, u"popupDialWork"_s, u"actionDialWork");
    QMenu* priority = submenu(client, u"popupMenuClientPriority"_s, u"Приоритетность клиента"_s,
                              u"Принадлежность клиента к спискам приоритетности"_s);
    add(priority, u"popupWhiteList"_s, u"actionWhiteList");
    add(priority, u"popupBlackList"_s, u"actionBlackList");
    add(priority, u"popupClearMarks"_s, u"actionClearMarks", u"Снять с клиента все пометки"_s);
}

// Lays out the window: two toolbars on top, the table area taking the spare width, the mode
// buttons at its right and the status panel across the bottom. The table area gets only an empty
// layout here.
void MainWindow::buildCentre()
{
    m_toolBar = new QToolBar(u"Панель быстрого запуска"_s, this);
    m_toolBar->setObjectName(u"toolBar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // A toolbar of its own, as the command bar is rebuilt from the database.
    auto* receiptBar = new QToolBar(u"Поиск по квитанции"_s, this);
    receiptBar->setObjectName(u"receiptBar"_s);
    receiptBar->setMovable(false);
    receiptBar->setFloatable(false);
    receiptBar->addWidget(new QLabel(u" Квитанция № "_s, receiptBar));
    m_receiptEdit = new QLineEdit(receiptBar);
    m_receiptEdit->setObjectName(u"receiptEdit"_s);
    m_receiptEdit->setMaxLength(20);
    m_receiptEdit->setFixedWidth(90);
    m_receiptEdit->setClearButtonEnabled(true);
    m_receiptEdit->setToolTip(u"Найти заказ по номеру квитанции (Ctrl+F): наберите номер или считайте "
                              u"штрихкод сканером и нажмите Enter"_s);
    m_receiptEdit->setStatusTip(u"Найти заказ по номеру квитанции"_s);
    receiptBar->addWidget(m_receiptEdit);
    addToolBar(Qt::TopToolBarArea, receiptBar);
    auto* findReceipt = new QShortcut(QKeySequence(u"Ctrl+F"_s), this);
    connect(findReceipt, &QShortcut::activated, this, [this] {
        // Selecting the old text lets the next typed or scanned number replace it instead of being
        // added to it.
        m_receiptEdit->setFocus(Qt::ShortcutFocusReason);
        m_receiptEdit->selectAll();
    });

    auto* centre = new QWidget(this);
    centre->setObjectName(u"centre"_s);
    m_tableArea = new QWidget(centre);
    m_tableArea->setObjectName(u"tableArea"_s);
    auto* tableLayout = new QVBoxLayout(m_tableArea);
    tableLayout->setContentsMargins(0, 0, 0, 0);

    auto* modePanel = new QWidget(centre);
    modePanel->setObjectName(u"modePanel"_s);
    auto* modeLayout = new QVBoxLayout(modePanel);
    modeLayout->setContentsMargins(2, 2, 2, 2);
    modeLayout->setSpacing(2);
    // The group keeps one mode button checked at a time, and its button ids are the mode numbers
    // themselves.
    m_modeButtons = new QButtonGroup(this);
    m_modeButtons->setExclusive(true);
    for (int mode = 1; mode <= 5; ++mode) {
        // Modes counts from 0 and modes from 1: button 1 gets Modes[0], button 5 gets Modes[4].
        const ModeDef& def = Modes[mode - 1];
        auto* b = new QToolButton(modePanel);
        b->setObjectName(u"modeButton%1"_s.arg(mode));
        b->setText(str(def.caption));
        b->setToolTip(str(def.hint));
        b->setStatusTip(str(def.hint));
        b->setToolTipDuration(15000);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFixedSize(86, 26);
        m_modeButtons->addButton(b, mode);
        modeLayout->addWidget(b);
    }
    modeLayout->addStretch(1);
    modeButton(ModeInRepair)->setChecked(true);
    // The id arrives as the mode argument without conversion. idClicked follows a click, including
    // one made by click(), but not setChecked(), so setSelectionMode can check a button without
    // being called again.
    connect(m_modeButtons, &QButtonGroup::idClicked, this, &MainWindow::setSelectionMode);

    m_status = new StatusPanel(centre);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_tableArea, 1);
    row->addWidget(modePanel);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(m_status);
    setCentralWidget(centre);
}

// Gives null for a number without a button. Callers use the result untested and so must pass 1 to
// 5; setSelectionMode checks its range first.
QToolButton* MainWindow::modeButton(int mode) const
{
    return qobject_cast<QToolButton*>(m_modeButtons->button(mode));
}

// Connects the commands that the window carries out by itself. Exit goes through close(), so it
// meets the same question and upkeep in closeEvent as the window's close button.
void MainWindow::connectCommands()
{
    auto on = [this](const char16_t* name, auto slot) {
        connect(action(str(name)), &QAction::triggered, this, slot);
    };
    on(u"actionRefresh", &MainWindow::refreshMainTable);
    on(u"actionPrinterSetup", &MainWindow::printerSetup);
    on(u"actionExit", &MainWindow::close);
    on(u"actionBackup", &MainWindow::backupNow);
    on(u"actionRestoreBackup", &MainWindow::restoreBackup);
    on(u"actionCompact", &MainWindow::compactDatabase);
    on(u"actionHelp", &MainWindow::showHelp);
    on(u"actionAbout", &MainWindow::showAbout);
    const char16_t* modes[] = {u"actionModeInRepair", u"actionModeRepaired", u"actionModeWarranty",
                               u"actionModeArchive", u"actionModeBin"};
    // The menu items click the mode buttons rather than call setSelectionMode, so both ways share
    // one path: button checked, idClicked, mode stored, table refreshed. The mode is captured by
    // value because the loop variable is gone when the command runs.
    for (int mode = 1; mode <= 5; ++mode)
        connect(action(str(modes[mode - 1])), &QAction::triggered, this,
                [this, mode] { modeButton(mode)->click(); });
}

// start() works without returning to the event loop, so pending events are handled here to get the
// new text painted. Without a splash the events are still handled, which means that handlers of
// this window can run in the middle of the launch.
void MainWindow::splashStatus(const QString& text)
{
    if (m_splash)
        m_splash->setStatus(text);
    QCoreApplication::processEvents();
}

bool MainWindow::start()
{
    if (!m_guard->acquire()) {
        ShowInfo(u"Извините, но второй раз программу запускать совсем незачем!\n"
                 u"Возможно, Вы свернули программу в system tray?"_s,
                 u"Второй запуск программы"_s, false);
        return false;
    }
    splashStatus(u"..::  инициализация глобальных переменных  ::.."_s);
    m_settings = std::make_unique<Settings>(m_folder.settingsPath());
    m_state = MainState{};
    m_state.longWaitHighlight = m_settings->get(keys::LongColor);
    ApplyColors(this, *m_settings);
    restorePlacement();
    QCoreApplication::processEvents();

    if (!openDatabase())
        return false;

    splashStatus(u"..::  заполнение данных для фильтрации и сортировка  ::.."_s);
    prepareMainTable();
    applyAutoFilter();
    m_maintenance->scheduledBackupAtStart();
    m_commands->removeOldDocuments();
    buildToolBar();
    refreshMainTable();
    if (!m_live)
        m_live = new LiveRefresh(
            this, [this] { refreshMainTable(); }, this);
    m_watch = std::make_unique<ChangeWatch>(*m_db);
    connect(m_watch.get(), &ChangeWatch::changed, m_live, &LiveRefresh::noticed);
    connect(m_watch.get(), &ChangeWatch::replaced, this, &MainWindow::registerReplaced);
    m_watch->start();
    m_keeper = std::make_unique<ConnectionKeeper>(*m_db);
    connect(m_keeper.get(), &ConnectionKeeper::lost, this, &MainWindow::connectionLost);
    connect(m_keeper.get(), &ConnectionKeeper::restored, this, &MainWindow::connectionRestored);
    m_keeper->start();
    if (!logIn())
        return false;
    m_commands->startNotifications();
    m_started = true;
    // The list shown at start holds no issued or archived order, so the pass that moves
    // them waits until the window is on the screen.
    m_warrantyPassDue = true;
    return true;
}

bool MainWindow::openDatabase()
{
    ConnectionParams params;
    if (DatabaseLocation::usesServer(*m_settings)) {
        params = DatabaseLocation::connectionParams(*m_settings, QString());
        // Qt's driver for the server comes in a package of its own; without it every attempt
        // fails the same way, so the desk is told what to install instead of asked to retry.
        if (!QSqlDatabase::isDriverAvailable(Dialect::forEngine(params.engine)->driver())) {
            ShowInfo(
                u"Для работы с базой данных на сервере PostgreSQL на этом компьютере нужен драйвер Qt для "
                u"PostgreSQL, а он не установлен.\nУстановите пакет libqt6sql6-psql (sudo apt-get install "
                u"libqt6sql6-psql) и запустите программу снова."_s,
                u"Нет драйвера базы данных"_s, true);
            return false;
        }
        if (Application* app = Application::instance())
            app->errorLog().addSecret(params.password);
    } else {
        const QString path = DatabaseLocation::locate(*m_settings, m_folder.defaultDatabasePath());
        if (path.isEmpty()) {
            ShowInfo(u"Файл базы данных не обнаружен. Проверьте наличие такового.\n"
                     u"При возникновении проблем обращайтесь к разработчику программы..."_s,
                     u"Внимание"_s, true);
            return false;
        }
        params = DatabaseLocation::connectionParams(*m_settings, path);
    }
    m_db = std::make_unique<Database>(params);
    while (!openRegister()) {
        if (!AskYesNo(serverUnreachable(params), u"Нет связи с сервером"_s))
            return false;
    }
    const int stored = Schema::storedVersion(*m_db);
    if (stored > 0 && stored < Schema::Version) {
        if (const QString owner = Schema::ownerIfNotUs(*m_db); !owner.isEmpty()) {
            ShowInfo(u"Реестр на сервере записан прежней версией программы и должен быть обновлен. "
                     u"Обновить его может только владелец его таблиц (роль %1): запустите программу "
                     u"один раз под этой ролью, затем работайте как обычно."_s.arg(owner),
                     u"Внимание"_s, true);
            return false;
        }
    }
    Schema::upgrade(*m_db);
    m_maintenance = std::make_unique<Maintenance>(*m_db, *m_settings);
    m_maintenance->setErrorLogPath(m_folder.errorLogPath());
    return true;
}

bool MainWindow::openRegister()
{
    try {
        m_db->open();
        return true;
    } catch (const DatabaseError& e) {
        if (!DatabaseLocation::usesServer(*m_settings))
            throw;
        // The server's own words (which may be English) are for the log; the desk is asked.
        if (Application* app = Application::instance())
            app->errorLog().append(e.classChain(), e.message());
        return false;
    }
}

QString MainWindow::serverUnreachable(const ConnectionParams& params)
{
    return u"Не удалось подключиться к серверу базы данных %1, порт %2 (база данных \"%3\", "
           u"пользователь \"%4\"): сервер недоступен или отказал в подключении. "
           u"Подробности записаны в файл errors.log.\n\nПовторить попытку подключения?"_s.arg(
               params.host.isEmpty() ? u"localhost"_s : params.host, QString::number(params.port),
               params.database, params.user);
}

// When the setting is on, the list starts with the current month: a launch in March passes month 3
// and the current year. Otherwise the period is left as it is.
void MainWindow::applyAutoFilter()
{
    if (!m_settings->get(keys::AutoFilterApply))
        return;
    const QDate today = QDate::currentDate();
    showPeriod(today.month(), today.year());
}

// Asks for the account at launch and turns the answer into the account type in m_state. EndProgram
// returns false before either the state or the title is changed.
bool MainWindow::logIn()
{
    const LoginResult r = Login::atStart(*m_db, *m_settings, this);
    if (r.outcome == LoginOutcome::EndProgram)
        return false;
    // Without accounts whoever starts the program has every right.
    m_state.accountType = r.outcome == LoginOutcome::LoggedIn ? r.accountType : 1;
    // Without accounts the window keeps the title given in the constructor.
    if (r.outcome == LoginOutcome::LoggedIn)
        setWindowTitle(r.title);
    return true;
}

// Takes over the result of a login while the program is running. Unlike logIn, it leaves the
// account type and title untouched when there are no accounts, so the rights in force stay.
void MainWindow::applyLogin(const LoginResult& result)
{
    switch (result.outcome) {
    case LoginOutcome::LoggedIn:
        m_state.accountType = result.accountType;
        setWindowTitle(result.title);
        break;
    case LoginOutcome::NoAccounts:
        break;
    case LoginOutcome::EndProgram:
        // Nobody at the desk may go on: end without the exit question.
        m_closed = true;
        m_tray->hide();
        m_guard->release();
        // closeEvent sees m_closed and accepts at once, so the emptying of the bin, the exit
        // backup and the saving of the placement do not run on this path. The flag must be set
        // before this call, and the tray icon and guard are dealt with above for the same reason.
        close();
        // Ends the event loop even if another window is still open.
        QCoreApplication::exit(0);
        break;
    }
}

void MainWindow::buildToolBar()
{
    const QList<QAction*> old = m_toolBar->actions();
    m_toolBar->clear();
    qDeleteAll(old); // buttons and separators belong to the toolbar
    const QList<QAction*> menuItems = findChildren<QAction*>();
    for (const ToolBarEntry& e : ToolBarLayout::toolbar(*m_db)) {
        if (e.separator) {
            m_toolBar->addSeparator();
            continue;
        }
        auto* button = new QAction(ImageList::icon(e.image), e.name, m_toolBar);
        button->setObjectName(u"toolButton"_s);
        // When several items carry the name, the last one wins.
        QAction* command = nullptr;
        for (QAction* a : menuItems)
            if (a->parent() != m_toolBar && a->objectName() == e.buttonName)
                command = a;
        if (command) {
            button->setToolTip(command->statusTip());
            button->setStatusTip(command->statusTip());
            button->setData(command->data());
            connect(button, &QAction::triggered, command, &QAction::trigger);
            // The button is as usable as its command, whatever changed the command.
            button->setEnabled(command->isEnabled());
            connect(command, &QAction::enabledChanged, button, &QAction::setEnabled);
        } else {
            // A row naming no command would be a button that does nothing when clicked.
            button->setEnabled(false);
        }
        button->setProperty("buttonName", e.buttonName);
        m_toolBar->addAction(button);
        if (QWidget* w = m_toolBar->widgetForAction(button)) {
            w->setFixedSize(27, 24);
            w->setToolTipDuration(15000);
        }
    }
}

// Stores the mode and reloads the table; a number outside the range is ignored and changes
// nothing. Choosing the current mode again still refreshes.
void MainWindow::setSelectionMode(int mode)
{
    if (mode < ModeInRepair || mode > ModeBin)
        return;
    m_state.selectionMode = mode;
    // Needed when the call did not come from a button click, so that the mode panel agrees with
    // m_state.
    if (!modeButton(mode)->isChecked())
        modeButton(mode)->setChecked(true);
    refreshMainTable();
}

void MainWindow::setProgress(int percent, const QString& caption)
{
    m_status->setProgress(percent, caption);
}

// Catches two events before QMainWindow does: the first paint after launch, which releases the
// guarantee pass, and status tips, which go to the status panel.
bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && m_warrantyPassDue) {
        // Cleared before the timer is set, so further paints do not queue a second pass.
        m_warrantyPassDue = false;
        // A zero timer runs the pass after this paint event has been dealt with, so the window is
        // drawn before the database work begins.
        QTimer::singleShot(0, this, [this] { m_table->runWarrantyPass(); });
    }
    if (event->type() == QEvent::StatusTip) {
        m_status->showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Watches the menus on which the constructor installed it and sends their hints to the same panel
// as event() does; other events go on as usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Popup menus are windows of their own; their hints would stop there.
    if (event->type() == QEvent::StatusTip && qobject_cast<QMenu*>(watched)) {
        m_status->showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Moves a minimised window to the tray if the setting asks for it. m_settings is tested because
// the state can change before start() has loaded the settings.
void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !m_settings)
        return;
    // Without a notification area (stock GNOME) a hidden window could never be brought back.
    if (!m_settings->get(keys::MinimizeToTray) || !m_trayAvailable())
        return;
    // Hiding while the window manager is still minimising confuses some of them.
    QTimer::singleShot(0, this, &QWidget::hide);
    // The hiding above is only queued, so the icon is already shown when the window disappears.
    // Clicking the balloon restores the window through messageClicked.
    m_tray->show();
    m_tray->showBalloon();
}

// Stops listening on the broken connection; connectionRestored starts it again.
void MainWindow::connectionLost()
{
    m_watch->stop();
    m_status->showConnection(u"Нет связи с сервером базы данных, повторное подключение…"_s, true);
}

void MainWindow::connectionRestored()
{
    // Listening resumes before the refresh is requested, so a change written in between is
    // announced instead of falling into a gap.
    m_watch->start();
    m_status->showConnection(u"Связь с сервером восстановлена"_s);
    // What the other desks wrote meanwhile was never announced here.
    m_live->noticed({});
}

void MainWindow::registerReplaced()
{
    if (m_reopening)
        return;
    const QString path = m_db->params().path;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        // Opening the name now would make an empty register there.
        if (!std::exchange(m_toldGone, true))
            ShowInfo(u"Файл базы данных %1 перемещён или удалён другой программой.\nПока он не вернётся на "
                     u"место, записать что-либо в базу данных не удастся."_s.arg(shown),
                     u"Внимание"_s, true);
        return;
    }
    if (!std::exchange(m_toldReplaced, true))
        ShowInfo(u"Файл базы данных %1 заменён другой программой (например, восстановлен из резервной копии "
                 u"на другом рабочем месте).\nВ прежний файл программа больше ничего не записывает и "
                 u"открывает новый; то, что не удалось сохранить после замены, повторите."_s.arg(shown),
                 u"Внимание"_s, true);
    // A dialog open now may hold rows of the old file; the next look after it closes reopens.
    if (QApplication::activeModalWidget())
        return;
    m_reopening = true;
    const auto done = qScopeGuard([this] { m_reopening = false; });
    withDatabaseClosed([] {});
    Schema::upgrade(*m_db);
    m_toldReplaced = false;
    m_toldGone = false;
    refreshMainTable();
}

// Reached by a click on the tray icon or its balloon and by a raise request from the instance
// guard, so it can also run while the window is visible.
void MainWindow::restoreFromTray()
{
    m_tray->hide();
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::showHelp()
{
    const QString help = m_folder.helpFile();
    if (!QFileInfo(help).isFile()) {
        ShowInfo(u"Файл справки к программе не найден!"_s, u"Справка"_s, true);
        return;
    }
    Interaction& desktop = interaction();
    if (desktop.hasApplicationFor(u"text/html"_s) && desktop.openUrl(QUrl::fromLocalFile(help)))
        return;
    ShowInfo(u"Открыть справку не удалось: на компьютере нет программы для просмотра веб-страниц "
             u"(браузера).\nСправка к программе находится в файле %1"_s.arg(QDir::toNativeSeparators(help)),
             u"Справка"_s, true);
}

// Stops with a message when the printer list is empty, so the dialog is built with at least one
// name.
void MainWindow::printerSetup()
{
    const QStringList printers = m_printerNames();
    if (printers.isEmpty()) {
        ShowInfo(u"У Вас нет ни одного принтера в системе!"_s, u"Настройки принтера"_s, true);
        return;
    }
    PrinterSetupDialog dialog(PrinterSetup::current(), printers, this);
    dialog.exec();
}

void MainWindow::showAbout()
{
    AboutDialog dialog(this);
    dialog.exec();
}

// Runs work while the database is closed and reconnects afterwards. The window is disabled first
// so that no command can reach the closed connection, and the table lets go of its rows before the
// connection closes. The table is not filled again here; compactDatabase refreshes it itself.
void MainWindow::withDatabaseClosed(const std::function<void()>& work)
{
    setEnabled(false);
    closeMainTable();
    m_db->close();
    try {
        work();
    } catch (...) {
        // The work's own error is the one to report; the window comes back connected if it can.
        try {
            // A second error from reopening is swallowed, so that the throw below still passes on
            // the error from work().
            m_db->open();
        } catch (...) {
        }
        setEnabled(true);
        throw;
    }
    // Comes before open(), so the window does not stay disabled if reconnecting throws.
    setEnabled(true);
    m_db->open();
    // A new connection listens to nothing yet.
    if (m_watch)
        m_watch->start();
}

void MainWindow::backupNow()
{
    m_maintenance->makeBackup(true);
}

// Maintenance decides when the table must be let go and calls back for it; if it returns without
// calling, the window and the list are left as they were.
void MainWindow::restoreBackup()
{
    // The destructor enables the window again on every way out, exceptions included. It does no
    // harm if the callback did not run.
    struct Enable
    {
        MainWindow* w;
        ~Enable() { w->setEnabled(true); }
    } enable{this};
    const auto result = m_maintenance->restoreBackup([this] {
        setEnabled(false);
        closeMainTable();
    });
    // A failed restore is refreshed as well, as the callback may have emptied the table by then.
    // Other results leave the list alone.
    if (result == Maintenance::RestoreResult::Restored || result == Maintenance::RestoreResult::Failed)
        refreshMainTable();
}

// The refresh fills the table again, since withDatabaseClosed released its rows.
void MainWindow::compactDatabase()
{
    withDatabaseClosed([this] { m_maintenance->compactDatabaseFile(true); });
    refreshMainTable();
}

// Asks once, then runs the exit steps in an order that matters: the bin is emptied while the
// database is open, and compaction and backup follow its closing. A window that was not fully
// started, or is already closed, goes without a question or upkeep.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_started || m_closed) {
        event->accept();
        return;
    }
    // Ignored until the end, so answering no simply leaves the window open.
    event->ignore();
    if (!AskYesNo(u"Вы действительно хотите выйти из программы?"_s, u"Выход из программы"_s))
        return;
    // Past the question the program ends whatever the upkeep steps do: a failed step is
    // logged, the first failure is told, and the remaining steps still run.
    ErrorLog fallbackLog(m_folder.errorLogPath());
    Application* app = Application::instance();
    // The application's log is used when there is an application object; the local one stands in
    // otherwise and has to outlive the steps below.
    const ErrorLog& log = app ? app->errorLog() : fallbackLog;
    bool told = false;
    // Runs one step and keeps its exception from reaching the following ones. If closing the
    // database and the backup both fail, the first error is reported and the second is only
    // appended to the log.
    const auto step = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            if (told) {
                QStringList chain;
                QString message;
                ErrorLog::describe(std::current_exception(), chain, message);
                log.append(chain, message);
            } else {
                // Set before reporting, so later failures take the quiet branch.
                told = true;
                log.report(std::current_exception());
            }
        }
    };
    // Needs the open connection, so it comes before the close. Running ahead of compaction also
    // means that the removed rows are gone when the file is compacted.
    if (m_settings->get(keys::TrashAutoEmpty))
        step([this] { m_maintenance->emptyBin(); });
    // The table forgets its rows while the connection they came from is still open.
    step([this] { closeMainTable(); });
    step([this] { m_db->close(); });
    if (m_settings->get(keys::CompressBaseAtExit))
        step([this] { m_maintenance->compactDatabaseFile(false); });
    // Placed after the optional compaction, so a copy made here reflects the emptied bin and the
    // compacted file.
    step([this] { m_maintenance->backupAtExit(); });
    // Runs before the event is accepted, while the window still has its geometry and state to
    // read.
    step([this] { rememberPlacement(); });
    // A further close event is now accepted at once, without asking or running the steps again.
    m_closed = true;
    m_tray->hide();
    // Lets a new launch acquire the guard; released after the upkeep so that another instance does
    // not start in the middle of it.
    m_guard->release();
    event->accept();
}

} // namespace korvel
