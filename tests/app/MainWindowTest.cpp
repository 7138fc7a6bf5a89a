/*
 * Drives the main window the way a user would, through menus, toolbar, mode buttons, keys and
 * closing, and checks what appears on screen, in the database and on disk. init() gives a test its
 * own temporary program folder; the test then writes the settings and files it needs, and
 * startWindow() opens a window on that folder. The shared scripted() object supplies queued
 * answers to questions and records the messages, questions and opened addresses, so it is emptied
 * before a test. Settings that matter at start must be written before startWindow(), and answers
 * must be queued before the command that asks. Two tables at the top hold the expected menus and
 * feed the data-driven tests.
 */
#include "app/MainWindow.h"
#include "app/ClockText.h"
#include "app/ErrorLog.h"
#include "app/ImageList.h"
#include "app/Maintenance.h"
#include "app/StatusPanel.h"
#include "app/TrayIcon.h"
#include "core/Exception.h"
#include "data/Database.h"
#include "data/OrderRow.h"
#include "data/Schema.h"
#include "reports/PrinterSetup.h"
#include "settings/Settings.h"
#include "settings/editors/ConfigDialog.h"
#include "tests/app/TempProgram.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::TempProgram;

namespace {

// One expected command of the main menu. The values are compared literally with the built QAction,
// so a change to a caption, hint or shortcut in the window needs the same change here.
struct CommandRow
{
    // Menu titles from the menu bar down, joined by slashes; menuAt() splits them again, so a
    // title cannot contain a slash itself.
    const char16_t* path;
    const char16_t* name;
    const char16_t* caption;
    // Compared with the text of QAction::shortcut(), so it has to be spelled as QKeySequence
    // prints it, for example "Ctrl+Alt+B". Empty means that the command has no shortcut.
    const char16_t* shortcut;
    const char16_t* hint;
    // Compared with the action's data() as an int. An action without data also converts to 0, so 0
    // covers both "no tag" and a tag of zero.
    int tag;
};

// The command table of the main menu, as the program's users know it.
const CommandRow MainMenuTable[] = {
    {u"База данных", u"actionStaff", u"Работники организации...", u"",
     u"Работа с данными о мастерах организации", 0},
    {u"База данных/Дополнительные справочники", u"actionAccounts", u"Учетные записи пользователей...", u"",
     u"", 0},
    {u"База данных/Дополнительные справочники", u"actionFirms", u"Категории фирм-производителей...", u"",
     u"Категории и входящие в них фирмы-производители", 0},
    {u"База данных/Дополнительные справочники", u"actionTypes", u"Типы устройств...", u"",
     u"Тип ремонтируемых устройств", 0},
    {u"База данных/Дополнительные справочники", u"actionClients", u"Справочник клиентов...", u"",
     u"Список клиентов", 0},
    {u"База данных", u"actionLock", u"Заблокировать систему...", u"Ctrl+Alt+B", u"", 0},
    {u"База данных", u"actionRefresh", u"Обновить главную таблицу...", u"Ctrl+Alt+R", u"", 0},
    {u"База данных", u"actionSettings", u"Настройки...", u"Ctrl+Alt+C", u"Тонкая настройка программы", 0},
    {u"База данных", u"actionPrinterSetup", u"Настройки принтера...", u"", u"Настройки принтера", 0},
    {u"База данных", u"actionExit", u"Выход из программы", u"Ctrl+Alt+X", u"Выход из программы", 0},
    {u"Работа с данными", u"actionAddDevice", u"Добавление аппарата...", u"Ctrl+Alt+A",
     u"Добавление устройства в ремонт", 0},
    {u"Работа с данными", u"actionProperties", u"Свойства аппарата...", u"Ctrl+Alt+P",
     u"Свойства и параметры ремонтируемого объекта", 0},
    {u"Работа с данными", u"actionDetails", u"Детали на ремонт аппарата...", u"Ctrl+Alt+D",
     u"Детали, использованные в ремонте устройства", 0},
    {u"Работа с данными", u"actionDelete", u"Удаление аппарата", u"Ctrl+Alt+E",
     u"Удаление объекта из базы данных", 0},
    {u"Работа с данными", u"actionRestore", u"Восстановить аппарат из корзины", u"Ctrl+Alt+U",
     u"Восстановление удаленного ранее устройства", 0},
    {u"Работа с данными/Операции над аппаратом", u"actionMarkRepaired",
     u"Пометить аппарат как отремонтированный...", u"", u"Пометка устройства как отремонтированного", 0},
    {u"Работа с данными/Операции над аппаратом", u"actionIssue", u"Выдать аппарат клиенту...", u"",
     u"Выдача устройства клиенту после ремонта", 0},
    {u"Работа с данными/Операции над аппаратом", u"actionReturnToRework", u"Возврат аппарата в доработку",
     u"", u"Возвращение аппарата в доработку", 0},
    {u"Работа с данными/Операции над аппаратом", u"actionWarrantyReturn", u"Возврат аппарата по гарантии",
     u"", u"Возвращение устройства в ремонт по гарантии", 0},
    {u"Работа с данными/Операции над клиентом", u"actionClientProperties", u"Свойства клиента...", u"",
     u"Свойства клиента", 0},
    {u"Работа с данными/Операции над клиентом/Дозвон до клиента", u"actionDialHome",
     u"Позвонить на домашний телефон...", u"", u"Автоматический дозвон на домашний телефон", 1},
    {u"Работа с данными/Операции над клиентом/Дозвон до клиента", u"actionDialWork",
     u"Позвонить на рабочий телефон...", u"", u"Автоматический дозвон на рабочий телефон", 2},
    {u"Работа с данными/Операции над клиентом/Приоритетность клиента", u"actionWhiteList",
     u"Добавить клиента в \"белый список\"", u"", u"Пометка клиента как \"хорошего\"", 2},
    {u"Работа с данными/Операции над клиентом/Приоритетность клиента", u"actionBlackList",
     u"Добавить клиента в \"черный список\"", u"", u"Пометка клиента как \"плохого\"", 1},
    {u"Работа с данными/Операции над клиентом/Приоритетность клиента", u"actionClearMarks",
     u"Снять все метки с клиента", u"", u"Отменить приоритетность клиента", 0},
    {u"Работа с данными", u"actionFind", u"Поиск аппарата...", u"Ctrl+Alt+F",
     u"Поиск нужного устройства в базе по параметрам", 0},
    {u"Документы", u"actionDocGetting", u"Квитанция о получении в ремонт", u"",
     u"Квитанция о получении в ремонт нового устройства", 1},
    {u"Документы", u"actionDocSending", u"Квитанция о выдаче аппарата", u"",
     u"Квитанция о выдаче устройства клиенту", 2},
    {u"Документы", u"actionDocSuccess", u"Уведомление о выполнении заказа", u"",
     u"Уведомление о выполнении заказа", 4},
    {u"Документы", u"actionDocAttention", u"Предупреждение клиенту о задержке", u"",
     u"Предупреждение незадачливому клиенту", 3},
    {u"Документы", u"actionRollGetting", u"Квитанция о получении на ленту", u"",
     u"Квитанция о получении в ремонт на принтере чеков", 1},
    {u"Документы", u"actionRollSending", u"Квитанция о выдаче на ленту", u"",
     u"Квитанция о выдаче на принтере чеков", 2},
    {u"Документы", u"actionLabel", u"Этикетка на аппарат...", u"",
     u"Этикетки с номером квитанции на принтере этикеток", 0},
    {u"Документы", u"actionExport", u"Экспорт списка устройств главной таблицы", u"", u"", 0},
    {u"Документы/Вывод документов", u"actionOutputAutomatic", u"Просматривать, если нет табличной программы",
     u"", u"Документ показывается для печати, если нет программы для файлов .xlsx", 0},
    {u"Документы/Вывод документов", u"actionOutputSpreadsheet", u"Открывать в табличной программе", u"",
     u"Документ открывается в табличной программе", 1},
    {u"Документы/Вывод документов", u"actionOutputPreview", u"Просматривать перед печатью", u"",
     u"Документ показывается для просмотра и печати", 2},
    {u"Документы/Вывод документов", u"actionOutputPrint", u"Сразу печатать", u"",
     u"Документ печатается на принтере из настроек принтера", 3},
    {u"Документы/Вывод документов", u"actionOutputPdf", u"Сохранять в PDF", u"",
     u"Документ сохраняется в PDF и открывается", 4},
    {u"Отчеты", u"actionYearReport", u"Отчет работы организации за год...", u"",
     u"График работы организации за год", 0},
    {u"Отчеты", u"actionSalary", u"Расчет зарплаты...", u"", u"Расчет зарплаты мастеров организации", 0},
    {u"Вид/Режим отбора аппарата", u"actionModeInRepair", u"в ремонте", u"",
     u"Только аппарат, находящийся в ремонте", 1},
    {u"Вид/Режим отбора аппарата", u"actionModeRepaired", u"отремонтированные", u"",
     u"Только отремонтированный аппарат", 2},
    {u"Вид/Режим отбора аппарата", u"actionModeWarranty", u"находящиеся на гарантии", u"",
     u"Аппарат с гарантией", 3},
    {u"Вид/Режим отбора аппарата", u"actionModeArchive", u"архив", u"", u"Архивный раздел базы", 4},
    {u"Вид/Режим отбора аппарата", u"actionModeBin", u"корзина", u"", u"Удаленные ранее устройства", 5},
    {u"Вид", u"actionToggleFilterPanel", u"Показать/скрыть панель фильтрации", u"",
     u"Показать или скрыть панель фильтрации", 0},
    {u"Вид", u"actionVisibleColumns", u"Видимые колонки таблицы...", u"",
     u"Колонки, видимые в главной таблице", 0},
    {u"Вид", u"actionToolBarConfig", u"Кнопки панели быстрого запуска...", u"",
     u"Кнопки панели быстрого запуска", 0},
    {u"Сервис", u"actionPhoneBook", u"Записная телефонная книжка...", u"", u"Записная телефонная книжка", 0},
    {u"Сервис", u"actionDialer", u"Дозвон до абонента...", u"", u"Дозвон до любого абонента", 0},
    {u"Сервис", u"actionCalculator", u"Калькулятор...", u"", u"Маленький калькулятор", 0},
    {u"Сервис", u"actionStatistics", u"Статистика работы с базой данных...", u"",
     u"Статистические данные по работе с программой", 0},
    {u"Сервис/Оповещения клиентов", u"actionOutbox", u"Исходящие сообщения...", u"",
     u"СМС и письма клиентам: что ушло, что ждёт, что не отправлено", 0},
    {u"Сервис/Оповещения клиентов", u"actionMessageTemplates", u"Тексты сообщений...", u"",
     u"Тексты СМС и писем клиентам", 0},
    {u"Сервис/Резервирование базы данных", u"actionBackup", u"Создать копию...", u"",
     u"Создать резервную копию базы", 0},
    {u"Сервис/Резервирование базы данных", u"actionRestoreBackup", u"Восстановить из копии...", u"",
     u"Восстановить базу из резервной копии", 0},
    {u"Сервис", u"actionCompact", u"Сжать/восстановить базу данных", u"",
     u"Сжатие и восстановление индексов базы", 0},
    {u"Помощь", u"actionHelp", u"Справка...", u"F1", u"Справка по работе с программой", 0},
    {u"Помощь", u"actionFeedback", u"Высказаться о программе...", u"", u"", 0},
    {u"Помощь", u"actionAbout", u"О программе...", u"", u"Все о программе и ее создателях", 0},
};

// One expected item of the popup on the main table. It carries no hint of its own, because the
// test takes the expected hint from the main-menu action named in command.
struct PopupRow
{
    const char16_t* path; // inside the popup
    const char16_t* name;
    const char16_t* caption;
    // The window's action that the popup item must trigger; it is looked up with
    // MainWindow::action(), not through the menus.
    const char16_t* command;
};

// Captions are listed separately from the main menu because they can differ: popupRestore reads
// "Восстановление аппарата из корзины" while actionRestore reads "Восстановить аппарат из
// корзины". The command of popupWriteToClient does not stand in MainMenuTable, so this table
// cannot be derived from that one.
const PopupRow PopupTable[] = {
    {u"", u"popupProperties", u"Свойства аппарата...", u"actionProperties"},
    {u"", u"popupDetails", u"Детали на ремонт аппарата...", u"actionDetails"},
    {u"", u"popupDelete", u"Удаление аппарата", u"actionDelete"},
    {u"", u"popupRestore", u"Восстановление аппарата из корзины", u"actionRestore"},
    {u"", u"popupLabel", u"Этикетка на аппарат...", u"actionLabel"},
    {u"Операции над аппаратом", u"popupMarkRepaired", u"Пометить аппарат как отремонтированный...",
     u"actionMarkRepaired"},
    {u"Операции над аппаратом", u"popupIssue", u"Выдать аппарат клиенту...", u"actionIssue"},
    {u"Операции над аппаратом", u"popupReturnToRework", u"Возврат аппарата в доработку",
     u"actionReturnToRework"},
    {u"Операции над аппаратом", u"popupWarrantyReturn", u"Возврат аппарата по гарантии",
     u"actionWarrantyReturn"},
    {u"Операции над клиентом", u"popupClientProperties", u"Свойства клиента...", u"actionClientProperties"},
    {u"Операции над клиентом", u"popupWriteToClient", u"Написать клиенту...", u"actionWriteToClient"},
    {u"Операции над клиентом/Дозвон до клиента", u"popupDialHome", u"Позвонить на домашний телефон...",
     u"actionDialHome"},
    {u"Операции над клиентом/Дозвон до клиента", u"popupDialWork", u"Позвонить на рабочий телефон...",
     u"actionDialWork"},
    {u"Операции над клиентом/Приоритетность клиента", u"popupWhiteList",
     u"Добавить клиента в \"белый список\"", u"actionWhiteList"},
    {u"Операции над клиентом/Приоритетность клиента", u"popupBlackList",
     u"Добавить клиента в \"черный список\"", u"actionBlackList"},
    {u"Операции над клиентом/Приоритетность клиента", u"popupClearMarks", u"Снять с клиента все пометки",
     u"actionClearMarks"},
};

// The tables hold plain UTF-16 literals; fromUtf16() without a length reads up to the terminating
// zero, so the argument must be a terminated string.
QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The help menu sits in a second menu bar placed in the corner of the first, so the actions of
// both are joined here. Without the corner part, the paths starting with "Помощь" would not be
// found.
QList<QAction*> topLevel(MainWindow& w)
{
    // The list is a copy, so appending the corner's actions does not alter the menu bar.
    QList<QAction*> list = w.menuBar()->actions();
    if (auto* corner = qobject_cast<QMenuBar*>(w.menuBar()->cornerWidget(Qt::TopRightCorner)))
        list += corner->actions();
    return list;
}

// Finds a submenu among the actions by its exact title, or gives nullptr. Commands with the same
// text are passed over, since only an action that has a menu qualifies.
QMenu* child(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* a : actions)
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// The menu reached by titles: "Работа с данными/Операции над клиентом".
QMenu* menuAt(MainWindow& w, const QString& path)
{
    // The first title is sought in the menu bars and the later ones in the menu found before.
    // "Вид/Режим отбора аппарата" gives two titles: child() finds "Вид" at the top, then one pass
    // of the loop finds the submenu.
    const QStringList titles = path.split(u'/');
    QMenu* m = child(topLevel(w), titles.first());
    // The test of m ends the walk at the first title that is not found, so a wrong path yields
    // nullptr instead of a call on a null menu.
    for (qsizetype i = 1; m && i < titles.size(); ++i)
        m = child(m->actions(), titles.at(i));
    return m;
}

// The counterpart of menuAt() for the popup. An empty path means the popup itself: SkipEmptyParts
// turns "" into no titles at all, so the loop does not run and the root is returned.
QMenu* popupAt(MainWindow& w, const QString& path)
{
    QMenu* m = w.gridPopup();
    for (const QString& title : path.split(u'/', Qt::SkipEmptyParts))
        m = m ? child(m->actions(), title) : nullptr;
    return m;
}

// Finds a command directly in this menu by its exact caption, or gives nullptr. It does not
// descend into submenus, so a command that moved to another level is reported as not found. The
// menu must not be null; callers verify it first.
QAction* itemIn(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (!a->menu() && !a->isSeparator() && a->text() == caption)
            return a;
    return nullptr;
}

// Gathers the object names of the commands under a menu, depth first. Submenus and separators add
// no name themselves, and a command met twice is listed twice, which lets the caller's comparison
// notice duplicates.
void collectCommands(QMenu* menu, QStringList& names)
{
    for (QAction* a : menu->actions()) {
        if (a->menu())
            collectCommands(a->menu(), names);
        else if (!a->isSeparator())
            names << a->objectName();
    }
}

// Gives the whole content for byte-for-byte comparison. A file that cannot be opened gives the
// same empty array as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites the page of the table of parts, which the start does not read, as a failing
// disk leaves it.
void damageDetails(const QString& database)
{
    // SQLite counts pages from 1 and rootpage is such a number, hence the minus one below: root
    // page 7 would start at byte 6 * 4096 = 24576. The offset holds for a database with pages of
    // 4096 bytes.
    int page = 0;
    {
        // The connection lives only in this inner block, so it is closed before the raw write to
        // the file begins.
        auto db = Database::openSqlite(database);
        page = db->scalar(u"SELECT rootpage FROM sqlite_master WHERE name = 'Details'"_s).toInt();
    }
    QFile f(database);
    // Page 1 holds SQLite's file header and schema, and a failed query would give 0, so both are
    // refused. ReadWrite keeps the existing content, whereas opening with WriteOnly alone would
    // truncate the file. A failing QVERIFY returns from this helper only; the calling test goes
    // on.
    QVERIFY(page > 1 && f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(page - 1) * 4096));
    // Fills exactly one page, leaving its neighbours intact, so that the other tables can still be
    // read.
    f.write(QByteArray(4096, '\x5a'));
}

// Adds an order lying in the bin: the order row marked as erased, one part belonging to it, and
// its id in Deleted. The three tables let a test tell whether emptying the bin removed the order
// together with its dependent rows. Returns the id of the new order. The window's table is not
// refreshed.
qint64 addBinOrder(Database& db, int docNum)
{
    const qint64 id = db.append(u"MainTable"_s, OrderRow()
                                                    .getDate(QDate(2026, 3, 5))
                                                    .model(u"m"_s)
                                                    .number(u"n"_s)
                                                    .erased(true)
                                                    .docNum(docNum)
                                                    .memo(QString())
                                                    .values());
    // The id returned by the first append links the part and the Deleted row to the order, so the
    // order has to be inserted first.
    db.append(u"Details"_s, {id, u"резистор"_s, 1.5});
    db.append(u"Deleted"_s, {id});
    return id;
}

} // namespace

// The fixture. Qt Test calls init() before and cleanup() after each test function and, for a
// data-driven one, around each data row, so a row such as one menu command gets a new folder and a
// new window. A slot ending in _data supplies the rows for the slot of the same name.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so that it is destroyed after it: the window works on files in
    // this folder.
    std::unique_ptr<TempProgram> m_program;
    // Empty until startWindow() is called; tests of plain functions such as ClockText leave it so.
    std::unique_ptr<MainWindow> m_window;

    // Opens the window on the test's folder and keeps ownership; the reference is valid until
    // cleanup(). Write settings and prepare files before calling it, since the start itself acts
    // on some of them, as startRemovesOldDocuments() shows.
    MainWindow& startWindow()
    {
        // The window is stored before start() runs, so it is owned by the fixture from the
        // beginning.
        m_window = std::make_unique<MainWindow>(m_program->folder);
        // qFatal ends the whole test program rather than one test: a helper returning a reference
        // has nothing sensible to return without a window.
        if (!m_window->start())
            qFatal("the main window did not start");
        return *m_window;
    }

    // One order in repair, so the commands on an order are offered.
    static void addOrder(MainWindow& w)
    {
        // The row goes straight into the database, behind the window's back, so the table has to
        // be refreshed for the window to notice it and enable the order commands.
        w.database().append(u"MainTable"_s, OrderRow().model(u"KV"_s).docNum(1).values());
        w.refreshMainTable();
    }

private slots:
    // scripted() is shared by the tests, so answers or messages left by the previous one are
    // dropped before anything new runs.
    void init()
    {
        scripted().clear();
        m_program = std::make_unique<TempProgram>();
    }
    // The window goes first: it has the database in the folder open, and the folder should not be
    // removed under it.
    void cleanup()
    {
        m_window.reset();
        m_program.reset();
    }

    // Checks the titles and their order from left to right, so inserting or moving a top-level
    // menu must be reflected here.
    void topLevelMenus()
    {
        MainWindow& w = startWindow();
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, QStringList({u"База данных"_s, u"Работа с данными"_s, u"Документы"_s, u"Отчеты"_s,
                                      u"Вид"_s, u"Сервис"_s}));
        // "Помощь" stands apart at the right edge.
        auto* corner = qobject_cast<QMenuBar*>(w.menuBar()->cornerWidget(Qt::TopRightCorner));
        // QCOMPARE and QVERIFY return from the test on failure, so this line keeps the ones below
        // from using a null pointer.
        QVERIFY(corner);
        QCOMPARE(corner->actions().size(), 1);
        QCOMPARE(corner->actions().first()->text(), u"Помощь"_s);
        QCOMPARE(corner->actions().first()->menu()->objectName(), u"menuHelp"_s);
    }

    // The rows are named after the commands, so a failure names the command and a single one can
    // be run by itself, for example commandTable:actionExit.
    void commandTable_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("tag");
        for (const CommandRow& r : MainMenuTable)
            QTest::newRow(qPrintable(s(r.name)))
                << s(r.path) << s(r.name) << s(r.caption) << s(r.shortcut) << s(r.hint) << r.tag;
    }
    // Reaches the command by the titles a user sees and only then looks at its object name, so a
    // command placed in the wrong menu fails even if it exists.
    void commandTable()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(QString, hint);
        QFETCH(int, tag);
        MainWindow& w = startWindow();
        QMenu* menu = menuAt(w, path);
        QVERIFY2(menu, qPrintable(path));
        QAction* a = itemIn(menu, caption);
        QVERIFY2(a, qPrintable(caption));
        QCOMPARE(a->objectName(), name);
        QCOMPARE(a->shortcut().toString(), shortcut);
        QCOMPARE(a->statusTip(), hint);
        QCOMPARE(a->data().toInt(), tag);
        // Compares pointers: the lookup by name must give the very action that hangs in the menu,
        // not a second one with the same name.
        QCOMPARE(w.action(name), a);
    }

    // The reverse of commandTable(): that test finds commands that are listed but not built, this
    // one those that are built but not listed.
    void everyMenuCommandIsInTheTable()
    {
        MainWindow& w = startWindow();
        QStringList built;
        // Starts from topLevel() so that the help menu in the corner is included. The popup on the
        // table is not part of this walk.
        for (QAction* top : topLevel(w))
            collectCommands(top->menu(), built);
        QStringList expected;
        for (const CommandRow& r : MainMenuTable)
            expected << s(r.name);
        // Position within the menus is not under test here, so both lists are sorted. They remain
        // lists rather than sets, so a command built twice still makes them differ.
        built.sort();
        expected.sort();
        QCOMPARE(built, expected);
    }

    // Covers submenus that have a name and a hint to check. It is not a complete list: "Работа с
    // данными/Операции над клиентом" is here, while "Сервис/Оповещения клиентов" is not.
    void submenus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("reference books")
            << u"База данных/Дополнительные справочники"_s << u"menuReferenceBooks"_s
            << u"Работа с дополнительными справочниками программы"_s;
        QTest::newRow("order operations")
            << u"Работа с данными/Операции над аппаратом"_s << u"menuOrderOperations"_s
            << u"Позволенные операции над устройством"_s;
        QTest::newRow("client operations")
            << u"Работа с данными/Операции над клиентом"_s << u"menuClientOperations"_s
            << u"Позволенные операции над клиентами"_s;
        QTest::newRow("dial") << u"Работа с данными/Операции над клиентом/Дозвон до клиента"_s
                              << u"menuDialClient"_s << u"Дозвон до абонента с помощью модема"_s;
        QTest::newRow("priority") << u"Работа с данными/Операции над клиентом/Приоритетность клиента"_s
                                  << u"menuClientPriority"_s
                                  << u"Принадлежность клиента к спискам приоритетности"_s;
        QTest::newRow("selection mode")
            << u"Вид/Режим отбора аппарата"_s << u"menuSelectionMode"_s << u"Режим отбора аппарата"_s;
        QTest::newRow("backup") << u"Сервис/Резервирование базы данных"_s << u"menuBackup"_s
                                << u"Создание резервных копий"_s;
        QTest::newRow("document output") << u"Документы/Вывод документов"_s << u"menuDocumentOutput"_s
                                         << u"Что делать с готовым документом"_s;
    }
    // A submenu's hint belongs to the action that represents it in its parent, so it is read from
    // menuAction() and not from the menu.
    void submenus()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, hint);
        MainWindow& w = startWindow();
        QMenu* m = menuAt(w, path);
        QVERIFY(m);
        QCOMPARE(m->objectName(), name);
        QCOMPARE(m->menuAction()->statusTip(), hint);
    }

    // Checks the picture list first and then that the default toolbar rows refer to it correctly.
    void pictures()
    {
        for (int i = 0; i < ImageList::Count; ++i)
            QVERIFY2(!ImageList::icon(i).isNull(), qPrintable(QString::number(i)));
        // Count is one past the last valid index; asking for it must give an empty icon rather
        // than some picture.
        QVERIFY(ImageList::icon(ImageList::Count).isNull());
        MainWindow& w = startWindow();
        // Every toolbar row of a new database names a real command with a picture.
        for (const ToolButtonDef& b : Schema::toolButtons()) {
            // The button rows refer to commands by name, so a renamed action shows up here as a
            // null pointer.
            QAction* a = w.action(b.buttonName);
            QVERIFY2(a, qPrintable(b.buttonName));
            QVERIFY(!a->icon().isNull());
            // Copies of one QIcon share a cache key, so equal keys mean that the command uses this
            // very picture, without comparing pixels.
            QCOMPARE(a->icon().cacheKey(), ImageList::icon(b.image).cacheKey());
        }
    }

    // One row per popup item, named after the item.
    void gridPopup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("command");
        for (const PopupRow& r : PopupTable)
            QTest::newRow(qPrintable(s(r.name))) << s(r.path) << s(r.name) << s(r.caption) << s(r.command);
    }
    // Checks that a popup item stands where it should, shows the hint of its main-menu command,
    // and passes its trigger on to that command.
    void gridPopup()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, command);
        MainWindow& w = startWindow();
        QMenu* menu = popupAt(w, path);
        QVERIFY2(menu, qPrintable(path));
        QAction* item = itemIn(menu, caption);
        QVERIFY2(item, qPrintable(caption));
        QCOMPARE(item->objectName(), name);
        QAction* main = w.action(command);
        QCOMPARE(item->statusTip(), main->statusTip());
        // The spy listens to the main command, not to the popup item, so it counts only triggers
        // that were passed on.
        QSignalSpy triggered(main, &QAction::triggered);
        // The empty register greys the order commands; the wiring is what is checked here.
        item->setEnabled(true);
        // A disabled QAction ignores trigger(), so both ends are enabled by hand; otherwise the
        // count below would stay at 0 whatever the wiring.
        main->setEnabled(true);
        item->trigger();
        // Exactly one: the count would be 2 if the item were connected twice.
        QCOMPARE(triggered.size(), 1);
    }

    // Buttons have shorter captions than the menu items for the same mode, for example "сделанные"
    // against "отремонтированные", and their own hints, so both are listed here.
    void modeButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("menuCommand");
        QTest::newRow("1") << 1 << u"в ремонте"_s << u"Устройства, находящиеся в ремонте"_s
                           << u"actionModeInRepair"_s;
        QTest::newRow("2") << 2 << u"сделанные"_s << u"Отремонтированные, но еще не выданные устройства"_s
                           << u"actionModeRepaired"_s;
        QTest::newRow("3") << 3 << u"по гарантии"_s << u"Устройства, находящиеся на гарантии"_s
                           << u"actionModeWarranty"_s;
        QTest::newRow("4") << 4 << u"архив"_s << u"Устройства, находящиеся в архиве"_s
                           << u"actionModeArchive"_s;
        QTest::newRow("5") << 5 << u"корзина"_s << u"Удаленный аппарат"_s << u"actionModeBin"_s;
    }
    // Switches the mode by the button and by the menu item, and checks after both that the state
    // and the pressed button agree.
    void modeButtons()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, menuCommand);
        MainWindow& w = startWindow();
        w.show();
        // A new window starts in mode 1, which is why a click on button 1 alone would prove
        // nothing.
        QVERIFY(w.modeButton(1)->isChecked());
        // Found by object name, the number being the mode: mode 3 is modeButton3.
        QToolButton* b = w.findChild<QToolButton*>(u"modeButton%1"_s.arg(mode));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->toolTip(), hint);
        QVERIFY(b->isCheckable());

        // Another mode first, so that every row sees a change.
        const int other = mode == 5 ? 4 : 5;
        QTest::mouseClick(w.modeButton(other), Qt::LeftButton);
        QCOMPARE(w.state().selectionMode, other);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(w.state().selectionMode, mode);
        // The buttons exclude one another, so the loop checks that the four others came up as well
        // as that the chosen one is down.
        for (int m = 1; m <= 5; ++m)
            QCOMPARE(w.modeButton(m)->isChecked(), m == mode);

        // The menu item presses the same button.
        QTest::mouseClick(w.modeButton(other), Qt::LeftButton);
        // The window is again in the other mode here, so the state can only become the tested mode
        // through the menu command.
        w.action(menuCommand)->trigger();
        QCOMPARE(w.state().selectionMode, mode);
        QVERIFY(b->isChecked());
        QVERIFY(!w.modeButton(other)->isChecked());
    }

    // Follows a hint into the status bar by three routes: hovering over menu items, entering a
    // mode button, and a status tip event sent to the window.
    void hintsInTheStatusBar()
    {
        MainWindow& w = startWindow();
        // With an empty register the order commands are greyed; the order makes popupDelete
        // available for the hover below.
        addOrder(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel* hint = w.statusPanel()->hintLabel();
        // The mouse over an item of an open menu, of the main menu and of the grid's popup.
        auto hover = [hint](QMenu* menu, const QString& name) {
            menu->popup(QPoint(20, 20));
            if (!QTest::qWaitForWindowExposed(menu))
                return QString();
            QAction* a = nullptr;
            for (QAction* candidate : menu->actions())
                if (candidate->objectName() == name)
                    a = candidate;
            QTest::mouseMove(menu, menu->actionGeometry(a).center());
            QCoreApplication::processEvents();
            // The text is read before the menu is hidden, because hiding clears the hint, as the
            // check after the two hovers confirms.
            QString shown = hint->text();
            menu->hide();
            return shown;
        };
        QCOMPARE(hover(menuAt(w, u"База данных"_s), u"actionExit"_s), u"Выход из программы"_s);
        QCOMPARE(hover(w.gridPopup(), u"popupDelete"_s), u"Удаление объекта из базы данных"_s);
        // Leaving the menu clears the line.
        QVERIFY(hint->text().isEmpty());
        // The event is sent straight to the button, so the outcome does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w.modeButton(2), &enter);
        QCOMPARE(hint->text(), u"Отремонтированные, но еще не выданные устройства"_s);
        // The grid's order hint runs over several lines and stays out of the bar.
        QStatusTipEvent multiLine(u"Заказ 12\r\nклиент Петров"_s);
        QCoreApplication::sendEvent(&w, &multiLine);
        QCOMPARE(hint->text(), u"Отремонтированные, но еще не выданные устройства"_s);
        // The counter-check: a text of one line sent by the same route is accepted, so the refusal
        // above was due to the line break.
        QStatusTipEvent single(u"одна строка"_s);
        QCoreApplication::sendEvent(&w, &single);
        QCOMPARE(hint->text(), u"одна строка"_s);
    }

    // The record label reads "current : total": 0 : 0 for an empty table, and 1 : 1 once
    // addOrder() has added one row and refreshed the table.
    void statusBar()
    {
        MainWindow& w = startWindow();
        StatusPanel* p = w.statusPanel();
        QCOMPARE(p->recordLabel()->text(), u"0 : 0"_s); // an empty register
        addOrder(w);
        QCOMPARE(p->recordLabel()->text(), u"1 : 1"_s);
        QCOMPARE(p->recordLabel()->toolTip(), u"Текущая запись и их количество"_s);
        QCOMPARE(p->progressBar()->toolTip(), u"Процесс выполнения операции"_s);
        QCOMPARE(p->clockLabel()->toolTip(), u"Системные дата и время"_s);
        QVERIFY(p->yearMenu() && p->monthMenu());
        QVERIFY(!p->clockLabel()->text().isEmpty());

        // The caption is the text drawn on the bar, so it is read back from the progress bar
        // itself.
        w.setProgress(40, u"Экспорт главной таблицы"_s);
        QCOMPARE(p->progressBar()->value(), 40);
        QCOMPARE(p->progressBar()->text(), u"Экспорт главной таблицы"_s);
        // An empty caption keeps the one on the bar.
        w.setProgress(75, QString());
        QCOMPARE(p->progressBar()->value(), 75);
        QCOMPARE(p->progressBar()->text(), u"Экспорт главной таблицы"_s);
        // Values above the range are cut to the end: 140 becomes 100.
        w.setProgress(140, QString());
        QCOMPARE(p->progressBar()->value(), 100);
    }

    // Holds two rules together: the value of the bar is exact after each call, while the drawing
    // is limited in time, so reporting progress does not slow down a fast operation.
    void theProgressBarIsNotRedrawnForEveryStep()
    {
        // Counts the paint events that reach the progress bar. It is declared before the panel, so
        // it is destroyed after it and the filter stays valid for the bar's whole life.
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    ++paints;
                // False lets the event go on to the bar; true would swallow it and the bar would
                // not be painted.
                return false;
            }
        } counter;
        StatusPanel panel;
        panel.resize(800, 22);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Installed after the panel is exposed, so painting done before that does not enter the
        // count.
        panel.progressBar()->installEventFilter(&counter);

        // A fast operation reporting every percent: the value is always current, the
        // bar is drawn a few times, not a hundred.
        for (int percent = 1; percent < 100; ++percent) {
            panel.setProgress(percent, u" "_s);
            QCOMPARE(panel.progressBar()->value(), percent);
        }
        // The limit is loose on purpose of the test's own terms: 99 steps must cost fewer than 50
        // paints, but how many fall due depends on how long the loop takes on the machine.
        QVERIFY2(counter.paints < 50, qPrintable(QString::number(counter.paints)));
        // The end and the reset are always drawn, and so is a step after a pause.
        for (int percent : {100, 0}) {
            // No events are processed between this reading and the check, so the count can only
            // grow if setProgress() paints before it returns.
            const int before = counter.paints;
            panel.setProgress(percent, u" "_s);
            QVERIFY(counter.paints > before);
        }
        panel.setProgress(1, u" "_s);
        // Waits slightly longer than the drawing interval, so the step to 2 is due whether or not
        // the step to 1 was drawn.
        QTest::qWait(StatusPanel::ProgressDrawInterval + 10);
        const int before = counter.paints;
        panel.setProgress(2, u" "_s);
        QVERIFY(counter.paints > before);
    }

    // Samples both sides of the changes: 9 shows the date and 10 the time, 30 still the time and
    // 31 the date, 39 the date and 40 the time. Second 30 belongs to the time although 0 belongs
    // to the date.
    void clockRule_data()
    {
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("date");
        for (int sec : {0, 5, 9, 31, 35, 39})
            QTest::newRow(qPrintable(u"second %1"_s.arg(sec))) << sec << true;
        for (int sec : {10, 20, 30, 40, 50, 59})
            QTest::newRow(qPrintable(u"second %1"_s.arg(sec))) << sec << false;
    }
    // Checks the rule itself and that text() obeys it. At second 35 the expected text is the date;
    // at second 20 it is the time.
    void clockRule()
    {
        QFETCH(int, second);
        QFETCH(bool, date);
        QCOMPARE(ClockText::showsDate(second), date);
        const QDateTime moment(QDate(2026, 12, 14), QTime(16, 7, second));
        // The expected time is built with timeText() and not written out, because its form depends
        // on the locale of the machine. The form itself is checked in clockTimeHasNoZone().
        QCOMPARE(ClockText::text(moment), date ? u"14 декабрь, 2026"_s : ClockText::timeText(moment.time()));
    }

    // The locales are given explicitly, so the expected texts hold on any machine: a 24-hour clock
    // for two of them and a 12-hour one for en_US.
    void clockTimeHasNoZone_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << u"16:07:20"_s;
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << u"16:07:20"_s;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << u"4:07:20 PM"_s;
    }
    void clockTimeHasNoZone()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // Some locale data puts a narrow no-break space, U+202F, before PM and some an ordinary
        // one; replacing it makes the comparison independent of that.
        QCOMPARE(ClockText::timeText(QTime(16, 7, 20), locale).replace(QChar(0x202F), u' '), text);
    }

    // The month stands in its dictionary form, "декабрь" and not "декабря", and the day has no
    // leading zero: 1 May gives "1 май, 2007".
    void clockDate_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("december") << QDate(2026, 12, 14) << u"14 декабрь, 2026"_s;
        QTest::newRow("first of may") << QDate(2007, 5, 1) << u"1 май, 2007"_s;
    }
    void clockDate()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(ClockText::dateText(day), text);
    }

    // Turns on the work that exit can do, then answers no, and checks that none of it was done:
    // the bin is still full, the file is unchanged, and there is no backup and no spare file.
    void exitAnsweredNo()
    {
        // Within this test the local s hides the helper function s() that converts table texts.
        Settings s = m_program->settings();
        s.set(keys::NextDate, QDate::currentDate().addDays(1)); // no backup at this start
        s.set(keys::TrashAutoEmpty, true);
        s.set(keys::CompressBaseAtExit, true);
        s.set(keys::BackupAuto, true);
        s.set(keys::AutomateType, 4);
        s.set(keys::BackupDir, m_program->path(u"copies"_s));
        MainWindow& w = startWindow();
        for (int i = 0; i < 3; ++i)
            addBinOrder(w.database(), i + 1);
        w.show();
        // Taken after the three orders were added, so a later difference could only come from the
        // exit command.
        const QByteArray before = fileBytes(m_program->folder.defaultDatabasePath());

        // Questions take their answers from this queue, so the answer has to be there before the
        // command is triggered; false stands for "no".
        scripted().answers.enqueue(false);
        w.action(u"actionExit"_s)->trigger();
        QCOMPARE(scripted().questions.size(), 1);
        QCOMPARE(scripted().questions[0].text, u"Вы действительно хотите выйти из программы?"_s);
        QCOMPARE(scripted().questions[0].caption, u"Выход из программы"_s);
        QVERIFY(w.isVisible());
        QVERIFY(w.database().isOpen());
        QCOMPARE(w.database().scalar(u"SELECT COUNT(*) FROM Deleted"_s).toInt(), 3);
        // Byte equality is stricter than counting rows: a compaction would keep the rows and could
        // still rewrite the file.
        QCOMPARE(fileBytes(m_program->folder.defaultDatabasePath()), before);
        QVERIFY(!QFileInfo::exists(m_program->path(u"copies"_s)));
        // The compaction's spare file would lie beside the database, so its absence shows that no
        // such work was left half done.
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(m_program->folder.defaultDatabasePath())));
        QVERIFY(scripted().messages.isEmpty());
    }

    // The same settings as in exitAnsweredNo(), with the answer yes: the bin is emptied, the
    // database compacted and the backup made, in silence.
    void exitAnsweredYes()
    {
        Settings s = m_program->settings();
        s.set(keys::NextDate, QDate::currentDate().addDays(1)); // no backup at this start
        s.set(keys::TrashAutoEmpty, true);
        s.set(keys::CompressBaseAtExit, true);
        s.set(keys::BackupAuto, true);
        s.set(keys::AutomateType, 4);
        const QString copies = m_program->path(u"copies"_s);
        s.set(keys::BackupDir, copies);
        MainWindow& w = startWindow();
        for (int i = 0; i < 3; ++i)
            addBinOrder(w.database(), i + 1);
        w.show();

        scripted().answers.enqueue(true);
        // close() returns true only if the window accepted the close event, so this also shows
        // that the answer let the exit go ahead.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.database().isOpen());
        // Silent by default: no confirmation of the backup at exit.
        QVERIFY(scripted().messages.isEmpty());
        // The name of the copy is derived from the folder and the day, so the test computes it
        // with the same function as the program.
        const QString copy = Maintenance::backupFilePath(copies, QDate::currentDate());
        QVERIFY(Maintenance::isRegisterDatabase(copy));
        // Both files are checked. The copy has no deleted orders either, which shows that the bin
        // was emptied before the backup was taken. Details must be empty as well: the parts go
        // together with their order.
        for (const QString& path : {m_program->folder.defaultDatabasePath(), copy}) {
            auto db = Database::openSqlite(path);
            QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Deleted"_s).toInt(), 0);
            QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 0);
            QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Details"_s).toInt(), 0);
        }
        QVERIFY(!QFileInfo::exists(Maintenance::spareFilePath(m_program->folder.defaultDatabasePath())));
        // The folder is free for the next start.
        MainWindow next(m_program->folder);
        // The first window object still exists at this point, only closed, so the start succeeds
        // because closing has released the folder, not because the object was destroyed.
        QVERIFY(next.start());
    }

    // No setting is written, so the defaults are under test: the order in the bin is still there
    // after the exit, and nothing is reported.
    void exitWithDefaultSettingsDoesNothingElse()
    {
        MainWindow& w = startWindow();
        addBinOrder(w.database(), 1);
        w.show();
        scripted().answers.enqueue(true);
        QVERIFY(w.close());
        QVERIFY(scripted().messages.isEmpty());
        auto db = Database::openSqlite(m_program->folder.defaultDatabasePath());
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Deleted"_s).toInt(), 1);
    }

    // An error in one step of the exit must neither keep the window open nor stop the later steps.
    void exitCompletesWhenCompactionFails()
    {
        // A damaged page of the register makes the compaction at exit fail, and the backup
        // after it.
        Settings s = m_program->settings();
        s.set(keys::NextDate, QDate::currentDate().addDays(1)); // no backup at this start
        s.set(keys::CompressBaseAtExit, true);
        s.set(keys::BackupAuto, true);
        s.set(keys::AutomateType, 4);
        const QString copies = m_program->path(u"copies"_s);
        s.set(keys::BackupDir, copies);
        const QString database = m_program->folder.defaultDatabasePath();
        // Damaged while no window has the file open. The window can still start, since the start
        // does not read the parts.
        damageDetails(database);
        // Taken after the damage, so the comparison at the end asks whether the exit changed
        // anything more.
        const QByteArray before = fileBytes(database);
        MainWindow& w = startWindow();
        w.show();

        scripted().answers.enqueue(true);
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QVERIFY(!w.database().isOpen());
        // One message for the compaction and one for the backup, in that order; the checks below
        // rely on the indexes 0 and 1.
        QCOMPARE(scripted().messages.size(), 2);
        // The user sees a general text, while the kind of the error goes to the log, which is read
        // next.
        QCOMPARE(scripted().messages[0].text, ErrorLog::userMessage());
        QVERIFY(scripted().messages[0].warning);
        QFile log(m_program->folder.errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("DatabaseError"));
        // The steps after the compaction still ran: the backup was tried and its failure told.
        QVERIFY2(
            scripted().messages[1].text.startsWith(u"Резервная копия базы данных программы не создана."_s),
            qPrintable(scripted().messages[1].text));
        // The failed compaction must leave the original file byte for byte as it was, not replace
        // it with a partial result.
        QCOMPARE(fileBytes(database), before);
        MainWindow next(m_program->folder);
        QVERIFY(next.start());
    }

    // Every hint of the menus and buttons reads whole in the status bar of a window at its
    // opening size; a long one takes the room of the idle progress bar, the record position
    // and the clock while it shows, and they come back once it goes.
    void hintsReadWholeInTheStatusBar()
    {
        MainWindow& w = startWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The opening width matters because the room for a hint depends on it; in a wider window a
        // hint that is too long could pass unnoticed.
        QCOMPARE(w.width(), 756);
        StatusPanel* status = w.statusPanel();
        QLabel* hint = status->hintLabel();
        // The text must be on the label and its width in the label's own font must not exceed the
        // inside of the label. Comparing the text alone would not reveal a hint that is cut off on
        // screen.
        auto readsWhole = [&](const QString& text) {
            return hint->isVisible() && hint->text() == text &&
                   hint->fontMetrics().horizontalAdvance(text) <= hint->contentsRect().width();
        };

        // As a hint comes: the mouse on a menu item.
        QMenuBar* bar = w.menuBar();
        QMenu* database = w.findChild<QMenu*>(u"menuDatabase"_s);
        // A menu title in the bar is not a widget of its own, so the click goes to the centre of
        // its rectangle within the bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(database->menuAction()).center());
        QTRY_VERIFY(database->isVisible());
        QAction* books = w.findChild<QMenu*>(u"menuReferenceBooks"_s)->menuAction();
        QTest::mouseMove(database, database->actionGeometry(books).center());
        QTRY_COMPARE(hint->text(), u"Работа с дополнительными справочниками программы"_s);
        QVERIFY(readsWhole(hint->text()));
        database->close();

        // Collects the hints from the built window rather than from the tables, so a new command
        // is covered without a change here.
        QStringList tips;
        // Hints that fitsStatusBar() turns down are left out, since they are not meant for the
        // bar.
        for (QAction* a : w.findChildren<QAction*>())
            if (!a->statusTip().isEmpty() && StatusPanel::fitsStatusBar(a->statusTip()))
                tips << a->statusTip();
        for (int mode = 1; mode <= 5; ++mode)
            tips << w.modeButton(mode)->statusTip();
        // Menu and popup items share hints, and a repeated one needs no second check.
        tips.removeDuplicates();
        for (const QString& tip : std::as_const(tips)) {
            // Shown directly, without the mouse, which makes it practical to try all the collected
            // hints in one window.
            status->showHint(tip);
            QVERIFY2(readsWhole(tip), qPrintable(u"%1: %2 of %3 pixels"_s.arg(tip)
                                                     .arg(hint->contentsRect().width())
                                                     .arg(hint->fontMetrics().horizontalAdvance(tip))));
        }
        // An empty hint ends the display, after which the three widgets that gave up their room
        // must be back.
        status->showHint(QString());
        QVERIFY(status->progressBar()->isVisible());
        QVERIFY(status->recordLabel()->isVisible());
        QVERIFY(status->clockLabel()->isVisible());
    }

    // First without a manual, which gives a warning and opens nothing, then with one, which is
    // opened as a local file without a message.
    void help()
    {
        MainWindow& w = startWindow();
        w.action(u"actionHelp"_s)->trigger();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, u"Файл справки к программе не найден!"_s);
        QCOMPARE(scripted().messages[0].caption, u"Справка"_s);
        QVERIFY(scripted().messages[0].warning);
        QVERIFY(scripted().openedUrls.isEmpty());

        // The folder of the manual may not exist yet, and QFile does not create folders.
        QDir().mkpath(QFileInfo(w.folder().helpFile()).absolutePath());
        QFile manual(w.folder().helpFile());
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.write("<html></html>");
        manual.close();
        // Drops the warning of the first part, so the checks below see only what the second call
        // did.
        scripted().clear();
        w.action(u"actionHelp"_s)->trigger();
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(scripted().openedUrls, QList<QUrl>{QUrl::fromLocalFile(w.folder().helpFile())});
    }

    // Without a browser (none named for web pages, or the opener failing) F1 tells that the
    // manual could not be opened and where it lies; it is no saved document.
    void helpWithNothingToOpenIt_data()
    {
        QTest::addColumn<bool>("application");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no program for web pages") << false << true;
        QTest::newRow("the opener fails") << true << false;
    }
    // Both causes lead to the same message, but at different points: the program first asks which
    // application handles text/html and only then tries to open the file.
    void helpWithNothingToOpenIt()
    {
        QFETCH(bool, application);
        QFETCH(bool, opens);
        MainWindow& w = startWindow();
        QDir().mkpath(QFileInfo(w.folder().helpFile()).absolutePath());
        QFile manual(w.folder().helpFile());
        QVERIFY(manual.open(QIODevice::WriteOnly));
        // An empty file is enough, since nothing here reads the manual.
        manual.close();
        scripted().applicationResult = application;
        scripted().openUrlResult = opens;
        w.show();
        // Shortcuts work in the active window, so F1 is pressed only once the window has become
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        // The check asks for web pages, not for the type of a saved document, and it is made once
        // in both rows.
        QCOMPARE(scripted().askedTypes, QStringList{u"text/html"_s});
        QVERIFY(scripted().questions.isEmpty());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 u"Открыть справку не удалось: на компьютере нет программы для просмотра веб-страниц "
                 u"(браузера).\nСправка к программе находится в файле "_s +
                     QDir::toNativeSeparators(w.folder().helpFile()));
        QCOMPARE(scripted().messages[0].caption, u"Справка"_s);
        QVERIFY(scripted().messages[0].warning);
        // With no application the opener is not reached, hence 0; with one it is tried once and
        // recorded although it fails.
        QCOMPARE(scripted().openedUrls.size(), application ? 1 : 0);
    }

    // The older file is 45 days old: beyond the default of 30, within 365. A setting of 0 switches
    // the removal off rather than removing everything.
    void startRemovesOldDocuments_data()
    {
        QTest::addColumn<int>("keepDays"); // -1: the default
        QTest::addColumn<bool>("oldRemoved");
        QTest::newRow("default 30 days") << -1 << true;
        QTest::newRow("kept for ever") << 0 << false;
        QTest::newRow("a year") << 365 << false;
    }
    // The removal is part of the window's start, so the files and the setting are prepared first
    // and there is nothing to trigger afterwards.
    void startRemovesOldDocuments()
    {
        QFETCH(int, keepDays);
        QFETCH(bool, oldRemoved);
        // For -1 nothing is written, so that the built-in default is tested and not a stored 30.
        if (keepDays >= 0)
            m_program->settings().set(keys::OutputKeepDays, keepDays);
        const QDir output(m_program->path(u"Output"_s));
        QVERIFY(output.mkpath(u"."_s));
        const QString old = output.filePath(u"Getting 2026-01-05 10-00-00.xlsx"_s);
        const QString recent = output.filePath(u"Getting 2026-02-05 10-00-00.xlsx"_s);
        for (const auto& [file, age] : {std::pair{old, 45}, std::pair{recent, 3}}) {
            // The age is set through the modification time, counted back from now, so the test
            // does not grow old although the dates in the file names are fixed. setFileTime()
            // needs the file to be open.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTime().addDays(-age), QFileDevice::FileModificationTime));
        }
        startWindow();
        // The recent file, 3 days old, must survive in all the rows; only the fate of the old one
        // differs.
        QCOMPARE(QFileInfo::exists(old), !oldRemoved);
        QVERIFY(QFileInfo::exists(recent));
    }

    // A name of spaces only counts as blank, like no name at all. The row with a name is the
    // counter-check: no question is asked.
    void blankWorkshopNameIsToldOncePerRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("openSettings");
        QTest::addColumn<bool>("asked");
        QTest::newRow("no name, settings declined") << QString() << false << true;
        QTest::newRow("no name, settings opened") << QString() << true << true;
        QTest::newRow("blank name") << u"  "_s << false << true;
        QTest::newRow("name given") << u"Мастерская"_s << false << false;
    }
    // Making a document without a workshop name raises one question per run, offering the
    // settings. The document is made whatever the answer, and the second document asks nothing,
    // even if the name is still blank.
    void blankWorkshopNameIsToldOncePerRun()
    {
        QFETCH(QString, name);
        QFETCH(bool, openSettings);
        QFETCH(bool, asked);
        const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("KORVEL_SOURCE_DIR is set by ctest");
        // The program folder is temporary, so the document template has to be copied into it from
        // the source tree.
        QVERIFY(QDir().mkpath(m_program->folder.documentsDir()));
        QVERIFY(QFile::copy(source + u"/Documents/Getting.xltx"_s,
                            QDir(m_program->folder.documentsDir()).filePath(u"Getting.xltx"_s)));
        if (!name.isEmpty())
            m_program->settings().set(keys::OrgName, name);
        MainWindow& w = startWindow();
        addOrder(w);
        w.show();

        // Queued for all rows, though with a name given no question comes to use it.
        scripted().answers.enqueue(openSettings);
        int page = -1;
        // The settings window is modal and blocks the trigger below until it closes, so what to do
        // in it has to be arranged beforehand. Another dialog is simply closed, so the test does
        // not hang on it.
        auto seen = test::onNextModal([&page](QWidget* dialog) {
            if (auto* settings = qobject_cast<ConfigDialog*>(dialog)) {
                // The page is only stored here and checked after the command has returned.
                page = settings->currentPage();
                test::typeKeys(settings->findChild<QLineEdit*>(u"orgNameEdit"_s), u"Мастерская"_s);
                QVERIFY(test::clickButton(settings, u"okButton"_s));
            } else {
                dialog->close();
            }
        });
        w.action(u"actionDocGetting"_s)->trigger();
        // Ends the watch for a dialog, which matters in the rows where none appears.
        seen->stop = true;
        QCOMPARE(scripted().openedUrls.size(), 1); // the document was made and shown
        QCOMPARE(scripted().questions.size(), asked ? 1 : 0);
        if (asked) {
            QVERIFY(scripted().questions[0].text.contains(u"название организации"_s));
            QCOMPARE(scripted().questions[0].caption, u"Документ"_s);
        }
        // The settings window must appear exactly when the answer was yes.
        QCOMPARE(seen->appeared, openSettings);
        if (openSettings) {
            QCOMPARE(page, ConfigDialog::OrganizationPage);
            // The name typed in the dialog has reached the window's settings, so it was saved and
            // not only shown.
            QCOMPARE(w.settings().get(keys::OrgName), u"Мастерская"_s);
        }

        // The next document of the run asks no more.
        scripted().clear();
        // The same command in the same window: what is tested is the memory of the run, not the
        // state of the setting.
        w.action(u"actionDocGetting"_s)->trigger();
        QCOMPARE(scripted().openedUrls.size(), 1);
        QVERIFY(scripted().questions.isEmpty());
    }

    // The pages the notifications and the counter printers bring are in the window the
    // program opens, and "ОК" writes what they show.
    void theSettingsWindowHoldsTheCapabilitiesPages()
    {
        MainWindow& w = startWindow();
        ConfigDialog dialog(w.settings());
        QVERIFY(dialog.findChild<QToolButton*>(u"pageCounterPrintButton"_s));
        auto* notify = dialog.findChild<QToolButton*>(u"pageNotifyButton"_s);
        QVERIFY(notify);
        QCOMPARE(notify->text(), u"Оповещения"_s);
        notify->click();
        auto* enabled = dialog.findChild<QCheckBox*>(u"notifyEnabledCheck"_s);
        // The dialog is not shown in this test, so isVisible() would be false for its children.
        // isVisibleTo() tells whether the box would be visible if the dialog were, that is,
        // whether its page is the current one.
        QVERIFY(enabled && enabled->isVisibleTo(&dialog));
        enabled->setChecked(true);
        // A change in the dialog stays in the dialog until it is confirmed.
        QVERIFY(!w.settings().get(keys::NotifyEnabled));
        QVERIFY(test::clickButton(&dialog, u"okButton"_s));
        QVERIFY(w.settings().get(keys::NotifyEnabled));
    }

    // Checks the defaults on the page, 12 photos and the step switched on, and that confirming
    // writes both changed values.
    void thePhotosPageSetsTheLimitAndTheIntakeStep()
    {
        MainWindow& w = startWindow();
        ConfigDialog dialog(w.settings());
        auto* photos = dialog.findChild<QToolButton*>(u"pagePhotosButton"_s);
        QVERIFY(photos);
        photos->click();
        auto* perOrder = dialog.findChild<QSpinBox*>(u"photosPerOrderSpin"_s);
        auto* step = dialog.findChild<QCheckBox*>(u"intakePhotoStepCheck"_s);
        QVERIFY(perOrder && perOrder->isVisibleTo(&dialog));
        QCOMPARE(perOrder->value(), 12);
        QVERIFY(step->isChecked());
        // Both values differ from the defaults checked above, so reading them back proves that
        // they were written.
        perOrder->setValue(3);
        step->setChecked(false);
        QVERIFY(test::clickButton(&dialog, u"okButton"_s));
        QCOMPARE(w.settings().get(keys::PhotosPerOrder), 3);
        QVERIFY(!w.settings().get(keys::IntakePhotoStep));
    }

    // Reads the manual in the source tree, not a copy in the temporary folder. The topics are
    // looked up as literal texts, so rewording one of these headings requires a change here.
    void shippedManualIsRussian()
    {
        const QString source = qEnvironmentVariable("KORVEL_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("KORVEL_SOURCE_DIR is set by ctest");
        // A manual that cannot be read gives an empty text, which then fails on the language
        // check.
        const QString text = QString::fromUtf8(fileBytes(source + u"/app/help/index.html"_s));
        QVERIFY(text.contains(u"lang=\"ru\""_s));
        for (const QString& topic :
             {u"Режимы отбора аппарата"_s, u"Резервные копии"_s, u"Выход из программы"_s})
            QVERIFY2(text.contains(topic), qPrintable(topic));
    }

    // Without printers the command gives a warning instead of opening a dialog with an empty list.
    void printerSetupWithoutPrinters()
    {
        MainWindow& w = startWindow();
        // The list of printers is replaced, so the result does not depend on those installed on
        // the machine.
        w.setPrinterNames([] { return QStringList(); });
        // No dialog is expected; if one does appear it is closed at once, and the test fails on
        // seen->appeared rather than waiting for ever.
        auto seen = test::onNextModal([](QWidget* dialog) { dialog->close(); });
        w.action(u"actionPrinterSetup"_s)->trigger();
        seen->stop = true;
        QVERIFY(!seen->appeared);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, u"У Вас нет ни одного принтера в системе!"_s);
        QCOMPARE(scripted().messages[0].caption, u"Настройки принтера"_s);
        QVERIFY(scripted().messages[0].warning);
    }

    // The choices last for the run: "ОК" stores them, the next dialog starts from them, and
    // "Отмена" leaves them as they were.
    void printerSetupIsKeptForTheRun()
    {
        // The setup is shared by the whole process, not held by the window, so choices left by
        // another test must be cleared first.
        PrinterSetup::current() = {};
        MainWindow& w = startWindow();
        w.setPrinterNames([] { return QStringList{u"Приемка"_s, u"Склад"_s}; });
        w.show();

        // The first setup: another printer, A5 paper, landscape; "ОК".
        QStringList printers;
        // The dialog is modal, so its handling is set up before the command is triggered. The
        // printer names are collected for a check afterwards.
        auto seen = test::onNextModal([&printers](QWidget* dialog) {
            auto* printer = dialog->findChild<QComboBox*>(u"printerCombo"_s);
            for (int i = 0; i < printer->count(); ++i)
                printers << printer->itemText(i);
            // Index 1 is "Склад", the second of the two names, so the choice differs from the
            // first in the list.
            printer->setCurrentIndex(1);
            auto* paper = dialog->findChild<QComboBox*>(u"paperCombo"_s);
            // The paper is found by its page size id, because the names in the list can vary with
            // the language.
            paper->setCurrentIndex(paper->findData(int(QPageSize::A5)));
            QTest::mouseClick(dialog->findChild<QRadioButton*>(u"landscapeRadio"_s), Qt::LeftButton);
            QVERIFY(test::clickButton(dialog, u"okButton"_s));
        });
        w.action(u"actionPrinterSetup"_s)->trigger();
        QVERIFY(seen->appeared);
        QCOMPARE(seen->title, u"Настройки принтера"_s);
        // The parentheses keep the commas of the braced list from being read as further arguments
        // of the macro.
        QCOMPARE(printers, (QStringList{u"Приемка"_s, u"Склад"_s}));
        QCOMPARE(PrinterSetup::current().printerName, u"Склад"_s);
        QCOMPARE(PrinterSetup::current().pageSize.id(), QPageSize::A5);
        QCOMPARE(PrinterSetup::current().orientation, std::optional(QPageLayout::Landscape));

        // The next setup starts from those choices; "Отмена" keeps them.
        QString printer;
        QString paper;
        bool landscape = false;
        // The second dialog is read before anything is changed in it, and then the paper is set to
        // A4, so that cancelling has a change to discard.
        seen = test::onNextModal([&](QWidget* dialog) {
            printer = dialog->findChild<QComboBox*>(u"printerCombo"_s)->currentText();
            auto* papers = dialog->findChild<QComboBox*>(u"paperCombo"_s);
            paper = papers->currentText();
            landscape = dialog->findChild<QRadioButton*>(u"landscapeRadio"_s)->isChecked();
            papers->setCurrentIndex(papers->findData(int(QPageSize::A4)));
            QVERIFY(test::clickButton(dialog, u"cancelButton"_s));
        });
        w.action(u"actionPrinterSetup"_s)->trigger();
        QVERIFY(seen->appeared);
        QCOMPARE(printer, u"Склад"_s);
        QCOMPARE(paper, QPageSize(QPageSize::A5).name());
        QVERIFY(landscape);
        // Still A5: the A4 chosen in the cancelled dialog was not taken over.
        QCOMPARE(PrinterSetup::current().pageSize.id(), QPageSize::A5);
        QVERIFY(scripted().messages.isEmpty());
        // Leaves the shared setup clean for later tests. A failed check returns before this line,
        // which is why the test also resets it at the beginning.
        PrinterSetup::current() = {};
    }

    // The window goes to the tray only if both conditions hold, the setting and an available tray;
    // the two other rows each take one of them away.
    void minimisingToTheTray_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<bool>("toTray");
        QTest::newRow("to the tray") << true << true << true;
        QTest::newRow("setting off") << false << true << false;
        QTest::newRow("desktop without a tray") << true << false << false;
    }
    // Minimising either hides the window behind the tray icon or leaves it as an ordinary
    // minimised window, which Qt still counts as visible.
    void minimisingToTheTray()
    {
        QFETCH(bool, setting);
        QFETCH(bool, trayShown);
        QFETCH(bool, toTray);
        // The setting is on by default, so it is written only in order to switch it off.
        if (!setting)
            m_program->settings().set(keys::MinimizeToTray, false);
        MainWindow& w = startWindow();
        // The answer about the tray is replaced, so the test does not depend on the desktop it
        // runs on.
        w.setTrayAvailable([trayShown] { return trayShown; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showMinimized();
        if (toTray) {
            // The window need not be hidden by the time showMinimized() returns, so the check is
            // repeated until it holds or times out.
            QTRY_VERIFY(!w.isVisible());
            QVERIFY(w.trayIcon()->isVisible());
            w.restoreFromTray();
            QVERIFY(w.isVisible());
            QVERIFY(!w.isMinimized());
            QVERIFY(!w.trayIcon()->isVisible());
        } else {
            // That something does not happen cannot be waited for, so the window gets 50
            // milliseconds in which it could wrongly hide.
            QTest::qWait(50);
            QVERIFY(w.isVisible());
            QVERIFY(!w.trayIcon()->isVisible());
        }
    }

    // The picture is checked at a few points: its size, the grey of the corner, and the colour
    // just inside. In hexadecimal 7361603 is 705443, so with red in the low byte the parts are red
    // 43, green 54 and blue 70.
    void trayPicture()
    {
        const QImage image = TrayIcon::picture().toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.pixelColor(0, 0), QColor(192, 192, 192));
        // 7361603 is a Windows colour: red in the low byte.
        QCOMPARE(image.pixelColor(1, 1), QColor(0x43, 0x54, 0x70));
        // Where the white drawing lies is left open; one white pixel among the 256 is enough to
        // show that the picture is more than its background.
        bool white = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                white = white || image.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(white);
        QCOMPARE(TrayIcon::balloonTitle(), u"Корвель v2.00"_s);
        QCOMPARE(TrayIcon::balloonText(),
                 u"Программа свернулась в system tray. Для вызова главного окна, просто "
                 u"щелкните по этой иконке."_s);
    }

    // The command makes a copy named after the current day in the configured folder and tells the
    // user about it, unlike the automatic backup at exit, which is silent by default.
    void backupCommand()
    {
        m_program->settings().set(keys::BackupDir, m_program->path(u"copies"_s));
        MainWindow& w = startWindow();
        w.action(u"actionBackup"_s)->trigger();
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.startsWith(
            u"Резервная копия базы данных программы успешно создана как"_s));
        QVERIFY(QFileInfo::exists(
            Maintenance::backupFilePath(m_program->path(u"copies"_s), QDate::currentDate())));
    }

    // The toolbar is built from the ToolBar table: visible rows in order of position, with a
    // separator where a position is skipped and one after the last button.
    void toolBarFromTheDatabase()
    {
        MainWindow& w = startWindow();
        // Describes the toolbar as a list of command names with "|" for a separator. The name is
        // read from a property, since the toolbar's actions are objects of their own and not the
        // menu commands.
        auto layout = [&] {
            QStringList list;
            for (QAction* a : w.commandBar()->actions())
                list << (a->isSeparator() ? u"|"_s : a->property("buttonName").toString());
            return list;
        };
        // The rows of a new database: positions 1 2 3 5 6 8 10 11 13 14 16.
        QCOMPARE(layout(),
                 QStringList({u"actionAddDevice"_s, u"actionProperties"_s, u"actionDetails"_s, u"|"_s,
                              u"actionMarkRepaired"_s, u"actionIssue"_s, u"|"_s, u"actionDelete"_s, u"|"_s,
                              u"actionDocGetting"_s, u"actionDocSending"_s, u"|"_s, u"actionFind"_s,
                              u"actionClients"_s, u"|"_s, u"actionCalculator"_s, u"|"_s}));
        // Button and hint come from the command of the first row, and icon 0 is the picture stored
        // for that row.
        QAction* first = w.commandBar()->actions().first();
        QCOMPARE(first->toolTip(), u"Добавление устройства в ремонт"_s);
        QCOMPARE(first->icon().cacheKey(), ImageList::icon(0).cacheKey());
        // The spy sits on the menu command while the click goes to the toolbar button, so the
        // count shows that the button passes the click on.
        QSignalSpy added(w.action(u"actionAddDevice"_s), &QAction::triggered);
        QTest::mouseClick(w.commandBar()->widgetForAction(first), Qt::LeftButton);
        QCOMPARE(added.size(), 1);

        // A changed configuration and a button naming no command.
        w.database().exec(u"UPDATE ToolBar SET Visible = false"_s);
        w.database().exec(
            u"UPDATE ToolBar SET Visible = true, Position = 1 WHERE ButtonName = 'actionRefresh'"_s);
        w.database().exec(u"UPDATE ToolBar SET Visible = true, Position = 2, ButtonName = 'noSuchCommand' "
                          u"WHERE ButtonName = 'actionHelp'"_s);
        // Changing the table alone does not alter the toolbar; it has to be built again.
        w.buildToolBar();
        // Positions 1 and 2 are adjacent, so no separator stands between the two buttons, only the
        // one at the end. A row with an unknown command still gets its button.
        QCOMPARE(layout(), QStringList({u"actionRefresh"_s, u"noSuchCommand"_s, u"|"_s}));
        // A button naming no command would do nothing: it is greyed.
        QVERIFY(w.commandBar()->actions().at(0)->isEnabled());
        QVERIFY(!w.commandBar()->actions().at(1)->isEnabled());

        // With no visible rows the toolbar is empty.
        w.database().exec(u"UPDATE ToolBar SET Visible = false"_s);
        w.buildToolBar();
        QVERIFY(w.commandBar()->actions().isEmpty());
    }

    // A toolbar button follows the enabled state of its command at once, in both directions, and
    // does not affect the other buttons.
    void toolBarFollowsTheMenus()
    {
        MainWindow& w = startWindow();
        // Finds the toolbar's own action for a command by the stored name; the result is nullptr
        // if the toolbar has no such button.
        auto button = [&](const QString& command) -> QAction* {
            for (QAction* a : w.commandBar()->actions())
                if (a->property("buttonName").toString() == command)
                    return a;
            return nullptr;
        };
        // Without an order in the table the command would be greyed from the start, and disabling
        // it would change nothing.
        addOrder(w);
        w.action(u"actionDelete"_s)->setEnabled(false);
        QVERIFY(!button(u"actionDelete"_s)->isEnabled());
        QVERIFY(button(u"actionAddDevice"_s)->isEnabled());
        w.action(u"actionDelete"_s)->setEnabled(true);
        QVERIFY(button(u"actionDelete"_s)->isEnabled());
    }

    // Compaction has to let go of the database to work on the file, so after a failure the window
    // must be connected and usable again.
    void failedCompactionLeavesTheWindowConnected()
    {
        damageDetails(m_program->folder.defaultDatabasePath());
        MainWindow& w = startWindow();
        w.show();
        // From the menu the error leaves the command as an exception, whereas at exit the same
        // failure is turned into a message.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, w.action(u"actionCompact"_s)->trigger());
        QVERIFY(w.isEnabled());
        QVERIFY(w.database().isOpen());
        // The query shows that the connection really works, which isOpen() alone would not prove.
        QCOMPARE(w.database().scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 0);
    }

    // Both commands replace the database file under the running window, so the checks after each
    // are about the window being enabled and connected again.
    void restoreAndCompactCommandsReconnect()
    {
        m_program->settings().set(keys::BackupDir, m_program->path(u"copies"_s));
        MainWindow& w = startWindow();
        w.show();
        w.action(u"actionBackup"_s)->trigger();
        // Added after the backup was made, so it is not in the copy: a count of 0 after the
        // restore shows that the copy's content is in use.
        addBinOrder(w.database(), 1);

        scripted().clear();
        // The restore command asks for a file; the queued name takes the place of the user's
        // choice.
        scripted().fileNames.enqueue(
            Maintenance::backupFilePath(m_program->path(u"copies"_s), QDate::currentDate()));
        w.action(u"actionRestoreBackup"_s)->trigger();
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(!scripted().messages[0].warning);
        QVERIFY(w.isEnabled());
        QVERIFY(w.database().isOpen());
        QCOMPARE(w.database().scalar(u"SELECT COUNT(*) FROM MainTable"_s).toInt(), 0);

        scripted().clear();
        w.action(u"actionCompact"_s)->trigger();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].caption, u"Сжатие базы данных"_s);
        QVERIFY(w.isEnabled());
        QVERIFY(w.database().isOpen());
        // Writing one more order shows that the connection after the compaction can be written to
        // and not only read.
        addBinOrder(w.database(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the definition.
KORVEL_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
