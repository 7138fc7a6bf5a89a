/*
 * Shows the accounts as a two-level tree and runs the add, change and delete commands on the
 * selected row. fill builds the tree from AccountsBook, one heading per entry of groups, and
 * stores an Id in each row, which selectedId reads back for the commands. Each command that goes
 * through ends in a new fill, so the tree is rebuilt from the database rather than patched.
 * showOtherDesksWork does the same rebuild but keeps the user's place.
 */
#include "access/Security.h"

#include "access/AddUserSecurity.h"
#include "data/Interaction.h"
#include "data/ViewPlace.h"
#include "data/WindowRoutines.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Column 0 of each row holds the account's Id under this role, or GroupId for a heading.
constexpr int IdRole = Qt::UserRole;
// Marks a heading row. selectedId turns it into no selection, so changing and deleting do nothing
// there.
constexpr qint64 GroupId = -1;

struct Group
{
    int userType;
    const char16_t* heading;
};

// The order here is the order on screen, not that of the type numbers (1, 3, 2). Only accounts of
// a type listed here appear in the tree.
constexpr Group groups[] = {
    {Administrator, u"Администратор"},
    {Chief, u"Начальство"},
    {Dispatcher, u"Диспетчеры"},
};

} // namespace

// The database and settings are held by reference and must outlive the window.
Security::Security(Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_book(db), m_tree(new QTreeWidget(this))
{
    setObjectName(u"security"_s);
    setWindowTitle(u"Учетные записи пользователей программы"_s);

    m_tree->setObjectName(u"accountsTree"_s);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({u"login пользователя"_s, u"пароль"_s});
    m_tree->setColumnWidth(0, 240);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click opens the editor, so it must not also fold or unfold a heading.
    m_tree->setExpandsOnDoubleClick(false);

    auto* addButton = new QPushButton(u"добавить пользователя"_s, this);
    addButton->setObjectName(u"addButton"_s);
    auto* changeButton = new QPushButton(u"изменить данные"_s, this);
    changeButton->setObjectName(u"changeButton"_s);
    auto* deleteButton = new QPushButton(u"удалить пользователя"_s, this);
    deleteButton->setObjectName(u"deleteButton"_s);
    auto* closeButton = new QPushButton(u"выход"_s, this);
    closeButton->setObjectName(u"closeButton"_s);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the tree would
    // then press one of them.
    for (QPushButton* b : {addButton, changeButton, deleteButton, closeButton})
        b->setAutoDefault(false);
    connect(addButton, &QPushButton::clicked, this, &Security::addAccount);
    connect(changeButton, &QPushButton::clicked, this, &Security::changeAccount);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Security::changeAccount);
    connect(deleteButton, &QPushButton::clicked, this, &Security::deleteAccount);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(changeButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(520, 340);

    ApplyColors(this, m_settings);
    fill();
}

bool Security::run(Database& db, const Settings& settings, int accountType, QWidget* parent)
{
    // check shows the refusal itself, so the caller has nothing left to report.
    if (!Rights::check(Command::Accounts, accountType))
        return false;
    Security window(db, settings, parent);
    window.exec();
    return true;
}

void Security::fill()
{
    m_tree->clear();
    for (const Group& g : groups) {
        auto* group = new QTreeWidgetItem(m_tree, {QString::fromUtf16(g.heading)});
        group->setData(0, IdRole, GroupId);
        const QList<AccountRow> rows = m_book.ofType(g.userType);
        for (const AccountRow& row : rows) {
            auto* item = new QTreeWidgetItem(group, {row.login, mask()});
            item->setData(0, IdRole, row.id);
        }
    }
    // New items start collapsed, so each rebuild has to open the groups again.
    m_tree->expandAll();
}

void Security::showOtherDesksWork()
{
    // Groups are named by their heading, accounts by their Id.
    const auto key = [](const QModelIndex& index) {
        const qint64 id = index.data(IdRole).toLongLong();
        return QVariant(id == GroupId ? u"g"_s + index.data().toString() : u"a"_s + QString::number(id));
    };
    // Taken before fill, which deletes the items the place refers to. The keys survive the
    // rebuild: account 7 becomes "a7", and a heading becomes "g" plus its text, so the two kinds
    // cannot collide.
    const ViewPlace place(m_tree, key);
    const bool chosen = selectedId().has_value();
    fill();
    place.restore(m_tree, false);
    // With no account selected before, restoring must not leave one selected that a command would
    // then act on.
    if (!chosen)
        m_tree->clearSelection();
}

std::optional<qint64> Security::selectedId() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // An item can stay current after its selection is cleared, so being current alone is not
    // enough.
    if (!item || !item->isSelected())
        return std::nullopt;
    const qint64 id = item->data(0, IdRole).toLongLong();
    if (id == GroupId)
        return std::nullopt;
    return id;
}

void Security::addAccount()
{
    AddUserSecurity editor(m_db, m_settings, std::nullopt, this);
    editor.exec();
    fill();
}

void Security::changeAccount()
{
    const std::optional<qint64> id = selectedId();
    if (!id)
        return;
    AddUserSecurity editor(m_db, m_settings, *id, this);
    editor.exec();
    fill();
}

void Security::deleteAccount()
{
    const std::optional<qint64> id = selectedId();
    if (!id)
        return;
    // Refused before the question; the deletion checks once more, as another desk may act meanwhile.
    AccountRefusal refusal =
        m_book.isLastAdministrator(*id) ? AccountRefusal::LastAdministratorDeleted : AccountRefusal::None;
    if (refusal == AccountRefusal::None) {
        if (!AskYesNo(u"Вы действительно хотите удалить пользователя?"_s, u"Удаление пользователя"_s,
                      DefaultAnswer::No))
            return;
        refusal = m_book.remove(*id);
    }
    if (refusal != AccountRefusal::None) {
        const Refusal r = AccountsBook::message(refusal);
        ShowInfo(r.text, r.caption, true);
    }
    // Runs after a refusal too, so the list shows what another desk may have changed. Only a "no"
    // to the question leaves the tree as it was.
    fill();
}

} // namespace korvel
