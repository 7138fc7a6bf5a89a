/*
 * Shows the outbox as a filtered table with the selected message's text below, and lets the user
 * queue a message again or cancel it. refresh() is the centre: a filter change, the refresh button
 * and both actions lead to it. It reads the matching messages into m_rows and rebuilds the table
 * from them. Row r of the table is m_rows[r], and the selection, the text and the actions rely on
 * that, so the table must not be sorted on its own.
 */
#include "notify/gui/OutboxWindow.h"

#include "notify/PhoneNumber.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Gives local time, or an empty string for a time not set, such as that of a message not sent yet.
QString when(const QDateTime& t)
{
    return t.isValid() ? t.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) : QString();
}

// The object name matters beyond styling: showCurrent() finds the retry and cancel buttons by it.
QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// An orderId other than 0 sets the title and fills the order filter beforehand. The filter stays
// editable, so the user can go on to other orders from the same window.
OutboxWindow::OutboxWindow(Database& db, qint64 orderId, QWidget* parent)
    : QDialog(parent), m_db(db), m_state(new QComboBox(this)), m_channel(new QComboBox(this)),
      m_order(new QLineEdit(this)), m_table(new QTableWidget(this)), m_text(new QPlainTextEdit(this))
{
    setObjectName(u"outboxWindow"_s);
    setWindowTitle(orderId ? u"Сообщения клиенту по заказу № %1"_s.arg(orderId) : u"Исходящие сообщения"_s);
    m_state->setObjectName(u"stateFilter"_s);
    m_channel->setObjectName(u"channelFilter"_s);
    m_order->setObjectName(u"orderFilter"_s);
    m_table->setObjectName(u"outboxTable"_s);
    m_text->setObjectName(u"messageText"_s);
    m_state->addItem(u"все"_s, QString());
    // The item's text is the title for the user, its data the state name that refresh() hands to
    // Outbox::find(). showCurrent() compares messages with the same names.
    for (const QString& s : {u"queued"_s, u"sent"_s, u"failed"_s, u"cancelled"_s})
        m_state->addItem(Outbox::stateTitle(s), s);
    m_channel->addItem(u"все"_s, QString());
    m_channel->addItem(MessageTemplates::channelTitle(NotifyChannel::Sms), u"sms"_s);
    m_channel->addItem(MessageTemplates::channelTitle(NotifyChannel::Email), u"email"_s);
    // An empty field is how the user asks for any order: toLongLong() then gives 0, a number the
    // validator does not let through as a finished entry.
    m_order->setValidator(new QIntValidator(1, 999999999, m_order));
    m_order->setPlaceholderText(u"любой"_s);
    if (orderId)
        m_order->setText(QString::number(orderId));

    const QStringList titles = {u"Создано"_s,   u"Заказ"_s,   u"Событие"_s,    u"Способ"_s, u"Адрес"_s,
                                u"Состояние"_s, u"Попыток"_s, u"Отправлено"_s, u"Причина"_s};
    m_table->setColumnCount(int(titles.size()));
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_text->setReadOnly(true);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(u"Состояние"_s, this));
    filters->addWidget(m_state);
    filters->addWidget(new QLabel(u"Способ"_s, this));
    filters->addWidget(m_channel);
    filters->addWidget(new QLabel(u"Заказ №"_s, this));
    filters->addWidget(m_order);
    filters->addStretch();

    auto* retry = button(this, u"retryButton"_s, u"отправить снова"_s);
    auto* cancel = button(this, u"cancelMessageButton"_s, u"отменить"_s);
    auto* update = button(this, u"refreshButton"_s, u"обновить"_s);
    auto* close = button(this, u"closeButton"_s, u"закрыть"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(retry);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(close);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_table);
    split->addWidget(m_text);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(1000, 560);

    // Connected after the filters are filled, so that setting them up does not query the outbox
    // several times. The refresh() at the end loads the table once.
    connect(m_state, &QComboBox::currentIndexChanged, this, &OutboxWindow::refresh);
    connect(m_channel, &QComboBox::currentIndexChanged, this, &OutboxWindow::refresh);
    connect(m_order, &QLineEdit::textChanged, this, &OutboxWindow::refresh);
    connect(m_table, &QTableWidget::currentCellChanged, this, &OutboxWindow::showCurrent);
    connect(retry, &QPushButton::clicked, this, &OutboxWindow::retryCurrent);
    connect(cancel, &QPushButton::clicked, this, &OutboxWindow::cancelCurrent);
    connect(update, &QPushButton::clicked, this, &OutboxWindow::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

int OutboxWindow::rowCount() const
{
    return m_table->rowCount();
}

void OutboxWindow::refresh()
{
    // Has to be read before m_rows is replaced, because currentId() looks the row up in m_rows.
    // The id is remembered and not the row number, since new messages or another filter can shift
    // the rows.
    const std::optional<qint64> was = currentId();
    m_rows = Outbox(m_db).find(m_state->currentData().toString(), m_channel->currentData().toString(),
                               m_order->text().toLongLong());
    // Silences currentCellChanged while the table is rebuilt, when showCurrent() could run on a
    // half-filled table. That is why it is called by hand at the end.
    const QSignalBlocker block(m_table);
    m_table->setRowCount(int(m_rows.size()));
    // The row to select afterwards: the first one by default, -1 for an empty list. If message 57
    // was selected and is now in row 4, keep becomes 4; if the filter no longer lets it through,
    // the first row is selected.
    int keep = m_rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const OutboxMessage& m = m_rows.at(r);
        const QString address = m.channel == NotifyChannel::Sms ? PhoneNumber::display(m.address) : m.address;
        QString event = MessageTemplates::eventTitle(m.event);
        // Reminders can repeat, so their number is added to tell them apart: the second one ends
        // in " 2".
        if (m.event == NotifyEvent::Reminder)
            event += u" %1"_s.arg(m.occurrence);
        const QStringList cells = {when(m.createdAt),
                                   QString::number(m.orderId),
                                   event,
                                   MessageTemplates::channelTitle(m.channel),
                                   address,
                                   Outbox::stateTitle(m.state),
                                   QString::number(m.tries),
                                   when(m.sentAt),
                                   m.lastError};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (m.state == u"failed")
                item->setForeground(QColor(0xb0, 0x00, 0x00));
            m_table->setItem(r, c, item);
        }
        if (was && m.id == *was)
            keep = r;
    }
    m_table->resizeColumnsToContents();
    if (keep >= 0)
        m_table->setCurrentCell(keep, 0);
    showCurrent();
}

// Checks the row against m_rows and not against the table, so no selection and an empty list both
// give nullopt and the actions do nothing.
std::optional<qint64> OutboxWindow::currentId() const
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_rows.size())
        return std::nullopt;
    return m_rows.at(r).id;
}

void OutboxWindow::showCurrent()
{
    const int r = m_table->currentRow();
    if (r < 0 || r >= m_rows.size()) {
        m_text->clear();
        return;
    }
    const OutboxMessage& m = m_rows.at(r);
    // The subject line is put in front only if there is one.
    m_text->setPlainText(m.subject.isEmpty() ? m.body : u"Тема: "_s + m.subject + u"\n\n"_s + m.body);
    // A failed or cancelled message can be queued again, a queued one cancelled; for a sent one
    // both buttons are off.
    findChild<QPushButton*>(u"retryButton"_s)->setEnabled(m.state == u"failed" || m.state == u"cancelled");
    findChild<QPushButton*>(u"cancelMessageButton"_s)->setEnabled(m.state == u"queued");
}

// The id is a copy, so it stays valid when refresh() replaces m_rows. The signal goes out last,
// when the outbox and the table are already up to date for whoever handles it.
void OutboxWindow::retryCurrent()
{
    if (const std::optional<qint64> id = currentId()) {
        Outbox(m_db).retry(*id, QDateTime::currentDateTimeUtc());
        refresh();
        emit requeued();
    }
}

// The text passed along is the reason given for the cancellation. Unlike retryCurrent() this emits
// no signal, as it leaves nothing new to send.
void OutboxWindow::cancelCurrent()
{
    if (const std::optional<qint64> id = currentId()) {
        Outbox(m_db).cancel(*id, u"Отменено вручную"_s);
        refresh();
    }
}

} // namespace korvel
