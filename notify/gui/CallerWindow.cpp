/*
 * Shows who is calling and lists their orders in a tree. The constructor builds the widgets once,
 * and showCall() replaces the text and the rows for each call, so one window can serve many calls.
 * The tree has a row per client, two group rows below it, and order rows below those. An order row
 * carries its id in UserRole, and the double-click handler reads it from there to emit openOrder.
 */
#include "notify/gui/CallerWindow.h"

#include "notify/PhoneNumber.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

CallerWindow::CallerWindow(QWidget* parent)
    : QDialog(parent), m_who(new QLabel(this)), m_orders(new QTreeWidget(this))
{
    setObjectName(u"callerWindow"_s);
    setWindowTitle(u"Входящий звонок"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_who->setObjectName(u"callerLabel"_s);
    m_who->setWordWrap(true);
    QFont f = m_who->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    m_who->setFont(f);
    m_orders->setObjectName(u"callerOrders"_s);
    m_orders->setHeaderLabels({u"Заказ"_s, u"Принят"_s, u"Аппарат"_s, u"Состояние"_s, u"Цена"_s});
    m_orders->setRootIsDecorated(true);
    m_orders->header()->setStretchLastSection(false);
    auto* close = new QPushButton(u"закрыть"_s, this);
    close->setObjectName(u"closeButton"_s);
    // Hides without destroying, so a later showCall() can bring the window back.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_orders, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Client and group rows have no id stored, so they read as 0 and a double click on them
        // does nothing.
        const qint64 id = item->data(0, Qt::UserRole).toLongLong();
        if (id <= 0)
            return;
        hide(); // it stays on top, and would cover the order
        emit openOrder(id);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_who);
    layout->addWidget(m_orders, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(720, 380);
}

// A number that cannot be put in international form is shown as it came, and an empty one with no
// clients found as hidden. Several clients may share a number; their names are then joined with
// commas.
void CallerWindow::showCall(const QString& number, const QList<CallerClient>& clients)
{
    const QString international = PhoneNumber::anyNumber(number);
    const QString shown = international.isEmpty() ? number : PhoneNumber::display(international);
    m_orders->clear();
    if (clients.isEmpty()) {
        m_who->setText(u"Звонит %1\nЭтого номера нет среди клиентов."_s.arg(
            shown.isEmpty() ? u"скрытый номер"_s : shown));
    } else {
        QStringList names;
        for (const CallerClient& c : clients)
            names << c.name;
        // Both values go into one arg() call, so a percent sign in a name is not taken for a
        // placeholder.
        m_who->setText(u"Звонит %1\n%2"_s.arg(shown, names.join(u", "_s)));
    }
    auto addOrders = [](QTreeWidgetItem* parent, const QList<CallerOrder>& orders) {
        for (const CallerOrder& o : orders) {
            auto* item =
                new QTreeWidgetItem(parent, {QString::number(o.id), o.taken.toString(u"dd.MM.yyyy"_s),
                                             o.device, o.statusWord, o.price});
            item->setData(0, Qt::UserRole, o.id);
        }
    };
    for (const CallerClient& c : clients) {
        auto* client = new QTreeWidgetItem(m_orders, {c.name});
        // Spanning takes effect only on a row already in the tree, which is why each row is
        // created with its parent first.
        client->setFirstColumnSpanned(true);
        auto* open = new QTreeWidgetItem(client, {u"В мастерской: %1"_s.arg(c.open.size())});
        open->setFirstColumnSpanned(true);
        addOrders(open, c.open);
        auto* last = new QTreeWidgetItem(client, {u"Последние заказы"_s});
        last->setFirstColumnSpanned(true);
        addOrders(last, c.last);
    }
    // Expanded before the columns are measured, because rows in collapsed branches do not count
    // towards the width.
    m_orders->expandAll();
    for (int i = 0; i < m_orders->columnCount(); ++i)
        m_orders->resizeColumnToContents(i);
    show();
    raise();
}

} // namespace korvel
