/*
 * Shows the spare parts of one order in a grid with their count and total, and lets the user add,
 * change and delete them. The database rows are the only source: refresh() rebuilds the grid, the
 * labels and m_totalValue from a new query, and the commands call it after their work rather than
 * patch the grid. DetailEntryDialog only collects and checks a name and a price. For a new part
 * the caller writes after the entry has closed; for a changed part the write runs as a callback
 * while it is still open, so a refused save can keep it there.
 */
#include "register/operations/DetailsDialog.h"

#include "access/Rights.h"
#include "data/Addition.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/RowGuard.h"
#include "data/SideScroll.h"
#include "data/WindowRoutines.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The Details row id travels on the name item alone, so anything that needs it must look in column
// 0.
constexpr int IdRole = Qt::UserRole;

// Name comes before Price here, and changePart() passes its new values to updateAll() in the same
// order. Change both together.
RowGuard readPart(const Database& db, qint64 part)
{
    return RowGuard::read(db, u"Details"_s, part,
                          {{u"Name"_s, u"Название детали"_s}, {u"Price"_s, u"Цена детали"_s}});
}

} // namespace

DetailEntryDialog::DetailEntryDialog(const QString& caption, const QString& confirmText,
                                     const Settings& settings, QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(this)), m_price(new QLineEdit(this))
{
    setWindowTitle(caption);
    setObjectName(u"detailEntryDialog"_s);
    m_name->setObjectName(u"detailName"_s);
    m_price->setObjectName(u"detailPrice"_s);
    auto* ok = new QPushButton(confirmText, this);
    ok->setObjectName(u"confirmButton"_s);
    auto* cancel = new QPushButton(u"отмена"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    auto* form = new QFormLayout;
    form->addRow(u"Название детали"_s, m_name);
    form->addRow(u"Цена детали"_s, m_price);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &DetailEntryDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(ok);
    ApplyColors(this, settings);
    m_name->setFocus();
}

// Text that does not parse gives a default Money instead of an error. After confirm() has accepted
// the dialog the text is known to parse, so the fallback can only show up when this is called
// earlier.
Money DetailEntryDialog::price() const
{
    return Money::parse(m_price->text()).value_or(Money());
}

// Checks the name, then the presence of a price, then its form, and stops at the first failure, so
// the user gets one message at a time and the dialog stays open with the typed text.
void DetailEntryDialog::confirm()
{
    const QString caption = u"Информация о детали"_s;
    if (m_name->text().isEmpty()) {
        ShowInfo(u"Введите, пожалуйста, название детали!"_s, caption, false);
        return;
    }
    if (m_price->text().isEmpty()) {
        ShowInfo(u"Введите, пожалуйста, цену на использованную деталь!"_s, caption, false);
        return;
    }
    if (!Money::parse(m_price->text())) {
        ShowInfo(u"Цена введена, к сожалению, неверно!"_s, caption, false);
        return;
    }
    // With no callback set, as in addPart(), the dialog simply closes as Accepted and the caller
    // does the writing. With one set, a false result leaves the entry open, unless the callback
    // has closed it itself.
    if (m_save && !m_save())
        return;
    accept();
}

DetailsDialog::DetailsDialog(Database& db, const Settings& settings, qint64 order, int accountType,
                             QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_order(order), m_accountType(accountType),
      m_grid(new QTableWidget(0, 2, this)), m_scroll(new SideScroll(m_grid, u"detailsScrollBar"_s)),
      m_count(new QLabel(this)), m_total(new QLabel(this))
{
    setWindowTitle(u"Детали на ремонт аппарата"_s);
    setObjectName(u"detailsDialog"_s);
    m_grid->setObjectName(u"detailsGrid"_s);
    m_count->setObjectName(u"detailsCount"_s);
    m_total->setObjectName(u"detailsTotal"_s);
    m_grid->setHorizontalHeaderLabels({u"название детали"_s, u"цена"_s});
    m_grid->setColumnWidth(0, 232);
    m_grid->setColumnWidth(1, 88);
    // The name takes what room there is, so the price column is always in sight.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for both columns and the frame on each side: 232 + 88 = 320 pixels plus twice the frame
    // width. The horizontal bar is switched off, so a narrower grid could not be scrolled
    // sideways.
    m_grid->setMinimumWidth(232 + 88 + 2 * m_grid->frameWidth());
    m_total->setMouseTracking(true);
    // The filter lets eventFilter() build the tooltip at the moment the pointer enters the label.
    m_total->installEventFilter(this);

    auto button = [this](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    QPushButton* add = button(u"добавить деталь..."_s, u"addPart"_s);
    QPushButton* change = button(u"изменить название..."_s, u"changePart"_s);
    QPushButton* remove = button(u"удалить деталь"_s, u"deletePart"_s);
    QPushButton* exitButton = button(u"выход"_s, u"exitButton"_s);

    QHBoxLayout* gridRow = m_scroll->makeRow();
    auto* totals = new QFormLayout;
    totals->addRow(new QLabel(u"Итого:"_s, this));
    totals->addRow(u"Количество деталей"_s, m_count);
    totals->addRow(u"Суммарная цена деталей"_s, m_total);
    auto* sidePanel = new QWidget(this);
    auto* side = new QVBoxLayout(sidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(add);
    side->addWidget(change);
    side->addWidget(remove);
    side->addStretch();
    side->addLayout(totals);
    side->addWidget(exitButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(gridRow, 1);
    layout->addWidget(sidePanel);
    // A total of any length up to a billion fits without moving the grid's edge.
    m_total->setMinimumWidth(
        m_total->fontMetrics().horizontalAdvance(u"999 999 999,99"_s + CurrencySuffix(m_settings)));
    // Measured only after the total's minimum width is set, so the hint already includes it;
    // fixing the width earlier would leave that room out.
    sidePanel->setFixedWidth(sidePanel->sizeHint().width());

    connect(m_scroll, &SideScroll::sortChanged, this, &DetailsDialog::refresh);
    // The signal's row and column are dropped: changePart() works on the grid's current row, which
    // the double click has already set.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &DetailsDialog::changePart);
    connect(add, &QPushButton::clicked, this, &DetailsDialog::addPart);
    connect(change, &QPushButton::clicked, this, &DetailsDialog::changePart);
    connect(remove, &QPushButton::clicked, this, &DetailsDialog::deletePart);
    // Leaving accepts, since parts are written as each command runs and nothing is left pending to
    // discard.
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
    ApplyColors(this, settings);
    refresh();
}

QScrollBar* DetailsDialog::scrollBar() const
{
    return m_scroll->bar();
}

// Reads the order's parts in the column and direction chosen in SideScroll, refills the grid and
// recomputes both totals. The cursor goes to the first row afterwards, not back to the part it was
// on.
void DetailsDialog::refresh()
{
    static const QString columns[2] = {u"Name"_s, u"Price"_s};
    // Names are sorted through the dialect's collation, prices by their stored value. The trailing
    // Id gives parts with equal names or prices a fixed order between refreshes.
    QSqlQuery q = m_db.query(
        u"SELECT Id, Name, Price FROM Details WHERE HardwareId = %1 ORDER BY %2 %3, Id"_s.arg(m_order).arg(
            m_scroll->sortColumn() == 0 ? m_db.dialect().collated(columns[0]) : columns[1],
            m_scroll->ascending() ? u"ASC"_s : u"DESC"_s));
    m_grid->setRowCount(0);
    // The total comes from the rows just read rather than a second query.
    m_totalValue = Money();
    while (q.next()) {
        const Money price = Money::fromStored(q.value(2));
        // Adds up the same value the row displays: parts at 150 and 49.50 give 199.50.
        m_totalValue += price;
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        auto* name = new QTableWidgetItem(q.value(1).toString());
        name->setData(IdRole, q.value(0));
        m_grid->setItem(row, 0, name);
        m_grid->setItem(row, 1, new QTableWidgetItem(price.text()));
    }
    m_count->setText(QString::number(m_grid->rowCount()) + u" шт."_s);
    m_total->setText(m_totalValue.text() + CurrencySuffix(m_settings));
    // Emptying the grid lost the current cell, so the first row is made current to give the change
    // and delete commands a target.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentCell(0, 0);
    m_scroll->reset();
}

// Returns 0 when there is no current row: currentRow() is then -1 and item() yields null. Callers
// treat 0 as nothing to do.
qint64 DetailsDialog::currentPart() const
{
    const QTableWidgetItem* item = m_grid->item(m_grid->currentRow(), 0);
    return item ? item->data(IdRole).toLongLong() : 0;
}

void DetailsDialog::addPart()
{
    DetailEntryDialog entry(u"Добавление детали"_s, u"добавить"_s, m_settings, this);
    if (entry.exec() == QDialog::Accepted)
        m_db.append(u"Details"_s, {m_order, entry.nameEdit()->text(), entry.price().toStored()});
    refresh();
}

// Edits the current part against a copy read just before the entry opens. If the row was altered
// elsewhere, the save is refused and the user starts again from the new values.
void DetailsDialog::changePart()
{
    const qint64 part = currentPart();
    if (part == 0)
        return;
    const QString caption = u"Изменение детали"_s;
    // The entry shows the part as read now, which is what its save is checked against.
    RowGuard read = readPart(m_db, part);
    if (!read.exists()) {
        ShowInfo(RowChanged::goneText(), caption, true);
        refresh();
        return;
    }
    DetailEntryDialog entry(caption, u"изменить"_s, m_settings, this);
    const auto show = [&] {
        entry.nameEdit()->setText(read.value(u"Name"_s).toString());
        entry.priceEdit()->setText(Money::fromStored(read.value(u"Price"_s)).text());
    };
    show();
    // The callback holds references to read, entry and show, which is sound because exec() returns
    // before these locals go out of scope.
    entry.setSave([&] {
        const std::optional<RowChanged> refused = SaveOrTell(caption, [&] {
            read.updateAll(m_db, {entry.nameEdit()->text(), entry.price().toStored()});
        });
        if (!refused)
            return true;
        // A deleted part leaves nothing to edit, so the entry is rejected here; the false below
        // then keeps confirm() from accepting it as well.
        if (refused->gone()) {
            entry.reject();
        } else {
            // Replacing the guard makes the next attempt compare with the row as it is now. The
            // fields are refilled too, so what the user had typed gives way to the stored name and
            // price.
            read = readPart(m_db, part);
            show();
        }
        return false;
    });
    entry.exec();
    // Runs after a cancel as well, because a refused save may have shown that the stored row
    // differs from the grid.
    refresh();
}

// The right is checked before the question, so an account without it is never asked to confirm.
void DetailsDialog::deletePart()
{
    if (!Rights::check(Command::DeleteDetail, m_accountType))
        return;
    // The part and its price go for good: Enter keeps them.
    if (!AskYesNo(u"Вы действительно хотите удалить выбранную деталь?"_s, u"Внимание"_s, DefaultAnswer::No))
        return;
    if (const qint64 part = currentPart())
        m_db.exec(u"DELETE FROM Details WHERE Id = %1"_s.arg(part));
    refresh();
}

// Spells out m_totalValue on entry, so the words match the latest refresh(). The event still goes
// to the base class and the label handles it as usual.
bool DetailsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_total && event->type() == QEvent::Enter)
        m_total->setToolTip(AmountInWords(m_totalValue, CurrencySuffix(m_settings)));
    return QDialog::eventFilter(watched, event);
}

} // namespace korvel
