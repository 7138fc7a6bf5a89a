#pragma once

// The main window's commands that act on the current order, on its client and on the
// reference books. Each checks the account's rights when it starts, asks what it must,
// runs its dialog or operation and refreshes the main table when it changed something.

#include <QObject>
#include <QSqlRecord>
#include <functional>
#include <memory>

namespace korvel {

class CallerWindow;
class CounterPrintCommands;
class NotifyService;

class MainWindow;
class SpreadsheetApplication;

class Commands : public QObject
{
    Q_OBJECT

public:
    explicit Commands(MainWindow* window);

    void addDevice();
    void properties();
    void document(int tag);
    void exportTable();
    void accounts();
    void settings();
    void yearReport();
    void salary();
    void statistics();
    void find();
    void lock();
    // At start: old documents leave the output folder (they carry clients' data).
    void removeOldDocuments();

    void markRepaired();
    void issue();
    void deleteOrder();
    void restoreOrder();
    void returnToRework();
    void warrantyReturn();
    void details();

    void staff();
    void firms();
    void types();
    void clients();
    void clientProperties();
    void markClient(int mark); // 1 black list, 2 white list, 0 no mark
    // The desk's sender of SMS and e-mail to clients, on its own thread.
    void startNotifications();

private:
    // The current order, or an empty record when the table is empty.
    QSqlRecord order() const;
    // The current order as it stands now, when it still belongs to the list it was chosen
    // from; otherwise an empty record, the desk told that another desk moved it on and the
    // list read again.
    QSqlRecord orderAsListed();
    // After a status operation: tells the desk when it was refused, then reads the list again.
    void afterStatusOperation(bool done, qint64 order);
    int accountType() const;
    void afterReferenceBook();
    void openReferenceList(int which);
    QString outputFolder() const;
    // The workbook a document or an export is written into; shown the way the settings say.
    std::unique_ptr<SpreadsheetApplication> documentSheet() const;
    // Once a run, after a document is made without the workshop's name in its header.
    void askForWorkshopName();
    void openSettings(int page);
    // The status-bar progress, for windows that report a percent or a percent and a caption.
    std::function<void(int)> percentProgress() const;
    std::function<void(int, const QString&)> captionProgress() const;
    void setBusy(bool busy);
    // The dialer's turn on the modem's port: the caller-ID listener lets it go, and takes
    // it back once the dialer has hung up.
    void lendModemPort(const std::function<void()>& dial);
    void listenWhenModemFree();

    MainWindow* m_window;
    CounterPrintCommands* m_counterPrint = nullptr;
    bool m_workshopNameAsked = false;
    NotifyService* m_notify = nullptr;
    CallerWindow* m_caller = nullptr;
};

} // namespace korvel
