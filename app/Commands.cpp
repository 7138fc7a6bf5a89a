/*
 * Connects the main window's menu and toolbar actions to handlers that run the dialogs, documents,
 * reports and order operations behind them. Handlers that work on an order take the record from
 * the main table, run a dialog or a database operation, and then redraw what that may have
 * changed. Commands that change an order's status check the account's rights first, then check
 * that the order still belongs to the list shown, and pass its state as read to the write. The
 * notification service exists once startNotifications has run, so handlers test its pointer before
 * waking it. Commands that dial borrow the modem port from the caller listener and hand it back
 * when the line is free.
 */
#include "app/Commands.h"

#include "app/CounterPrintCommands.h"

#include "app/DocumentOutput.h"

#include "access/Login.h"
#include "access/Rights.h"
#include "access/Security.h"
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "documents/DocumentGenerator.h"
#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/ReferenceListExport.h"
#include "notify/CallerIdListener.h"
#include "notify/CallerLookup.h"
#include "notify/GsmModem.h"
#include "notify/NotifyService.h"
#include "notify/gui/CallerWindow.h"
#include "notify/gui/ManualMessageDialog.h"
#include "notify/gui/MessageTemplatesDialog.h"
#include "notify/gui/NotifySettingsPage.h"
#include "notify/gui/OutboxWindow.h"
#include "photos/PhotoExport.h"
#include "photos/PhotoSettingsPage.h"
#include "photos/PhotoStore.h"
#include "reference/AppType.h"
#include "reference/ChangeClientInfo.h"
#include "reference/Clients.h"
#include "reference/ClientsBook.h"
#include "reference/Firms.h"
#include "reference/Users.h"
#include "register/GridColumns.h"
#include "register/MainTableModel.h"
#include "register/OrderAttribute.h"
#include "register/gui/FilterPanel.h"
#include "register/gui/MainGrid.h"
#include "register/intake/AddingDialog.h"
#include "register/intake/PropertiesDialog.h"
#include "register/operations/DetailsDialog.h"
#include "register/operations/MarkRepairedDialog.h"
#include "register/operations/OrderOperations.h"
#include "register/operations/SendingDialog.h"
#include "reports/EarnReport.h"
#include "reports/GoodWork.h"
#include "reports/MasterReport.h"
#include "settings/Settings.h"
#include "settings/editors/ConfigDialog.h"
#include "tools/CalculatorDialog.h"
#include "tools/ClientDial.h"
#include "tools/FindThat.h"
#include "tools/MailMessage.h"
#include "tools/Modem.h"
#include "tools/Phone.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace korvel {

// The window's actions and its main table must exist before this runs, because both are looked up
// here once. The notification service is not created here, so the handlers below have to work
// without it.
Commands::Commands(MainWindow* window) : QObject(window), m_window(window)
{
    // An action the window does not have is skipped, so its command stays unconnected and the
    // others still work. A misspelt name therefore gives no error here.
    auto on = [this](const QString& name, auto handler) {
        if (QAction* a = m_window->action(name))
            connect(a, &QAction::triggered, this, handler);
    };
    on(u"actionAddDevice"_s, &Commands::addDevice);
    on(u"actionProperties"_s, &Commands::properties);
    on(u"actionExport"_s, &Commands::exportTable);
    on(u"actionAccounts"_s, &Commands::accounts);
    on(u"actionSettings"_s, &Commands::settings);
    on(u"actionYearReport"_s, &Commands::yearReport);
    on(u"actionSalary"_s, &Commands::salary);
    on(u"actionStatistics"_s, &Commands::statistics);
    on(u"actionFind"_s, &Commands::find);
    on(u"actionCalculator"_s, [this] {
        CalculatorDialog calculator(m_window->settings(), m_window);
        calculator.exec();
    });
    // The phone book can dial, so it runs inside lendModemPort; otherwise it would meet the caller
    // listener on the same port.
    on(u"actionPhoneBook"_s, [this] {
        lendModemPort([this] { Phone::run(m_window, m_window->database(), m_window->settings()); });
    });
    on(u"actionDialer"_s,
       [this] { lendModemPort([this] { ClientDial::run(m_window, m_window->settings()); }); });
    on(u"actionOutbox"_s, [this] {
        OutboxWindow outbox(m_window->database(), 0, m_window);
        // A requeued message wakes the service at once. The pointer is tested when the signal
        // arrives, not when the dialog opens.
        connect(&outbox, &OutboxWindow::requeued, m_window, [this] {
            if (m_notify)
                m_notify->poke();
        });
        outbox.exec();
    });
    // Templates can be edited with no order selected: the dialog then gets order id 0. Writing to
    // a client, below, needs an order and stops without one.
    on(u"actionMessageTemplates"_s, [this] {
        const QSqlRecord current = order();
        MessageTemplatesDialog dialog(m_window->database(), m_window->settings(),
                                      current.isEmpty() ? 0 : current.value(u"Id"_s).toLongLong(), m_window);
        dialog.exec();
    });
    on(u"actionWriteToClient"_s, [this] {
        const QSqlRecord current = order();
        if (current.isEmpty())
            return;
        ManualMessageDialog dialog(m_window->database(), m_window->settings(),
                                   current.value(u"Id"_s).toLongLong(), m_window);
        // The service is woken after an accepted dialog; a cancelled one leaves nothing new to
        // send.
        if (dialog.exec() == QDialog::Accepted && m_notify)
            m_notify->poke();
    });
    on(u"actionDialHome"_s, [this] {
        lendModemPort([this] {
            ClientDial::runForClient(m_window, m_window->database(), m_window->settings(), order(), true);
        });
    });
    on(u"actionDialWork"_s, [this] {
        lendModemPort([this] {
            ClientDial::runForClient(m_window, m_window->database(), m_window->settings(), order(), false);
        });
    });
    on(u"actionFeedback"_s, [this] {
        MailMessage letter(m_window->settings(), m_window->folder().errorLogPath(), m_window);
        letter.exec();
    });
    on(u"actionLock"_s, &Commands::lock);
    // Both extra pages are registered at construction, so they are in place before openSettings
    // first runs the dialog.
    ConfigDialog::addPage(u"pageNotifyButton"_s, u"Оповещения"_s, [](Settings& settings, QWidget* parent) {
        auto* page = new NotifySettingsPage(parent);
        page->load(settings);
        return page;
    });
    ConfigDialog::addPage(u"pagePhotosButton"_s, u"Снимки"_s, [](Settings& settings, QWidget* parent) {
        return new PhotoSettingsPage(settings, parent);
    });
    m_counterPrint = new CounterPrintCommands(m_window);
    for (const char16_t* name :
         {u"actionDocGetting", u"actionDocSending", u"actionDocAttention", u"actionDocSuccess"}) {
        // The document's tag travels in the action's data. An action without data would give 0,
        // because toInt on an empty QVariant returns 0.
        QAction* a = m_window->action(QString::fromUtf16(name));
        if (a)
            connect(a, &QAction::triggered, this, [this, a] { document(a->data().toInt()); });
    }
    // The way documents leave the program: the setting, switched from the menu as well.
    auto* ways = new QActionGroup(this);
    for (const char16_t* name : {u"actionOutputAutomatic", u"actionOutputSpreadsheet", u"actionOutputPreview",
                                 u"actionOutputPrint", u"actionOutputPdf"}) {
        QAction* a = m_window->action(QString::fromUtf16(name));
        if (!a)
            continue;
        a->setCheckable(true);
        ways->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, a] { m_window->settings().set(keys::DocumentOutput, a->data().toInt()); });
    }
    // The ticks are set each time the menu opens, because the setting can change elsewhere.
    // setChecked emits toggled and not triggered, so ticking an action here does not write the
    // setting back.
    if (QMenu* output = m_window->findChild<QMenu*>(u"menuDocumentOutput"_s))
        connect(output, &QMenu::aboutToShow, this, [this, ways] {
            const int way = m_window->settings().get(keys::DocumentOutput);
            for (QAction* a : ways->actions())
                a->setChecked(a->data().toInt() == way);
        });
    on(u"actionMarkRepaired"_s, &Commands::markRepaired);
    on(u"actionIssue"_s, &Commands::issue);
    on(u"actionDelete"_s, &Commands::deleteOrder);
    on(u"actionRestore"_s, &Commands::restoreOrder);
    on(u"actionReturnToRework"_s, &Commands::returnToRework);
    on(u"actionWarrantyReturn"_s, &Commands::warrantyReturn);
    on(u"actionDetails"_s, &Commands::details);
    on(u"actionStaff"_s, &Commands::staff);
    on(u"actionFirms"_s, &Commands::firms);
    on(u"actionTypes"_s, &Commands::types);
    on(u"actionClients"_s, &Commands::clients);
    on(u"actionClientProperties"_s, &Commands::clientProperties);
    on(u"actionBlackList"_s, [this] { markClient(1); });
    on(u"actionWhiteList"_s, [this] { markClient(2); });
    on(u"actionClearMarks"_s, [this] { markClient(0); });
    // The table's pointer is captured by the three lambdas below, so the window must keep this
    // same controller for as long as the actions can fire.
    MainTableController* table = m_window->mainTable();
    on(u"actionToggleFilterPanel"_s, [table] { table->filterPanel()->toggle(); });
    on(u"actionVisibleColumns"_s, [table] { table->openColumnChooser(); });
    on(u"actionToolBarConfig"_s, [table] { table->openToolBarEditor(); });
}

// The record is empty when no order is current, so callers that need an order test isEmpty before
// reading fields from it.
QSqlRecord Commands::order() const
{
    return m_window->mainTable()->currentOrder();
}

// For commands that change an order's status. The id comes from the grid and the state from the
// record; if that state does not fit the selection mode shown, the user is told, the table is
// refreshed and an empty record stops the caller. For example, an order whose record says it is in
// the bin, while the window still lists another mode, is not acted on.
QSqlRecord Commands::orderAsListed()
{
    const qint64 id = m_window->mainTable()->grid()->currentOrder();
    if (id == 0)
        return {};
    const QSqlRecord current = order();
    if (OrderOperations::listedIn(OrderOperations::stateOf(current), m_window->state().selectionMode))
        return current;
    // The id read from the grid is passed on, so the message names the row the user had chosen.
    afterStatusOperation(false, id);
    return {};
}

// Ends a status operation. A false result means that the write did not happen, and the user is
// told before the refresh; the table is refreshed in both cases, so a stale row does not stay on
// screen.
void Commands::afterStatusOperation(bool done, qint64 order)
{
    if (!done)
        OrderOperations(m_window->database()).tellChanged(order);
    m_window->refreshMainTable();
}

int Commands::accountType() const
{
    return m_window->state().accountType;
}

// Captures the window and not this object, so the callback depends on the window's lifetime alone.
// The caption is passed empty; captionProgress is the variant for callers that supply one.
std::function<void(int)> Commands::percentProgress() const
{
    return [window = m_window](int percent) { window->setProgress(percent, QString()); };
}

std::function<void(int, const QString&)> Commands::captionProgress() const
{
    return
        [window = m_window](int percent, const QString& caption) { window->setProgress(percent, caption); };
}

// An empty setting falls back to a folder derived from the program's folder. Documents, reference
// list exports and the removal of old files all come through here, so they agree on the place.
QString Commands::outputFolder() const
{
    const QString configured = m_window->settings().get(keys::OutputFolder);
    return configured.isEmpty() ? OoxmlSpreadsheet::defaultOutputFolder(m_window->folder().path())
                                : configured;
}

// Makes a new sheet on each call, and the caller owns it. The presenter reads the output setting
// when the filled sheet is presented, so a change made after the sheet was created still counts.
std::unique_ptr<SpreadsheetApplication> Commands::documentSheet() const
{
    auto sheet = std::make_unique<OoxmlSpreadsheet>(outputFolder());
    sheet->setPresenter([window = m_window](OoxmlSpreadsheet& filled) {
        return DocumentOutput(window->settings().get(keys::DocumentOutput), window, window->printerNames())
            .present(filled);
    });
    return sheet;
}

// Documents and exported photos share one folder and one keep period, so changing either setting
// affects both clean-ups.
void Commands::removeOldDocuments()
{
    OoxmlSpreadsheet::removeOldDocuments(outputFolder(), m_window->settings().get(keys::OutputKeepDays));
    PhotoExport::removeOld(outputFolder(), m_window->settings().get(keys::OutputKeepDays));
}

// Disables the whole window, so no other command can be started from it while a document is being
// filled. Each call with true needs a later call with false, or the window stays disabled.
void Commands::setBusy(bool busy)
{
    m_window->setEnabled(!busy);
}

// Lets the intake and properties dialogs open a reference list while they are still open
// themselves. The full command runs, including its refresh of the table behind them; a number
// outside the three cases does nothing.
void Commands::openReferenceList(int which)
{
    switch (ReferenceList(which)) {
    case ReferenceList::Staff:
        staff();
        break;
    case ReferenceList::Types:
        types();
        break;
    case ReferenceList::Firms:
        firms();
        break;
    }
}

void Commands::addDevice()
{
    const qint64 added = AddingDialog::run(
        m_window->database(), m_window->settings(), percentProgress(),
        [this](ReferenceList which) { openReferenceList(int(which)); }, m_window);
    // Zero means that no order was taken in, so there is nothing to select or print.
    if (added == 0)
        return;
    m_window->refreshMainTable();
    // The next command must act on the order just taken in, not on the one highlighted before.
    m_window->mainTable()->selectOrder(added);
    m_counterPrint->afterIntake();
}

// The order is selected again by id after the refresh, because its row may have moved once the
// saved values are shown. A dialog closed without saving leaves the table as it was.
void Commands::properties()
{
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    const qint64 id = current.value(u"Id"_s).toLongLong();
    const bool saved = PropertiesDialog::run(
        m_window->database(), m_window->settings(), m_window->state(), id, percentProgress(),
        [this](ReferenceList which) { openReferenceList(int(which)); }, m_window);
    if (saved) {
        m_window->refreshMainTable();
        m_window->mainTable()->selectOrder(id);
    }
}

// Fills one document for the current order; the tag chooses which. The generator receives
// callbacks and not ready values: they hold the record by value, but attr and db by reference, so
// they must not be called after this method returns.
void Commands::document(int tag)
{
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    Database& db = m_window->database();
    const OrderAttribute attr(db, m_window->settings());
    DocumentGenerator generator(m_window->folder().path(), [this] { return documentSheet(); });
    generator.setProgress(captionProgress());
    generator.setBusy([this](bool busy) { setBusy(busy); });
    const QString made = generator.generate(
        tag,
        {[&attr, current](int code) { return attr.value(current, code); },
         MacroExpander::partsFromDatabase(db, current.value(u"Id"_s).toLongLong()),
         CurrencySuffix(m_window->settings()), [current] { return current.value(u"GetDate"_s).toDate(); },
         [&db, current](int count) {
             return PhotoStore(db).pictures(current.value(u"Id"_s).toLongLong(), PhotoKind::Intake, count);
         }});
    // An empty result means that no document was made, and then the question about the workshop's
    // name would be out of place.
    if (!made.isEmpty())
        askForWorkshopName();
}

// Asks at most once in the life of this object. The flag is set before the question, so answering
// No also silences it; a name made of spaces counts as missing.
void Commands::askForWorkshopName()
{
    if (m_workshopNameAsked || !m_window->settings().get(keys::OrgName).trimmed().isEmpty())
        return;
    m_workshopNameAsked = true;
    if (AskYesNo(u"В настройках не указано название организации, поэтому в шапке документов оно пустое.\n"
                 u"Открыть настройки организации?"_s,
                 u"Документ"_s))
        openSettings(ConfigDialog::OrganizationPage);
}

void Commands::exportTable()
{
    MainGrid* grid = m_window->mainTable()->grid();
    // The remaining rows are loaded first, because both the export and the list of order ids below
    // go by the rows the model holds at that moment.
    grid->model()->fetchAll();
    const QList<GridColumn>& columns = grid->model()->columns();
    QStringList titles;
    QList<int> widths;
    QList<ColumnType> types;
    // The three lists run in parallel: index i is the same column in each, and in the view the
    // widths are read from. Skipping a column in one of them would shift the rest.
    for (int i = 0; i < columns.size(); ++i) {
        titles << columns.at(i).caption;
        widths << grid->view()->columnWidth(i);
        types << columns.at(i).type;
    }
    MainTableExport exporter([this] { return documentSheet(); });
    exporter.setProgress(captionProgress());
    exporter.setBusy([this](bool busy) { setBusy(busy); });
    const QString shown =
        exporter.exportTable(*grid->model(), titles, widths, types, m_window->state().selectionMode);
    // Photos are offered beside the table just exported, for the orders in it, so an export that
    // gave no file ends here.
    if (!shown.isEmpty()) {
        QList<qint64> orders;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            orders << grid->model()->orderId(r);
        PhotoExport::offerBeside(m_window->database(), shown, orders);
    }
}

void Commands::accounts()
{
    Security::run(m_window->database(), m_window->settings(), accountType(), m_window);
}

void Commands::settings()
{
    openSettings(0);
}

// After saving, the colours and the highlight are put in place before the refresh, so the rows are
// drawn with the new values. A cancelled dialog changes none of this.
void Commands::openSettings(int page)
{
    const bool saved = ConfigDialog::run(m_window->settings(), accountType(), m_window, page);
    if (!saved)
        return;
    // Colours and the long-wait highlight are taken when the window applies them.
    ApplyColors(m_window, m_window->settings());
    m_window->state().longWaitHighlight = m_window->settings().get(keys::LongColor);
    m_window->refreshMainTable();
}

void Commands::yearReport()
{
    MasterReport::run(m_window->database(), m_window->settings(), accountType(), captionProgress(), m_window);
}

void Commands::salary()
{
    EarnReport::run(m_window->database(), m_window->settings(), accountType(), captionProgress(), m_window);
}

void Commands::statistics()
{
    GoodWork::run(m_window->database(), m_window->settings(), accountType(), captionProgress(), m_window);
}

void Commands::find()
{
    MainTableController* table = m_window->mainTable();
    // The search dialog gets functions for the window's state and sort order, so it can read them
    // as they are at the time of a search, even after a hit has switched the list.
    FindThat::run(
        m_window, m_window->database(), m_window->settings(), [this] { return m_window->state(); },
        [this, table] {
            return GridColumns::sortSqlFor(table->grid()->model()->columns(), m_window->state().sortColumn);
        },
        [this, table](qint64 id, int status, bool erased) {
            if (status != 0) {
                // A hit outside the list shown: show every month and year of its mode.
                m_window->showPeriod(0, 0);
                // An erased order goes to the bin list whatever its status: status 3 with erased
                // true opens ModeBin, while the same status with erased false opens mode 3. The
                // status number is used directly as the selection mode, so the two numberings must
                // stay in step.
                m_window->setSelectionMode(erased ? int(ModeBin) : status);
            }
            // Selection comes last, because the row has to be in the list before it can be found.
            // An id of 0 switches the list without selecting anything.
            if (id != 0)
                table->selectOrder(id);
        });
}

// The result goes to the window untested, so applyLogin has to cope with each outcome of the lock
// dialog.
void Commands::lock()
{
    const LoginResult r = Login::lock(m_window->database(), m_window->settings(), m_window);
    m_window->applyLogin(r);
}

// A second call returns at once, so there is one service and one set of connections. Its signals
// are connected before start, so the result of the first pass is not missed.
void Commands::startNotifications()
{
    if (m_notify)
        return;
    m_notify = new NotifyService(m_window->database().params(), m_window->settings().path(),
                                 m_window->folder().path(), m_window);
    // Builds one status line from a pass. With 2 sent and 1 failed, both parts appear, joined by
    // "; ". With nothing sent or failed but an error reported, the second part stands alone; with
    // 2 sent and none failed, errors are not shown. The second part carries the text of the first
    // error, not a count.
    connect(m_notify, &NotifyService::passDone, m_window,
            [this](int, int sent, int failed, const QStringList& errors) {
                QString text;
                if (sent > 0)
                    text = u"Отправлено сообщений клиентам: %1"_s.arg(sent);
                if (failed > 0 || (sent == 0 && !errors.isEmpty()))
                    text += (text.isEmpty() ? QString() : u"; "_s) +
                            u"не отправлено: %1 (Сервис → Оповещения клиентов → Исходящие сообщения)"_s.arg(
                                errors.value(0));
                if (!text.isEmpty())
                    m_window->statusBar()->showMessage(text, 15000);
            });
    m_notify->start();
    // Without this setting the method ends here, and neither the listener nor the ringing signal
    // is set up.
    if (!m_window->settings().get(keys::GsmCallerId))
        return;
    const GsmConfig modem = GsmConfig::read(m_window->settings());
    QString error;
    // A port that cannot be opened is reported in the status bar and does not stop the service,
    // which goes on sending.
    if (!m_notify->listenForCalls(modem.device, modem.speed, &error))
        m_window->statusBar()->showMessage(error, 15000);
    connect(m_notify, &NotifyService::ringing, m_window, [this](const QString& number) {
        // The window is made at the first call and reused afterwards. Its openOrder signal is
        // connected in the same branch; connecting it on each ring would open the properties
        // dialog several times for one click.
        if (!m_caller) {
            m_caller = new CallerWindow(m_window);
            connect(m_caller, &CallerWindow::openOrder, m_window, [this](qint64 id) {
                // The order is opened by the id the caller window gives, not by the row selected
                // in the table, which may be another client's.
                PropertiesDialog::run(
                    m_window->database(), m_window->settings(), m_window->state(), id, percentProgress(),
                    [this](ReferenceList which) { openReferenceList(int(which)); }, m_window);
                m_window->refreshMainTable();
            });
        }
        m_caller->showCall(number, CallerLookup(m_window->database(), m_window->settings()).find(number));
    });
}

// Runs the dialing code with the caller listener paused. The listener is brought back only if it
// was listening beforehand, so one that was off stays off; with no service running, the code is
// simply called.
void Commands::lendModemPort(const std::function<void()>& dial)
{
    CallerIdListener* listener = m_notify ? m_notify->listener() : nullptr;
    const bool listening = listener && listener->listening();
    if (listening)
        listener->pause();
    dial();
    if (listening)
        listenWhenModemFree();
}

// Checks every 3 seconds until the modem is released, and then resumes the listener. A single-shot
// timer keeps the window responsive meanwhile, and since the window is its context object, the
// check is dropped if the window is destroyed. The listener is fetched anew after the wait instead
// of being held across it.
void Commands::listenWhenModemFree()
{
    // The dialer keeps the port until someone hangs up, whichever window that is.
    if (Modem::shared().holding()) {
        QTimer::singleShot(3000, m_window, [this] { listenWhenModemFree(); });
        return;
    }
    if (CallerIdListener* listener = m_notify ? m_notify->listener() : nullptr)
        listener->resume();
}

// Rights are checked first, then the order's place in the list, then two conditions on its
// contents: a master must be set, and an empty parts list must be confirmed.
void Commands::markRepaired()
{
    if (!Rights::check(Command::MarkRepaired, accountType()))
        return;
    const QSqlRecord current = orderAsListed();
    if (current.isEmpty())
        return;
    const OrderAttribute attr(m_window->database(), m_window->settings());
    if (attr.value(current, OrderSummaryCode::MasterShort).isEmpty()) {
        ShowInfo(u"Вы все еще не поставили мастера, ответственного за ремонт данного устройства!"_s,
                 u"Внимание"_s, true);
        return;
    }
    // The question is asked only when the count is the text "0". Yes opens the parts list and ends
    // this command, so marking the order has to be started again; No goes on with the repair
    // dialog.
    if (attr.value(current, OrderSummaryCode::PartsCount) == u"0" &&
        AskYesNo(u"Вы не использовали ни одной детали для ремонта данного устройства?\n"
                 u"Хотите ли вы редактировать список деталей?"_s,
                 u"Внимание"_s)) {
        details();
        return;
    }
    MarkRepairedDialog dialog(m_window->database(), m_window->settings(), current, m_window);
    dialog.exec();
    // The dialog's result is not looked at: the service is woken and the table refreshed even
    // after a cancel.
    if (m_notify)
        m_notify->poke();
    m_window->refreshMainTable();
}

void Commands::issue()
{
    if (!Rights::check(Command::IssueOrder, accountType()))
        return;
    const QSqlRecord current = orderAsListed();
    if (current.isEmpty())
        return;
    SendingDialog dialog(m_window->database(), m_window->settings(), current, m_window);
    dialog.exec();
    if (m_notify)
        m_notify->poke(); // what was queued for the collected device is cancelled
    m_window->refreshMainTable();
}

void Commands::deleteOrder()
{
    if (!Rights::check(Command::DeleteOrder, accountType()))
        return;
    const QSqlRecord current = orderAsListed();
    if (current.isEmpty())
        return;
    OrderOperations ops(m_window->database());
    // The write holds the order as it was read here, before the question.
    const RowGuard asked = OrderOperations::stateOf(current);
    bool done = false;
    // The list shown decides what deletion means: in the bin the order is removed for good,
    // elsewhere it moves to the bin. The permanent case has No as its default answer, so pressing
    // Enter by habit does not delete.
    if (m_window->state().selectionMode == ModeBin) {
        if (!AskYesNo(u"Вы действительно хотите удалить аппарат из корзины?"_s, u"Внимание"_s,
                      DefaultAnswer::No))
            return;
        done = ops.deleteForGood(asked);
    } else {
        if (!AskYesNo(u"Вы действительно хотите удалить аппарат в корзину?"_s, u"Внимание"_s))
            return;
        done = ops.deleteToBin(asked, m_window->settings().get(keys::TrashHowMuch));
    }
    afterStatusOperation(done, asked.id());
}

// Works in the bin list alone; in other modes it returns without a message, before the order is
// read.
void Commands::restoreOrder()
{
    if (!Rights::check(Command::RestoreOrder, accountType()))
        return;
    if (m_window->state().selectionMode != ModeBin)
        return;
    const QSqlRecord current = orderAsListed();
    if (current.isEmpty())
        return;
    const RowGuard asked = OrderOperations::stateOf(current);
    afterStatusOperation(OrderOperations(m_window->database()).restoreFromBin(asked), asked.id());
}

void Commands::returnToRework()
{
    if (!Rights::check(Command::ReturnToRework, accountType()))
        return;
    const QSqlRecord current = orderAsListed();
    // The empty check stands first, so no question is asked when there is no order to return. The
    // record was read before the question, and the guard made from it below holds the state the
    // user was asked about.
    if (current.isEmpty() ||
        !AskYesNo(u"Вы действительно хотите вернуть аппарат в доработку?"_s, u"Внимание"_s))
        return;
    const RowGuard asked = OrderOperations::stateOf(current);
    afterStatusOperation(OrderOperations(m_window->database()).returnToRework(asked), asked.id());
    if (m_notify)
        m_notify->poke();
}

void Commands::warrantyReturn()
{
    if (!Rights::check(Command::WarrantyReturn, accountType()))
        return;
    const QSqlRecord current = orderAsListed();
    if (current.isEmpty() ||
        !AskYesNo(u"Вы действительно хотите возвратить аппарат по гарантии?"_s, u"Внимание"_s))
        return;
    const RowGuard asked = OrderOperations::stateOf(current);
    // The operation returns a number, and any value but 0 counts as done; on 0 the user is told
    // about the order the question was about.
    afterStatusOperation(OrderOperations(m_window->database()).returnUnderWarranty(asked) != 0, asked.id());
}

// Takes the order through order() and not orderAsListed(), so the parts open whatever list the
// order now belongs to. The rights check is repeated when markRepaired calls this, because the two
// commands have separate rights.
void Commands::details()
{
    if (!Rights::check(Command::Details, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    DetailsDialog dialog(m_window->database(), m_window->settings(), current.value(u"Id"_s).toLongLong(),
                         accountType(), m_window);
    dialog.exec();
    // The hint counts the order's parts.
    m_window->mainTable()->grid()->dropHints();
}

void Commands::afterReferenceBook()
{
    m_window->mainTable()->refillFilterTree();
    m_window->refreshMainTable();
}

// Users::run reports whether a refresh is needed. The firms and types dialogs below give no such
// answer here, so those two commands refresh each time.
void Commands::staff()
{
    if (Users::run(m_window->database(), m_window->settings(), accountType(), m_window, percentProgress()))
        afterReferenceBook();
}

void Commands::firms()
{
    Firms dialog(m_window->database(), m_window->settings(), accountType(), m_window);
    dialog.setProgress(percentProgress());
    // The rows passed by the dialog are ignored: the export reads from the database. The sheet is
    // made directly, without documentSheet's presenter, so the output setting is not applied here.
    // It is a local object, and the export has to finish before the lambda returns.
    dialog.setSpreadsheetExport([this](const QList<ListLine>&) {
        OoxmlSpreadsheet sheet(outputFolder());
        ReferenceListExport::exportFirms(sheet, m_window->database(), captionProgress());
    });
    dialog.exec();
    afterReferenceBook();
}

void Commands::types()
{
    AppType dialog(m_window->database(), m_window->settings(), m_window);
    dialog.setProgress(percentProgress());
    dialog.setSpreadsheetExport([this](const QStringList&) {
        OoxmlSpreadsheet sheet(outputFolder());
        ReferenceListExport::exportTypes(sheet, m_window->database(), captionProgress());
    });
    dialog.exec();
    afterReferenceBook();
}

// Refreshes the table but not the filter tree, unlike the three reference lists above.
void Commands::clients()
{
    Clients dialog(m_window->database(), m_window->settings(), m_window);
    dialog.exec();
    m_window->refreshMainTable();
}

void Commands::clientProperties()
{
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    ChangeClientInfo dialog(m_window->database(), m_window->settings(),
                            current.value(u"ClientId"_s).toLongLong(), m_window);
    dialog.exec();
    m_window->refreshMainTable();
}

// Marks the client of the current order, not the order itself: 1 is the black list, 2 the white
// list, and any other value clears both, as actionClearMarks does with 0. The whole table is
// refreshed, since the same client may have other orders in it.
void Commands::markClient(int mark)
{
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    const qint64 client = current.value(u"ClientId"_s).toLongLong();
    Database& db = m_window->database();
    if (mark == 1)
        PutClientOnBlackList(db, client);
    else if (mark == 2)
        PutClientOnWhiteList(db, client);
    else
        ClearClientMarks(db, client);
    m_window->refreshMainTable();
}

} // namespace korvel
