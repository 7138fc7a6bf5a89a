#include "app/CounterPrintCommands.h"

#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "counterprint/CounterPrintPage.h"
#include "counterprint/CounterPrinting.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "documents/OoxmlSpreadsheet.h"
#include "register/OrderAttribute.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString outputFolderOf(const Settings& settings, const QString& programFolder)
{
    const QString configured = settings.get(keys::OutputFolder);
    return configured.isEmpty() ? OoxmlSpreadsheet::defaultOutputFolder(programFolder) : configured;
}

} // namespace

CounterPrintCommands::CounterPrintCommands(MainWindow* window) : QObject(window), m_window(window)
{
    if (QAction* a = m_window->action(u"actionLabel"_s))
        connect(a, &QAction::triggered, this, &CounterPrintCommands::label);
    for (const char16_t* name : {u"actionRollGetting", u"actionRollSending"})
        if (QAction* a = m_window->action(QString::fromUtf16(name)))
            connect(a, &QAction::triggered, this, [this, a] { receipt(a->data().toInt()); });
    ConfigDialog::addPage(u"pageCounterPrintButton"_s, u"Принтеры чеков и этикеток"_s,
                          [program = window->folder().path()](Settings& settings, QWidget* parent) {
                              return new CounterPrintPage(settings, outputFolderOf(settings, program),
                                                          parent);
                          });
}

CounterPrinting CounterPrintCommands::printing() const
{
    return CounterPrinting(m_window->settings(), m_window->folder().documentsDir(),
                           outputFolderOf(m_window->settings(), m_window->folder().path()), m_window);
}

template <typename Print> void CounterPrintCommands::withCurrentOrder(Print print)
{
    const QSqlRecord current = m_window->mainTable()->currentOrder();
    if (current.isEmpty())
        return;
    Database& db = m_window->database();
    const OrderAttribute attr(db, m_window->settings());
    const DocumentGenerator::Order order{
        [&attr, current](int code) { return attr.value(current, code); },
        MacroExpander::partsFromDatabase(db, current.value(u"Id"_s).toLongLong()),
        CurrencySuffix(m_window->settings()), [current] { return current.value(u"GetDate"_s).toDate(); }};
    // The document is filled here, before the attributes go; the printing goes on alone.
    print(order);
}

void CounterPrintCommands::afterIntake()
{
    withCurrentOrder([this](const DocumentGenerator::Order& order) { printing().afterIntake(order); });
}

void CounterPrintCommands::label()
{
    withCurrentOrder([this](const DocumentGenerator::Order& order) { printing().askAndPrintLabels(order); });
}

void CounterPrintCommands::receipt(int tag)
{
    const CounterDocument::Kind kind = tag == DocumentGenerator::Sending
                                           ? CounterDocument::ReceiptOnIssue
                                           : CounterDocument::ReceiptOnAcceptance;
    withCurrentOrder(
        [this, kind](const DocumentGenerator::Order& order) { printing().printReceipt(kind, order); });
}

} // namespace korvel
