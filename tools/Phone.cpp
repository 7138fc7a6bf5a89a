/*
 * Shows a phone book as a tab strip, a two-column grid and a details panel, and acts on the
 * selected entry. Data flows one way: refill() loads the current tab's entries in the chosen sort
 * order into m_entries and the grid, and showDetails() turns the current row into m_details, which
 * the labels and the three link actions read. Grid row numbers double as indexes into m_entries,
 * so the two must be refilled together. Changes to the book go through m_book and are followed by
 * refill(), or by rebuildTabs() when the tabs may have changed.
 */
#include "tools/Phone.h"

#include "data/Interaction.h"
#include "data/LinkLabel.h"
#include "data/SideScroll.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "tools/ClientDial.h"
#include "tools/PhoneTabs.h"
#include "tools/PhonesAdd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

Phone::Phone(Database& db, const Settings& settings, Dialer dial, QWidget* parent)
    : QDialog(parent), m_book(db), m_settings(settings), m_dial(std::move(dial)), m_tabs(new QTabBar(this)),
      m_grid(new QTableWidget(0, 2, this))
{
    setObjectName(u"phone"_s);
    setWindowTitle(u"Телефонная записная книжка"_s);
    m_tabs->setObjectName(u"tabBar"_s);
    m_tabs->setExpanding(false);
    connect(m_tabs, &QTabBar::currentChanged, this, &Phone::refill);

    m_grid->setObjectName(u"grid"_s);
    m_grid->setHorizontalHeaderLabels({u"ФИО абонента / Название"_s, u"Телефон"_s});
    m_grid->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignCenter);
    m_grid->setColumnWidth(0, 260);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_scroll = new SideScroll(m_grid, u"scrollBar"_s);
    connect(m_scroll, &SideScroll::sortChanged, this, &Phone::refill);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &Phone::showDetails);

    // The details panel: each value under an italic caption.
    auto* details = new QVBoxLayout;
    auto* heading = new QLabel(u"Информация об абоненте:"_s, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    details->addWidget(heading);
    // Adds a caption with an empty value label under it and returns the value label, which
    // showDetails() fills later. The object name goes on the value, not on the caption.
    auto value = [&](const QString& name, const QString& caption) {
        auto* title = new QLabel(caption, this);
        QFont italic = title->font();
        italic.setItalic(true);
        title->setFont(italic);
        auto* shown = new QLabel(this);
        shown->setObjectName(name);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        details->addWidget(title);
        details->addWidget(shown);
        return shown;
    };
    m_name = value(u"nameValue"_s, u"ФИО Абонента / название организации"_s);
    m_address = value(u"addressValue"_s, u"Адрес"_s);
    m_phone1 = value(u"phone1Value"_s, u"Телефон 1"_s);
    m_phone2 = value(u"phone2Value"_s, u"Телефон 2"_s);
    m_email = value(u"emailValue"_s, u"E-Mail"_s);
    m_site = value(u"siteValue"_s, u"Сайт"_s);
    m_memo = value(u"memoValue"_s, u"Примечание"_s);
    auto* actions = new QLabel(u"Действия:"_s, this);
    actions->setFont(bold);
    details->addWidget(actions);
    auto* dialLink = new LinkLabel(u"dialLink"_s, u"Позвонить абоненту через модем..."_s, this);
    auto* mailLink = new LinkLabel(u"mailLink"_s, u"Послать письмо по e-mail..."_s, this);
    auto* siteLink = new LinkLabel(u"siteLink"_s, u"Зайти на сайт абонента..."_s, this);
    connect(dialLink, &LinkLabel::clicked, this, &Phone::dial);
    connect(mailLink, &LinkLabel::clicked, this, &Phone::writeMail);
    connect(siteLink, &LinkLabel::clicked, this, &Phone::openSite);
    for (QLabel* link : {dialLink, mailLink, siteLink})
        details->addWidget(link);
    details->addStretch();

    auto* add = MakeButton(this, u"addButton"_s, u"Добавить абонента..."_s);
    auto* remove = MakeButton(this, u"deleteButton"_s, u"Удалить абонента"_s);
    auto* tabs = MakeButton(this, u"tabsButton"_s, u"Закладки..."_s);
    auto* close = MakeButton(this, u"closeButton"_s, u"Закрыть"_s);
    connect(add, &QPushButton::clicked, this, &Phone::addEntry);
    connect(remove, &QPushButton::clicked, this, &Phone::deleteEntry);
    connect(tabs, &QPushButton::clicked, this, &Phone::editTabs);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(m_tabs);
    left->addLayout(m_scroll->makeRow());
    auto* top = new QHBoxLayout;
    top->addLayout(left, 2);
    top->addLayout(details, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, remove, tabs})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(760, 480);

    ApplyColors(this, settings);
    // Comes last because it runs refill() and showDetails(), which use the grid, m_scroll and
    // every value label made above.
    rebuildTabs();
}

void Phone::run(QWidget* parent, Database& db, const Settings& settings)
{
    // The dialer needs this window as its parent, so the window is built with an empty one and
    // gets the real one before exec() lets the user click.
    Phone window(db, settings, {}, parent);
    window.m_dial = [&window, &settings](const QString& number) {
        ClientDial::run(&window, settings, number);
    };
    window.exec();
}

bool Phone::onStaffTab() const
{
    // rebuildTabs() adds the staff tab first, so it is index 0; -1, the index of a strip without
    // tabs, counts as staff too.
    return m_tabs->currentIndex() <= 0;
}

void Phone::rebuildTabs()
{
    // The strip keeps the position of the previous selection where one exists.
    const int keep = std::max(0, m_tabs->currentIndex());
    {
        // Removing and adding tabs moves the current index, which could run refill() on a
        // half-built strip; a single refill() follows once the block ends.
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0)
            m_tabs->removeTab(0);
        m_tabs->addTab(PhoneBook::staffTabName());
        for (const PhoneTab& tab : m_book.tabs())
            m_tabs->addTab(tab.name);
        // With index 3 selected before and three tabs now, min(3, 2) selects the last one. The
        // staff tab keeps the count at 1 or more, so the index cannot fall below 0.
        m_tabs->setCurrentIndex(std::min(keep, m_tabs->count() - 1));
    }
    refill();
}

void Phone::refill()
{
    m_entries = m_book.entries(onStaffTab(), m_tabs->tabText(m_tabs->currentIndex()), m_scroll->sortColumn(),
                               m_scroll->ascending());
    {
        // The grid would otherwise report current cell changes while its rows are being replaced;
        // showDetails() is called by hand below instead.
        const QSignalBlocker quiet(m_grid);
        // Going through zero rows discards the old items and the current cell, so the selection
        // starts again at the first row, or at none for an empty list.
        m_grid->setRowCount(0);
        m_grid->setRowCount(int(m_entries.size()));
        for (int row = 0; row < m_entries.size(); ++row) {
            m_grid->setItem(row, 0, new QTableWidgetItem(m_entries.at(row).name));
            auto* phone = new QTableWidgetItem(m_entries.at(row).phone1);
            phone->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(row, 1, phone);
        }
        if (!m_entries.isEmpty())
            m_grid->setCurrentCell(0, 0);
    }
    m_scroll->reset();
    showDetails();
}

// The entry behind the grid's current row, or null when no row is current. It points into
// m_entries, so it must not be used after refill() has replaced the list.
const PhoneEntry* Phone::current() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

void Phone::showDetails()
{
    const PhoneEntry* entry = current();
    // Without an entry a default PhoneDetails replaces the last one, so nothing of the previous
    // row stays on the panel.
    m_details = entry ? PhoneBook::details(*entry, onStaffTab()) : PhoneDetails{};
    m_name->setText(m_details.name);
    m_address->setText(m_details.address);
    m_phone1->setText(m_details.phone1);
    m_phone2->setText(m_details.phone2);
    m_email->setText(m_details.email);
    m_site->setText(m_details.site);
    m_memo->setText(m_details.memo);
}

void Phone::addEntry()
{
    // The staff tab is not counted here, as rebuildTabs() adds it apart from tabs(), so a book
    // showing only that tab stops with the message.
    if (m_book.tabs().isEmpty()) {
        ShowInfo(u"В записной книжке отсутствуют закладки. Сначала создайте закладку."_s, u"Внимание"_s,
                 true);
        return;
    }
    PhonesAdd dialog(m_book, m_settings, this);
    dialog.exec();
    refill();
}

void Phone::deleteEntry()
{
    // Masters leave the book only through the staff register.
    const PhoneEntry* entry = current();
    if (onStaffTab() || !entry)
        return;
    if (!AskYesNo(u"Вы действительно хотите удалить абонента?"_s, u"Внимание"_s, DefaultAnswer::No))
        return;
    m_book.deleteEntry(entry->id);
    refill();
}

void Phone::editTabs()
{
    PhoneTabs dialog(m_book, m_settings, this);
    dialog.exec();
    rebuildTabs();
}

void Phone::dial()
{
    // An empty grid shows no number; there is nothing to dial, write to or open.
    if (!current())
        return;
    if (const auto number = m_details.numberToDial())
        m_dial(*number);
}

void Phone::writeMail()
{
    if (!current())
        return;
    // The message appears only when there is a link and opening it fails; an entry without one is
    // passed over silently.
    if (const auto link = m_details.mailLink();
        link && !interaction().openUrl(QUrl(*link, QUrl::TolerantMode)))
        ShowInfo(u"Не удалось начать письмо на адрес %1: на компьютере нет почтовой программы, которая "
                 u"открывает такие ссылки."_s.arg(m_details.email),
                 windowTitle(), true);
}

void Phone::openSite()
{
    if (!current())
        return;
    // As in writeMail(), no link means no message; here the text names the link that was tried,
    // not the stored value.
    if (const auto link = m_details.siteLink();
        link && !interaction().openUrl(QUrl(*link, QUrl::TolerantMode)))
        ShowInfo(u"Не удалось открыть сайт %1: на компьютере нет программы для просмотра сайтов "
                 u"(браузера)."_s.arg(*link),
                 windowTitle(), true);
}

} // namespace korvel
