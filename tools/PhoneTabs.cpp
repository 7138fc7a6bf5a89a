/*
 * Lists the phone book's tabs in a one-column grid and lets the user add, rename and delete them.
 * Each change goes straight to the PhoneBook passed in by the caller, and refill() then reads the
 * list back. Grid rows and m_tabs are filled in the same order, so the current row number is
 * enough to find the tab to act on.
 */
#include "tools/PhoneTabs.h"

#include "data/Interaction.h"
#include "data/SideScroll.h"
#include "data/WindowRoutines.h"
#include "reference/AddEdit.h"
#include "reference/Controls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
const QString TabLabel = u"Название закладки"_s;
}

PhoneTabs::PhoneTabs(PhoneBook& book, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_book(book), m_settings(settings), m_grid(new QTableWidget(0, 1, this))
{
    setObjectName(u"phoneTabs"_s);
    setWindowTitle(u"Закладки телефонной книжки"_s);
    m_grid->setObjectName(u"grid"_s);
    m_grid->setHorizontalHeaderLabels({u"название закладки"_s});
    m_grid->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Must exist before the first refill(), which asks it for the sort direction and resets it at
    // the end.
    m_scroll = new SideScroll(m_grid, u"scrollBar"_s);
    connect(m_scroll, &SideScroll::sortChanged, this, &PhoneTabs::refill);

    auto* add = MakeButton(this, u"addTabButton"_s, u"добавить закладку..."_s);
    auto* rename = MakeButton(this, u"renameButton"_s, u"изменить название..."_s);
    auto* remove = MakeButton(this, u"deleteTabButton"_s, u"удалить закладку"_s);
    auto* close = MakeButton(this, u"closeButton"_s, u"выход"_s);
    connect(add, &QPushButton::clicked, this, &PhoneTabs::addTab);
    connect(rename, &QPushButton::clicked, this, &PhoneTabs::renameTab);
    connect(remove, &QPushButton::clicked, this, &PhoneTabs::deleteTab);
    // Rejecting discards nothing, since each change has already been passed to the book.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, rename, remove})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(m_scroll->makeRow(), 1);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
    refill();
}

void PhoneTabs::refill()
{
    // Read before the rows change; with no current row, -1 becomes 0.
    const int keep = std::max(0, m_grid->currentRow());
    m_tabs = m_book.tabs(m_scroll->ascending());
    m_grid->setRowCount(int(m_tabs.size()));
    for (int row = 0; row < m_tabs.size(); ++row)
        m_grid->setItem(row, 0, new QTableWidgetItem(m_tabs.at(row).name));
    // The row number is kept, not the tab, so after a new sort another tab may be current.
    // Deleting the last of five rows gives min(4, 3) = 3, the new last row.
    if (!m_tabs.isEmpty())
        m_grid->setCurrentCell(std::min(keep, int(m_tabs.size()) - 1), 0);
    m_scroll->reset();
}

// The pointer leads into m_tabs and holds only until refill() replaces that list; null when no row
// is current.
const PhoneTab* PhoneTabs::current() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_tabs.size() ? &m_tabs.at(row) : nullptr;
}

void PhoneTabs::addTab()
{
    const auto name = AddEdit::ask(this, m_settings, u"Добавление новой закладки"_s, TabLabel, u"добавить"_s);
    if (!name)
        return;
    m_book.addTab(*name);
    refill();
}

void PhoneTabs::renameTab()
{
    const PhoneTab* tab = current();
    if (!tab)
        return;
    const auto name =
        AddEdit::ask(this, m_settings, u"Изменение названия закладки"_s, TabLabel, u"изменить"_s, tab->name);
    if (!name)
        return;
    // The id is taken from the list before refill() replaces it.
    m_book.renameTab(tab->id, *name);
    refill();
}

void PhoneTabs::deleteTab()
{
    const PhoneTab* tab = current();
    if (!tab)
        return;
    // Checked before the question, so the user isn't asked to confirm a deletion that would be
    // refused.
    if (m_book.tabHasEntries(tab->id)) {
        ShowInfo(u"В данной закладке уже записаны пользователи.\nСначала удалите их."_s,
                 u"Удаление закладки"_s, true);
        return;
    }
    if (!AskYesNo(u"Вы действительно хотите удалить закладку?"_s, u"Внимание"_s, DefaultAnswer::No))
        return;
    m_book.deleteTab(tab->id);
    refill();
}

} // namespace korvel
