#pragma once

// The main window owns, for the whole run, the database connection, the settings file, the
// state of the main table and the maintenance routines. Every command of the program
// starts from one of its actions: the main menu, the grid's popup menu (whose items run the
// main menu's actions), the toolbar built from the database, and the mode buttons.
//
// Creation happens in two steps: the constructor builds the widgets and the command table;
// start() runs the start sequence (single-copy guard, settings, database, main table,
// scheduled backup, login) and says whether the program may go on.
//
// The main table's own pieces (grid, filter panel, month and year menus) live in the
// register library; prepareMainTable() and refreshMainTable() are where they plug in.

#include "app/ProgramFolder.h"
#include "register/MainState.h"

#include <QMainWindow>
#include <QPointer>
#include <QPrinterInfo>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>
#include <memory>

class QButtonGroup;
class QMenu;
class QLineEdit;
class QToolBar;
class QToolButton;

namespace korvel {

struct ConnectionParams;
struct LoginResult;
class Commands;
class Database;
class InstanceGuard;
class MainTableController;
class ChangeWatch;
class ConnectionKeeper;
class LiveRefresh;
class Maintenance;
class Settings;
class Splash;
class StatusPanel;
class TrayIcon;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(ProgramFolder folder, Splash* splash = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr const char16_t* Caption = u"Корвель v2.06";

    // The start sequence; false when the program is to end (another copy runs, or there is
    // no database). Errors of the database reach the caller as exceptions.
    bool start();
    bool isStarted() const { return m_started; }

    // Routines the other windows call.
    void refreshMainTable();
    void setProgress(int percent, const QString& caption);

    Database& database() { return *m_db; }
    Settings& settings() { return *m_settings; }
    MainState& state() { return m_state; }
    Maintenance& maintenance() { return *m_maintenance; }
    const ProgramFolder& folder() const { return m_folder; }

    StatusPanel* statusPanel() const { return m_status; }
    // The grid, its model and the filter panel; null before the start sequence.
    MainTableController* mainTable() const { return m_table; }
    // Where the grid, the filter panel and the empty-table panel go.
    QWidget* tableArea() const { return m_tableArea; }
    QMenu* gridPopup() const { return m_gridPopup; }
    QToolBar* commandBar() const { return m_toolBar; }
    // Where a receipt number is typed or scanned to find its order.
    QLineEdit* receiptEdit() const { return m_receiptEdit; }
    TrayIcon* trayIcon() const { return m_tray; }
    // Whether the desktop shows a notification area; tests stand in for the desktop.
    void setTrayAvailable(std::function<bool()> available) { m_trayAvailable = std::move(available); }
    // The installed printers' names; tests stand in for the print system.
    void setPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }
    const std::function<QStringList()>& printerNames() const { return m_printerNames; }
    QToolButton* modeButton(int mode) const;
    // A menu action by its object name ("actionRefresh"), or null.
    QAction* action(const QString& objectName) const;

    // The quick-launch toolbar from the database's visible ToolBar rows (at start and after
    // its editor applies a change). Each button is greyed whenever its command is.
    void buildToolBar();

    // Commands of this window.
    void setSelectionMode(int mode);
    // Sets the month and year labels to "все месяца" and "все года".
    // The month and year filters and their labels; 0 stands for every month or year.
    void showPeriod(int month, int year);
    void showHelp();
    void printerSetup();
    void showAbout();
    void backupNow();
    void restoreBackup();
    void compactDatabase();
    void restoreFromTray();
    // Takes the outcome of a login: the account's rights and title, or the end of the program.
    void applyLogin(const LoginResult& result);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCommands();
    void buildMenus();
    void buildGridPopup();
    void buildCentre();
    void connectCommands();
    void splashStatus(const QString& text);
    bool openDatabase();
    // Opens the register; false when the server could not be reached (logged, not shown).
    bool openRegister();
    static QString serverUnreachable(const ConnectionParams& params);
    void applyAutoFilter();
    // The server connection went away or came back: the status bar says so; once back, the
    // notifications are listened to again and the open windows read afresh.
    void connectionLost();
    void connectionRestored();
    // Another program replaced or moved the register file: the desk is told once, and the
    // new file is opened as soon as no dialog of the program may hold rows of the old one.
    void registerReplaced();
    QSize openingSize() const;
    // The place and size kept in the settings file, kept on a screen that is there now.
    void restorePlacement();
    void rememberPlacement();
    // Runs work with the window disabled and the connection closed, reconnecting after it.
    void withDatabaseClosed(const std::function<void()>& work);

    // Seams filled by the parts that come later.
    void prepareMainTable(); // warranty pass, filter tree, year menu, grid columns
    void closeMainTable();   // before the connection closes
    // False when the person at the desk could not log in and the program must end.
    bool logIn();

    ProgramFolder m_folder;
    QPointer<Splash> m_splash;
    std::unique_ptr<InstanceGuard> m_guard;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<ChangeWatch> m_watch;       // other desks' writes
    std::unique_ptr<ConnectionKeeper> m_keeper; // the server connection
    LiveRefresh* m_live = nullptr;              // shows the writes in the open windows
    std::unique_ptr<Maintenance> m_maintenance;
    MainState m_state;
    bool m_started = false;
    bool m_warrantyPassDue = false;
    bool m_closed = false;
    bool m_toldReplaced = false; // the register file replaced or gone: told once, until reopened
    bool m_toldGone = false;
    bool m_reopening = false;

    StatusPanel* m_status = nullptr;
    QWidget* m_tableArea = nullptr;
    QMenu* m_gridPopup = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLineEdit* m_receiptEdit = nullptr;
    QButtonGroup* m_modeButtons = nullptr;
    TrayIcon* m_tray = nullptr;
    std::function<bool()> m_trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    std::function<QStringList()> m_printerNames = &QPrinterInfo::availablePrinterNames;
    MainTableController* m_table = nullptr;
    Commands* m_commands = nullptr;
};

} // namespace korvel
