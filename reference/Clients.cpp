/*
 * Shows the client list for three choices: the name prefix, the mark filter, and the sort held by
 * m_scroll. Letter and filter buttons change a choice and call refresh, which reads the rows again
 * and goes to the first one; typing in the search field just moves the current row among those
 * already read. readRows fills m_rows and the model together, so a grid row number is also an
 * index into m_rows, and currentId relies on that to find the client for the menu commands.
 */
#include "reference/Clients.h"

#include "data/Interaction.h"
#include "data/SideScroll.h"
#include "data/ViewPlace.h"
#include "data/WindowRoutines.h"
#include "reference/ChangeClientInfo.h"
#include "reference/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Ё, Й, Ъ, Ы and Ь have no button; completeLetter can still bring them into a prefix, since it
// takes its character from a name.
const QStringList letters{u"А"_s, u"Б"_s, u"В"_s, u"Г"_s, u"Д"_s, u"Е"_s, u"Ж"_s, u"З"_s, u"И"_s, u"К"_s,
                          u"Л"_s, u"М"_s, u"Н"_s, u"О"_s, u"П"_s, u"Р"_s, u"С"_s, u"Т"_s, u"У"_s, u"Ф"_s,
                          u"Х"_s, u"Ц"_s, u"Ч"_s, u"Ш"_s, u"Щ"_s, u"Э"_s, u"Ю"_s, u"Я"_s};

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    return b;
}

} // namespace

// db and settings are kept as references for the client dialogs opened later, so both must outlive
// this one.
Clients::Clients(Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_book(db), m_grid(new QTableView(this)),
      m_model(new QStandardItemModel(0, 2, this)), m_search(new QLineEdit(this)), m_menu(new QMenu(this))
{
    setObjectName(u"clients"_s);
    setWindowTitle(u"Клиенты"_s);

    m_model->setHorizontalHeaderLabels({u"Ф.И.О. клиента"_s, u"Адрес"_s});
    m_grid->setObjectName(u"clientsGrid"_s);
    m_grid->setModel(m_model);
    m_scroll = new SideScroll(m_grid, u"rowScrollBar"_s);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A full name of three long words fits on one line; the address takes the rest.
    m_grid->setColumnWidth(
        0, m_grid->fontMetrics().horizontalAdvance(u"Константинопольский Александр Вячеславович"_s) + 12);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_search->setObjectName(u"searchEdit"_s);

    // Filter buttons: white list, all, black list; exactly one pressed.
    auto* filters = new QButtonGroup(this);
    QToolButton* white = toolButton(this, u"whiteListButton"_s, u"белый список"_s);
    QToolButton* all = toolButton(this, u"allClientsButton"_s, u"все клиенты"_s);
    QToolButton* black = toolButton(this, u"blackListButton"_s, u"черный список"_s);
    white->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    all->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    black->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    for (QToolButton* b : {white, all, black}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(b->text());
        filters->addButton(b);
    }
    // Agrees with the initial value of m_filter. setChecked does not emit clicked, so setFilter is
    // not run by it.
    all->setChecked(true);
    connect(white, &QToolButton::clicked, this, [this] { setFilter(ClientFilter::WhiteList); });
    connect(all, &QToolButton::clicked, this, [this] { setFilter(ClientFilter::All); });
    connect(black, &QToolButton::clicked, this, [this] { setFilter(ClientFilter::BlackList); });

    auto* letterGrid = new QGridLayout;
    letterGrid->setSpacing(1);
    for (int i = 0; i < letters.size(); ++i) {
        QToolButton* b = toolButton(this, u"letterButton%1"_s.arg(i + 1), letters.at(i));
        const QString& letter = letters.at(i);
        connect(b, &QToolButton::clicked, this, [this, letter] { addLetter(letter); });
        // The 28 letters fill two rows of 14: index 15, the letter Р, lands in row 1, column 1.
        letterGrid->addWidget(b, i / 14, i % 14);
    }
    QToolButton* back = toolButton(this, u"backButton"_s, u"<"_s);
    QToolButton* complete = toolButton(this, u"completeButton"_s, u">"_s);
    connect(back, &QToolButton::clicked, this, &Clients::removeLetter);
    connect(complete, &QToolButton::clicked, this, &Clients::completeLetter);
    QPushButton* closeButton = MakeButton(this, u"closeButton"_s, u"выход"_s);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    m_menu->setObjectName(u"clientsMenu"_s);
    QAction* add = MakeAction(m_menu, u"actionAddClient"_s, u"Добавить клиента..."_s);
    QAction* remove = MakeAction(m_menu, u"actionDeleteClient"_s, u"Удалить клиента"_s);
    QAction* properties = MakeAction(m_menu, u"actionClientProperties"_s, u"Свойства клиента..."_s);
    QMenu* marks = m_menu->addMenu(u"Работа с метками клиента"_s);
    marks->setObjectName(u"marksMenu"_s);
    QAction* clear = MakeAction(marks, u"actionClearMarks"_s, u"Снять все пометки"_s);
    QAction* toBlack = MakeAction(marks, u"actionBlackList"_s, u"Занести в \"черный список\""_s);
    QAction* toWhite = MakeAction(marks, u"actionWhiteList"_s, u"Занести в \"белый список\""_s);
    connect(add, &QAction::triggered, this, &Clients::addClient);
    connect(remove, &QAction::triggered, this, &Clients::deleteClient);
    connect(properties, &QAction::triggered, this, &Clients::editClient);
    connect(clear, &QAction::triggered, this, [this] { markClient(ClientMark::None); });
    connect(toBlack, &QAction::triggered, this, [this] { markClient(ClientMark::Black); });
    connect(toWhite, &QAction::triggered, this, [this] { markClient(ClientMark::White); });
    // The position arrives in viewport coordinates, so it is mapped through the viewport; mapping
    // through the grid would be off by the headers.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->exec(m_grid->viewport()->mapToGlobal(pos)); });
    connect(m_grid, &QTableView::doubleClicked, this, &Clients::editClient);
    connect(m_scroll, &SideScroll::sortChanged, this, &Clients::refresh);
    connect(m_search, &QLineEdit::textChanged, this, &Clients::search);

    QHBoxLayout* gridRow = m_scroll->makeRow();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(white);
    bottom->addWidget(all);
    bottom->addWidget(black);
    bottom->addSpacing(8);
    bottom->addWidget(back);
    bottom->addLayout(letterGrid);
    bottom->addWidget(complete);
    bottom->addStretch();
    bottom->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(gridRow, 1);
    layout->addWidget(m_search);
    layout->addLayout(bottom);
    resize(640, 460);

    ApplyColors(this, m_settings);
    refresh();
}

// Gives nothing when the row number falls outside m_rows, as with an empty list, and the commands
// that need a client then return at once.
std::optional<qint64> Clients::currentId() const
{
    const int row = m_scroll->currentRow();
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row).id;
}

void Clients::refresh()
{
    {
        // Without the blocker, setText would run search over the rows of the previous list.
        // Letters typed beyond the prefix are dropped here.
        const QSignalBlocker block(m_search);
        m_search->setText(m_prefix);
    }
    readRows();
    m_scroll->setCurrentRow(0);
    m_scroll->reset();
}

void Clients::readRows()
{
    m_rows = m_book.list(m_prefix, m_filter, m_scroll->sortColumn(), m_scroll->sortDirection());
    // removeRows keeps the header labels, which clear would remove as well.
    m_model->removeRows(0, m_model->rowCount());
    for (const ClientRow& row : std::as_const(m_rows)) {
        auto* name = new QStandardItem(row.data.name);
        auto* address = new QStandardItem(row.data.address);
        m_model->appendRow({name, address});
    }
}

// Unlike refresh, this leaves the search text alone and does not jump to the first row. The place
// is taken while m_rows still holds the old rows, and restored by client id once readRows has
// replaced them. The bounds check gives an empty key for a row that m_rows does not have.
void Clients::showOtherDesksWork()
{
    const ViewPlace place(m_grid, [this](const QModelIndex& index) {
        return index.row() < m_rows.size() ? QVariant(m_rows.at(index.row()).id) : QVariant();
    });
    readRows();
    place.restore(m_grid);
}

// Moves to the first listed name that begins with the text, letter case aside; without a match the
// current row stays. An empty text matches the first row.
void Clients::search(const QString& text)
{
    // The field may not get shorter than the prefix: with the prefix "Ив", deleting a letter
    // brings "Ив" back. The blocker keeps that setText from calling search again.
    if (text.size() < m_prefix.size()) {
        const QSignalBlocker block(m_search);
        m_search->setText(m_prefix);
    }
    // Read from the field rather than from text, which is out of date if the prefix was just put
    // back.
    const QString typed = m_search->text();
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).data.name.startsWith(typed, Qt::CaseInsensitive)) {
            m_scroll->setCurrentRow(i);
            break;
        }
    }
    m_search->setCursorPosition(int(typed.size()));
}

// Also clears the prefix, so a new filter starts from its whole list. Clicking the button already
// pressed does the same.
void Clients::setFilter(ClientFilter filter)
{
    m_filter = filter;
    m_prefix.clear();
    refresh();
}

// Builds the prefix in the case of a name: А and then Н give "Ан". The list ignores case, so this
// affects just what the field shows.
void Clients::addLetter(const QString& letter)
{
    m_prefix += m_prefix.isEmpty() ? letter.toUpper() : letter.toLower();
    refresh();
}

// On an empty prefix chop changes nothing, and the list is simply read again.
void Clients::removeLetter()
{
    m_prefix.chop(1);
    refresh();
}

void Clients::completeLetter()
{
    const int row = m_scroll->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    // A reference into m_rows, so the character must be taken before refresh replaces the rows.
    const QString& name = m_rows.at(row).data.name;
    const qsizetype typed = m_search->text().size();
    // A name with no character left at this position has nothing to add, and at would be out of
    // range. With "Ив" in the field and "Иванов" current, typed is 2 and the character is "а".
    if (name.size() <= typed)
        return;
    m_prefix += name.at(typed);
    refresh();
}

// The list is read again however the dialog ends, and the current row goes back to the first.
void Clients::addClient()
{
    ChangeClientInfo dialog(m_db, m_settings, std::nullopt, this);
    dialog.exec();
    refresh();
}

void Clients::editClient()
{
    const std::optional<qint64> id = currentId();
    if (!id)
        return;
    ChangeClientInfo dialog(m_db, m_settings, *id, this);
    dialog.exec();
    // Done after a cancel too, because the dialog also closes that way when the client turns out
    // to be deleted.
    refresh();
}

void Clients::deleteClient()
{
    const std::optional<qint64> id = currentId();
    if (!id)
        return;
    // Checked before the question, so a client still in use is refused without asking for
    // confirmation.
    if (m_book.inUse(*id)) {
        ShowInfo(u"Клиент уже используется в базе данных и удалить его нет возможности"_s,
                 u"Удаление клиента"_s, true);
        return;
    }
    if (!AskYesNo(u"Вы действительно хотите удалить клиента из справочника?"_s, u"Удаление клиента"_s,
                  DefaultAnswer::No))
        return;
    m_book.deleteClient(*id);
    refresh();
}

void Clients::markClient(ClientMark mark)
{
    const std::optional<qint64> id = currentId();
    if (!id)
        return;
    m_book.setMark(*id, mark);
    // The new mark can take the client out of the filtered list: one cleared under the black list
    // filter is gone after this reading.
    refresh();
}

} // namespace korvel
