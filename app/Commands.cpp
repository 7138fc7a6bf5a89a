#include "app/Commands.h"

#include "access/Rights.h"
#include "app/MainTableController.h"
#include "app/MainWindow.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "reference/AppType.h"
#include "reference/ChangeClientInfo.h"
#include "reference/Clients.h"
#include "reference/ClientsBook.h"
#include "reference/Firms.h"
#include "reference/Users.h"
#include "register/OrderAttribute.h"
#include "register/gui/FilterPanel.h"
#include "register/operations/DetailsDialog.h"
#include "register/operations/MarkRepairedDialog.h"
#include "register/operations/OrderOperations.h"
#include "register/operations/SendingDialog.h"
#include "settings/Settings.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace korvel {

Commands::Commands(MainWindow* window) : QObject(window), m_window(window)
{
    auto on = [this](const QString& name, auto handler) {
        if (QAction* a = m_window->action(name))
            connect(a, &QAction::triggered, this, handler);
    };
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
    MainTableController* table = m_window->mainTable();
    on(u"actionToggleFilterPanel"_s, [table] { table->filterPanel()->toggle(); });
    on(u"actionVisibleColumns"_s, [table] { table->openColumnChooser(); });
    on(u"actionToolBarConfig"_s, [table] { table->openToolBarEditor(); });
}

QSqlRecord Commands::order() const
{
    return m_window->mainTable()->currentOrder();
}

int Commands::accountType() const
{
    return m_window->state().accountType;
}

void Commands::markRepaired()
{
    if (!Rights::check(Command::MarkRepaired, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    const OrderAttribute attr(m_window->database(), m_window->settings());
    if (attr.value(current, OrderAttribute::MasterShort).isEmpty()) {
        ShowInfo(u"Вы все еще не поставили мастера, ответственного за ремонт данного устройства!"_s,
                 u"Внимание"_s, true);
        return;
    }
    if (attr.value(current, OrderAttribute::PartsCount) == u"0" &&
        AskYesNo(u"Вы не использовали ни одной детали для ремонта данного устройства?\n"
                 u"Хотите ли вы редактировать список деталей?"_s,
                 u"Внимание"_s)) {
        details();
        return;
    }
    MarkRepairedDialog dialog(m_window->database(), m_window->settings(), current, m_window);
    dialog.exec();
    m_window->refreshMainTable();
}

void Commands::issue()
{
    if (!Rights::check(Command::IssueOrder, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    SendingDialog dialog(m_window->database(), m_window->settings(), current, m_window);
    dialog.exec();
    m_window->refreshMainTable();
}

void Commands::deleteOrder()
{
    if (!Rights::check(Command::DeleteOrder, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty())
        return;
    const qint64 id = current.value(u"Id"_s).toLongLong();
    OrderOperations ops(m_window->database());
    if (m_window->state().selectionMode == ModeBin) {
        if (!AskYesNo(u"Вы действительно хотите удалить аппарат из корзины?"_s, u"Внимание"_s))
            return;
        ops.deleteForGood(id);
    } else {
        if (!AskYesNo(u"Вы действительно хотите удалить аппарат в корзину?"_s, u"Внимание"_s))
            return;
        ops.deleteToBin(id, m_window->settings().get(keys::TrashHowMuch));
    }
    m_window->refreshMainTable();
}

void Commands::restoreOrder()
{
    if (!Rights::check(Command::RestoreOrder, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty() || m_window->state().selectionMode != ModeBin)
        return;
    OrderOperations(m_window->database()).restoreFromBin(current.value(u"Id"_s).toLongLong());
    m_window->refreshMainTable();
}

void Commands::returnToRework()
{
    if (!Rights::check(Command::ReturnToRework, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty() ||
        !AskYesNo(u"Вы действительно хотите вернуть аппарат в доработку?"_s, u"Внимание"_s))
        return;
    OrderOperations(m_window->database()).returnToRework(current.value(u"Id"_s).toLongLong());
    m_window->refreshMainTable();
}

void Commands::warrantyReturn()
{
    if (!Rights::check(Command::WarrantyReturn, accountType()))
        return;
    const QSqlRecord current = order();
    if (current.isEmpty() ||
        !AskYesNo(u"Вы действительно хотите возвратить аппарат по гарантии?"_s, u"Внимание"_s))
        return;
    OrderOperations(m_window->database()).returnUnderWarranty(current.value(u"Id"_s).toLongLong());
    m_window->refreshMainTable();
}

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
}

void Commands::afterReferenceBook()
{
    m_window->mainTable()->refillFilterTree();
    m_window->refreshMainTable();
}

void Commands::staff()
{
    if (Users::run(m_window->database(), m_window->settings(), accountType(), m_window,
                   [this](int percent) { m_window->setProgress(percent, QString()); }))
        afterReferenceBook();
}

void Commands::firms()
{
    Firms dialog(m_window->database(), m_window->settings(), accountType(), m_window);
    dialog.setProgress([this](int percent) { m_window->setProgress(percent, QString()); });
    dialog.exec();
    afterReferenceBook();
}

void Commands::types()
{
    AppType dialog(m_window->database(), m_window->settings(), m_window);
    dialog.setProgress([this](int percent) { m_window->setProgress(percent, QString()); });
    dialog.exec();
    afterReferenceBook();
}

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
