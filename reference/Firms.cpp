/*
 * Runs a dialog over a two-level tree, with FirmsBook doing the reading and writing. loadTree
 * builds the category lines, each with a placeholder child, and expanding a category makes
 * loadFirms swap that placeholder for its firms. Buttons and menu actions share handlers that work
 * on the tree's current line and tell a category from a firm by whether the line has a parent.
 * Adding and moving rebuild the tree, renaming goes through the delegate in place, and deleting
 * takes out just the line. The move menu mirrors the categories, so it has to be rebuilt when one
 * is added, renamed or deleted.
 */
#include "reference/Firms.h"

#include "access/Rights.h"
#include "data/Interaction.h"
#include "data/ViewPlace.h"
#include "data/WindowRoutines.h"
#include "reference/AddEdit.h"
#include "reference/Controls.h"
#include "reference/NameEditDelegate.h"
#include "reference/RussianTreeItem.h"
#include "reference/TextExport.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Both roles are set on column 0 only. The id is a category's on a top-level line and a firm's
// below it, so it means nothing without the line's level.
constexpr int IdRole = Qt::UserRole;
constexpr int PlaceholderRole = Qt::UserRole + 1;

// A null item counts as no placeholder, so callers that need a line must test for null themselves.
bool isPlaceholder(const QTreeWidgetItem* item)
{
    return item && item->data(0, PlaceholderRole).toBool();
}

// A line's key across a new reading: categories and firms are numbered apart.
QVariant lineKey(const QModelIndex& index)
{
    // A placeholder carries no id, so it gets an invalid key instead of one that several
    // placeholders would share.
    if (!index.isValid() || index.data(PlaceholderRole).toBool())
        return {};
    // The letter keeps equal ids apart: category 5 becomes "c5" and firm 5 becomes "f5".
    return (index.parent().isValid() ? u"f"_s : u"c"_s) + index.data(IdRole).toString();
}

// A line without children shows no expand arrow, so this child is what lets the user open a
// category whose firms have not been read yet.
void addPlaceholder(QTreeWidgetItem* category)
{
    auto* empty = new QTreeWidgetItem(category, {u"пусто"_s});
    empty->setData(0, PlaceholderRole, true);
}

} // namespace

// The move menu is created as a child of m_treeMenu, so m_treeMenu must stay declared before
// m_moveMenu in the class: members are initialised in order of declaration.
Firms::Firms(Database& db, const Settings& settings, int accountType, QWidget* parent)
    : QDialog(parent), m_book(db), m_settings(settings), m_accountType(accountType),
      m_tree(new QTreeWidget(this)), m_search(new QLineEdit(this)), m_treeMenu(new QMenu(this)),
      m_moveMenu(new QMenu(u"Переместить фирму в другую категорию"_s, m_treeMenu)),
      m_exportMenu(new QMenu(this))
{
    setObjectName(u"firms"_s);
    setWindowTitle(u"Фирмы-производители устройств"_s);

    m_tree->setObjectName(u"firmsTree"_s);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({u"Категории и фирмы"_s, u"Кол-во"_s});
    m_tree->setColumnWidth(0, 250);
    m_tree->setColumnWidth(1, 73);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no edit triggers an editor opens only through editItem, which keeps the rights checks
    // in renameCategory and renameFirm ahead of any typing.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click is taken by renameFirm, so it must not fold or unfold the line as well.
    m_tree->setExpandsOnDoubleClick(false);
    // One delegate serves both levels: the first function looks for a duplicate and the second
    // writes the name, each choosing between firm and category by whether the index has a parent.
    auto* names = new NameEditDelegate(
        u"такая запись уже существует"_s, u"введите что-нибудь или нажмите ESC"_s,
        [this](const QModelIndex& index, const QString& name) {
            return index.parent().isValid() ? m_book.firmExists(name) : m_book.categoryExists(name);
        },
        [this](const QModelIndex& index, const QString& name) {
            const qint64 id = index.data(IdRole).toLongLong();
            // The name the tree showed goes along as the old name, which lets the book refuse with
            // RowChanged when another desk has renamed the line meanwhile.
            const QString shown = index.data().toString();
            if (index.parent().isValid()) {
                m_book.renameFirm(id, shown, name);
            } else {
                m_book.renameCategory(id, shown, name);
                // The move menu shows category names, so it would keep the old one; a firm's name
                // does not appear there.
                rebuildMoveMenu();
            }
        },
        m_tree);
    m_tree->setItemDelegateForColumn(0, names);
    // After a refused rename the tree is out of date, so both the lines and the move menu are read
    // again once the user has seen the message.
    connect(names, &NameEditDelegate::changedElsewhere, this, [this](const QString& message) {
        ShowInfo(message, windowTitle(), true);
        loadTree();
        rebuildMoveMenu();
    });

    m_search->setObjectName(u"searchEdit"_s);
    // Lets eventFilter see the field lose focus.
    m_search->installEventFilter(this);
    auto* searchLabel = new QLabel(u"Быстрый поиск"_s, this);
    searchLabel->setBuddy(m_search);

    QPushButton* addCategoryButton = MakeButton(this, u"addCategoryButton"_s, u"добавить категорию..."_s);
    QPushButton* addFirmButton = MakeButton(this, u"addFirmButton"_s, u"добавить фирму..."_s);
    QPushButton* renameCategoryButton =
        MakeButton(this, u"renameCategoryButton"_s, u"изменить название категории"_s);
    QPushButton* renameFirmButton = MakeButton(this, u"renameFirmButton"_s, u"изменить название фирмы"_s);
    QPushButton* deleteButton = MakeButton(this, u"deleteButton"_s, u"удалить"_s);
    QPushButton* exportButton = MakeButton(this, u"exportButton"_s, u"экспорт данных"_s);
    QPushButton* closeButton = MakeButton(this, u"closeButton"_s, u"выход"_s);

    m_treeMenu->setObjectName(u"treeMenu"_s);
    m_moveMenu->setObjectName(u"moveMenu"_s);
    QAction* addCategoryAction = MakeAction(m_treeMenu, u"actionAddCategory"_s, u"Добавить категорию..."_s);
    QAction* addFirmAction = MakeAction(m_treeMenu, u"actionAddFirm"_s, u"Добавить фирму..."_s);
    m_treeMenu->addMenu(m_moveMenu);
    m_treeMenu->addSeparator();
    m_renameCategory = MakeAction(m_treeMenu, u"actionRenameCategory"_s, u"Переименовать категорию"_s);
    m_renameFirm = MakeAction(m_treeMenu, u"actionRenameFirm"_s, u"Переименовать фирму"_s);
    m_treeMenu->addSeparator();
    m_deleteCategory = MakeAction(m_treeMenu, u"actionDeleteCategory"_s, u"Удалить категорию"_s);
    m_deleteFirm = MakeAction(m_treeMenu, u"actionDeleteFirm"_s, u"Удалить фирму"_s);

    m_exportMenu->setObjectName(u"exportMenu"_s);
    QAction* exportTextAction =
        MakeAction(m_exportMenu, u"actionExportText"_s, u"экспорт текстовый файл..."_s);
    QAction* exportSheetAction =
        MakeAction(m_exportMenu, u"actionExportSpreadsheet"_s, u"экспорт в Microsoft Excel"_s);

    connect(addCategoryButton, &QPushButton::clicked, this, &Firms::addCategory);
    connect(addCategoryAction, &QAction::triggered, this, &Firms::addCategory);
    connect(addFirmButton, &QPushButton::clicked, this, &Firms::addFirm);
    connect(addFirmAction, &QAction::triggered, this, &Firms::addFirm);
    connect(renameCategoryButton, &QPushButton::clicked, this, &Firms::renameCategory);
    connect(m_renameCategory, &QAction::triggered, this, &Firms::renameCategory);
    connect(renameFirmButton, &QPushButton::clicked, this, &Firms::renameFirm);
    connect(m_renameFirm, &QAction::triggered, this, &Firms::renameFirm);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &Firms::renameFirm);
    connect(deleteButton, &QPushButton::clicked, this, &Firms::deleteSelected);
    // Both delete actions share one handler, which picks the category or the firm branch from the
    // current line, not from the action that was triggered.
    connect(m_deleteCategory, &QAction::triggered, this, &Firms::deleteSelected);
    connect(m_deleteFirm, &QAction::triggered, this, &Firms::deleteSelected);
    connect(exportButton, &QPushButton::clicked, this, [this] { m_exportMenu->exec(QCursor::pos()); });
    connect(exportTextAction, &QAction::triggered, this, &Firms::exportText);
    connect(exportSheetAction, &QAction::triggered, this, &Firms::exportSpreadsheet);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Fires for expandItem in code as well as for the user's click; quickSearch,
    // showOtherDesksWork and allLines rely on the firms being loaded when expandItem returns.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &Firms::loadFirms);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &Firms::updateMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_treeMenu->exec(m_tree->viewport()->mapToGlobal(pos)); });
    connect(m_search, &QLineEdit::textChanged, this, &Firms::quickSearch);

    auto* left = new QVBoxLayout;
    left->addWidget(m_tree, 1);
    left->addWidget(searchLabel);
    left->addWidget(m_search);
    auto* right = new QVBoxLayout;
    for (QPushButton* b : {addCategoryButton, addFirmButton, renameCategoryButton, renameFirmButton,
                           deleteButton, exportButton})
        right->addWidget(b);
    right->addStretch();
    right->addWidget(closeButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    resize(560, 420);

    // The colour routine finds controls by object name, so it runs after the names are set.
    // loadTree in turn needs the menu actions to exist, because it ends in updateMenu.
    ApplyColors(this, m_settings);
    loadTree();
    rebuildMoveMenu();
}

// The progress function is optional; without one, progress is dropped silently.
void Firms::report(int percent) const
{
    if (m_progress)
        m_progress(percent);
}

// Deletes the existing items, so no item pointer may be kept across a call, and the selection and
// the opened categories are lost. Callers that want them back must save ids first, as
// showOtherDesksWork does.
void Firms::loadTree()
{
    m_tree->clear();
    const QList<CategoryRow> categories = m_book.categories();
    for (const CategoryRow& c : categories) {
        auto* item = new RussianTreeItem(m_tree, QStringList{c.name, QString::number(c.firmCount)});
        item->setData(0, IdRole, c.id);
        // Tree items are not editable by default, and editItem would open no editor without this
        // flag.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        addPlaceholder(item);
    }
    m_tree->sortItems(0, Qt::AscendingOrder);
    m_tree->collapseAll();
    // clear() has dropped the current line, so the actions that need one are disabled here.
    updateMenu();
}

// The order matters: the place and the open ids are taken before loadTree deletes the items, and
// the place is restored last, when expanding has brought the firm lines back. A selected firm 7 in
// an open category 3 can be found as "f7" only after category 3 has been expanded again.
void Firms::showOtherDesksWork()
{
    const ViewPlace place(m_tree, &lineKey);
    // Holds ids rather than items, since the items do not survive loadTree.
    QSet<qint64> open;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->isExpanded())
            open.insert(m_tree->topLevelItem(i)->data(0, IdRole).toLongLong());
    loadTree();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (open.contains(m_tree->topLevelItem(i)->data(0, IdRole).toLongLong()))
            m_tree->expandItem(m_tree->topLevelItem(i));
    rebuildMoveMenu();
    place.restore(m_tree);
}

// Reads the firms afresh on each expansion, so closing and reopening a category also picks up
// changed names and order counts.
void Firms::loadFirms(QTreeWidgetItem* category)
{
    if (!category || category->parent())
        return;
    const QList<FirmRow> firms = m_book.firms(category->data(0, IdRole).toLongLong());
    // An empty result leaves the children alone, so a freshly built category without firms keeps
    // its placeholder.
    if (firms.isEmpty())
        return;
    // Has to be worked out before the children are deleted, as the current line may be one of
    // them; the selection then moves up to the category at the end.
    const bool hadCurrent = m_tree->currentItem() && m_tree->currentItem()->parent() == category;
    qDeleteAll(category->takeChildren());
    for (qsizetype i = 0; i < firms.size(); ++i) {
        // With three firms this reports 33, 67 and 100. The list is not empty here, so the
        // division is sound.
        report(int(std::lround((i + 1) * 100.0 / firms.size())));
        const FirmRow& f = firms.at(i);
        // A firm without orders gets a blank second column, not a 0.
        auto* item = new RussianTreeItem(
            category, QStringList{f.name, f.orderCount > 0 ? QString::number(f.orderCount) : QString()});
        item->setData(0, IdRole, f.id);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    category->sortChildren(0, Qt::AscendingOrder);
    report(0);
    if (hadCurrent)
        m_tree->setCurrentItem(category);
}

// clear() also deletes the actions the menu owns, and their connections go with them. The entries
// follow the book's table order, not the sorted order of the tree.
void Firms::rebuildMoveMenu()
{
    m_moveMenu->clear();
    const QList<CategoryRow> categories = m_book.categories();
    for (const CategoryRow& c : categories) {
        QAction* a = m_moveMenu->addAction(u"["_s + c.name + u"]"_s);
        a->setObjectName(u"moveTo%1"_s.arg(c.id));
        // The lambda takes its own copy of the id, because the row list is gone by the time an
        // entry is chosen.
        const qint64 id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { moveFirm(id); });
    }
}

// Puts the current line's name into the actions of its level, so a firm "Альфа" gives "Удалить
// фирму [Альфа]", and disables those of the other level. A placeholder counts as a firm line here;
// the handlers themselves turn it away.
void Firms::updateMenu()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    const bool firmLine = item && item->parent();
    const bool categoryLine = item && !item->parent();
    const QString text = item ? u" ["_s + item->text(0) + u"]"_s : QString();
    m_deleteCategory->setText(u"Удалить категорию"_s + (categoryLine ? text : QString()));
    m_deleteCategory->setEnabled(categoryLine);
    m_renameCategory->setText(u"Переименовать категорию"_s + (categoryLine ? text : QString()));
    m_renameCategory->setEnabled(categoryLine);
    m_deleteFirm->setText(u"Удалить фирму"_s + (firmLine ? text : QString()));
    m_deleteFirm->setEnabled(firmLine);
    m_renameFirm->setText(u"Переименовать фирму"_s + (firmLine ? text : QString()));
    m_renameFirm->setEnabled(firmLine);
    m_moveMenu->setEnabled(firmLine);
}

// The tree owns the returned item, which is valid only until the next reload or deletion.
QTreeWidgetItem* Firms::selectedFirm() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->parent() || isPlaceholder(item))
        return nullptr;
    return item;
}

void Firms::quickSearch(const QString& text)
{
    // Clearing the field on loss of focus also arrives here and must leave the selection as it is.
    if (text.isEmpty())
        return;
    const std::optional<FirmRow> firm = m_book.firstFirmStartingWith(text);
    if (!firm)
        return;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = m_tree->topLevelItem(i);
        if (category->data(0, IdRole).toLongLong() != firm->category)
            continue;
        // Opening the category loads its firms at once, so the loop below has lines to search. The
        // others are closed first, which leaves just the found category open.
        if (!category->isExpanded()) {
            m_tree->collapseAll();
            m_tree->expandItem(category);
        }
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* line = category->child(j);
            // The placeholder is ruled out first because it has no id, and a missing id would read
            // as 0.
            if (!isPlaceholder(line) && line->data(0, IdRole).toLongLong() == firm->id) {
                m_tree->setCurrentItem(line);
                m_tree->scrollToItem(line);
                return;
            }
        }
        return;
    }
}

// The event is only observed: passing it on lets the field finish its own focus handling.
bool Firms::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_search && event->type() == QEvent::FocusOut)
        m_search->clear();
    return QDialog::eventFilter(object, event);
}

void Firms::addCategory()
{
    const std::optional<QString> name =
        AddEdit::ask(this, m_settings, u"Добавление новой категории"_s, u"Название"_s, u"Добавить"_s);
    // Neither a missing name nor one the book refuses as a duplicate touches the tree.
    if (name && m_book.addCategory(*name)) {
        loadTree();
        rebuildMoveMenu();
    }
}

void Firms::addFirm()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // A firm line or a placeholder stands for its category, so the new firm lands beside it. The
    // id is taken before the dialog opens, so no item pointer has to outlast it.
    const qint64 category = (item->parent() ? item->parent() : item)->data(0, IdRole).toLongLong();
    const std::optional<QString> name =
        AddEdit::ask(this, m_settings, u"Добавление новой фирмы"_s, u"Название"_s, u"Добавить"_s);
    if (name && m_book.addFirm(category, *name))
        loadTree();
}

void Firms::moveFirm(qint64 category)
{
    QTreeWidgetItem* firm = selectedFirm();
    if (!firm)
        return;
    m_book.moveFirm(firm->data(0, IdRole).toLongLong(), category);
    // A full reload puts the firm under its new category and refreshes both counts; it also closes
    // the tree.
    loadTree();
}

void Firms::renameCategory()
{
    if (!Rights::check(Command::RenameCategory, m_accountType))
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    // From a firm line the command climbs to the category, making it current so that the menu and
    // the editor refer to the same line.
    if (item->parent()) {
        item = item->parent();
        m_tree->setCurrentItem(item);
        m_tree->scrollToItem(item);
    }
    m_tree->editItem(item, 0);
}

void Firms::renameFirm()
{
    if (!Rights::check(Command::RenameFirm, m_accountType))
        return;
    // On a category or a placeholder this does nothing, which also covers double clicks on such
    // lines.
    if (QTreeWidgetItem* firm = selectedFirm())
        m_tree->editItem(firm, 0);
}

void Firms::deleteSelected()
{
    if (!Rights::check(Command::DeleteFirmOrCategory, m_accountType))
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || isPlaceholder(item))
        return;
    m_tree->scrollToItem(item);
    const qint64 id = item->data(0, IdRole).toLongLong();
    if (!item->parent()) {
        // One firm in use blocks the whole category, and this is settled before the user is asked
        // to confirm.
        if (m_book.categoryHasFirmInUse(id)) {
            ShowInfo(
                u"Извините, но одна или несколько фирм категории уже используются в основном справочнике!"_s,
                u"Внимание"_s, true);
            return;
        }
        if (!AskYesNo(u"Вы действительно хотите удалить всю категорию с прилагающимися к ней фирмами?"_s,
                      u"Внимание"_s, DefaultAnswer::No))
            return;
        // The book comes first, so the line disappears only once the call has returned. Deleting
        // the item takes its firm lines along and detaches it from the tree.
        m_book.deleteCategory(id);
        delete item;
        rebuildMoveMenu();
    } else {
        if (m_book.firmInUse(id)) {
            ShowInfo(u"Извините, но сейчас фирму удалить невозможно в связи с ее использованием в главной "
                     u"таблице.\nПопробуйте просто переименовать фирму."_s,
                     u"Внимание"_s, true);
            return;
        }
        if (!AskYesNo(u"Вы действительно хотите удалить фирму из справочника?"_s, u"Внимание"_s,
                      DefaultAnswer::No))
            return;
        m_book.deleteFirm(id);
        delete item;
    }
    updateMenu();
}

// Expanding makes loadFirms read the categories that were closed; those already open are exported
// as they stand. A category with two firms gives levels 1, 2, 2, and one without firms contributes
// its placeholder text as a level 2 line. The tree stays expanded afterwards.
QList<ListLine> Firms::allLines()
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->expandItem(m_tree->topLevelItem(i));
    repaint();
    QList<ListLine> lines;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = m_tree->topLevelItem(i);
        lines.append({1, category->text(0)});
        for (int j = 0; j < category->childCount(); ++j)
            lines.append({2, category->child(j)->text(0)});
    }
    return lines;
}

void Firms::exportText()
{
    const QString path = interaction().saveFileName(this, u"Экспорт списка фирм в текстовый файл"_s,
                                                    u"Текстовые файлы|*.txt"_s, u"txt"_s);
    if (path.isEmpty())
        return;
    setEnabled(false);
    // Runs on every way out, including the FileError that WriteTextLines may throw, so the dialog
    // cannot stay disabled or the progress stay on show.
    const auto enable = qScopeGuard([this] {
        report(0);
        setEnabled(true);
    });
    const QList<ListLine> lines = allLines();
    QStringList text{u"Фирмы-производители оборудования"_s, QString()};
    // A blank line goes before each category and four spaces before each firm.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (lines.at(k).level == 1)
            text << QString() << lines.at(k).text;
        else
            text << u"    "_s + lines.at(k).text;
        // Halves round up: the first of 8 lines is 12.5 percent and reports 13.
        report(int(std::lround((k + 1) * 100.0 / lines.size())));
    }
    text << QString() << ExportFooter();
    WriteTextLines(path, text);
}

void Firms::exportSpreadsheet()
{
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    const QList<ListLine> lines = allLines();
    // The hook is optional; without it the command only expands the tree.
    if (m_spreadsheetExport)
        m_spreadsheetExport(lines);
}

} // namespace korvel
