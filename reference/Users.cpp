/*
 * Shows the masters in a flat list and runs the commands to add, change and delete one. fill reads
 * the rows into m_rows and builds the list from them in the same order, and selectionChanged turns
 * the selected line into the id in m_current, on which changing and deleting act. Each command
 * that may have altered the data ends in fill, which also drops the selection, so a master has to
 * be chosen again for the next command.
 */
#include "reference/Users.h"

#include "access/Rights.h"
#include "data/Interaction.h"
#include "data/ViewPlace.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "reference/UserAdd.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

Users::Users(Database& db, const Settings& settings, int accountType, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_book(db), m_list(new QTreeWidget(this))
{
    // The list itself needs no right; the command that opens it checks one (see run()).
    Q_UNUSED(accountType);
    setObjectName(u"users"_s);
    setWindowTitle(u"Мастера"_s);

    m_list->setObjectName(u"staffList"_s);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({u"Ф.И.О. мастера"_s, u"Телефон"_s, u"Адрес"_s});
    // fill still writes the address into this column; it is just not displayed.
    m_list->setColumnHidden(2, true);
    m_list->setColumnWidth(0, 260);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    QPushButton* addButton = MakeButton(this, u"addButton"_s, u"добавить мастера"_s);
    QPushButton* changeButton = MakeButton(this, u"changeButton"_s, u"изменить данные"_s);
    QPushButton* deleteButton = MakeButton(this, u"deleteButton"_s, u"удалить мастера"_s);
    QPushButton* closeButton = MakeButton(this, u"closeButton"_s, u"выход"_s);
    connect(addButton, &QPushButton::clicked, this, &Users::addMaster);
    connect(changeButton, &QPushButton::clicked, this, &Users::changeMaster);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &Users::changeMaster);
    connect(deleteButton, &QPushButton::clicked, this, &Users::deleteMaster);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &Users::selectionChanged);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(changeButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    ApplyColors(this, m_settings);
    fill();
}

// Returns whether the right was granted and the dialog shown, not whether anything was changed in
// it.
bool Users::run(Database& db, const Settings& settings, int accountType, QWidget* parent, ProgressFn progress)
{
    if (!Rights::check(Command::Staff, accountType))
        return false;
    Users dialog(db, settings, accountType, parent);
    // The constructor has already filled the list by now, so that first reading shows no progress;
    // later ones do.
    dialog.setProgress(std::move(progress));
    dialog.exec();
    return true;
}

// List row i must match m_rows[i], because showOtherDesksWork finds ids by row number. Sorting the
// list on its own would break that.
void Users::fill()
{
    m_list->clear();
    // The rebuilt list has no selection, so an id kept here would let a command act on a master
    // nobody has selected.
    m_current.reset();
    m_rows = m_book.list();
    const qsizetype n = m_rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Four masters report 25, 50, 75 and 100. With none the loop is skipped, so n is never a
        // zero divisor.
        if (m_progress)
            m_progress(int(std::lround((i + 1) * 100.0 / n)));
        const MasterRow& row = m_rows.at(i);
        new QTreeWidgetItem(m_list, {row.name, row.data.phone, row.data.address});
    }
    if (m_progress)
        m_progress(0);
}

void Users::showOtherDesksWork()
{
    // The lambda looks into m_rows at the moment it is called, so it gives the right id only while
    // m_rows and the list agree. A row past the end yields an invalid key.
    const ViewPlace place(m_list, [this](const QModelIndex& index) {
        return index.row() < m_rows.size() ? QVariant(m_rows.at(index.row()).id) : QVariant();
    });
    // Must be read before fill, which resets m_current.
    const bool chosen = m_current.has_value();
    fill();
    place.restore(m_list, false);
    // A master nobody chose stays unchosen: the commands act on a chosen one only.
    if (!chosen)
        m_list->clearSelection();
}

void Users::selectionChanged()
{
    // Resetting first means that an empty selection or a name without a match leaves no master
    // chosen.
    m_current.reset();
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Like the old query lookup: the first master of that exact name.
    const QString name = selected.constFirst()->text(0);
    for (const MasterRow& row : std::as_const(m_rows)) {
        if (row.name == name) {
            m_current = row.id;
            return;
        }
    }
}

void Users::addMaster()
{
    // No id puts the editor into adding mode. The list is read again whatever the editor's
    // outcome, so a cancelled entry also clears the selection.
    UserAdd editor(m_db, m_settings, std::nullopt, this);
    editor.exec();
    fill();
}

void Users::changeMaster()
{
    if (!m_current)
        return;
    // The editor gets a copy of the id, so the reset in fill does not affect it.
    UserAdd editor(m_db, m_settings, *m_current, this);
    editor.exec();
    fill();
}

void Users::deleteMaster()
{
    if (!m_current) {
        ShowInfo(u"Сначала следует выбрать мастера, которого вы хотите удалить!"_s, u"Внимание"_s, true);
        return;
    }
    // A master named by an order is refused before any question is asked; the message suggests
    // changing the data instead.
    if (m_book.inUse(*m_current)) {
        ShowInfo(
            u"Извините, но существует аппарат, который ремонтирует(овал) текущий мастер! Может стоит просто "
            u"изменить данные о мастере, включая его ФИО?"_s,
            u"Попробуйте его просто переименовать"_s, true);
        return;
    }
    if (!AskYesNo(u"Вы действительно хотите удалить мастера?"_s, u"Внимание"_s, DefaultAnswer::No))
        return;
    m_book.deleteMaster(*m_current);
    fill();
}

} // namespace korvel
