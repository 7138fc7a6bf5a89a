/*
 * Shows three branches of check marks and turns them into a filter clause when asked. fill() loads
 * a FilterSelection and builds the tree in the same order; from then on the marks change only in
 * the tree, and selection() copies them back by position. Clicks and keys reach the marks through
 * the event filter and toggleMark(), not through the tree's own check handling. The panel keeps no
 * database, so its reset button only emits a signal, and reset() is handed the database by its
 * caller.
 */
#include "register/gui/FilterPanel.h"

#include "data/Addition.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Holds the row id on data items and one of the two tags below on command items, so toggleMark()
// would take a data item with id 0 or -1 for a command.
constexpr int TagRole = Qt::UserRole;
constexpr qint64 SelectAllTag = -1;
constexpr qint64 ClearAllTag = 0;

struct BranchText
{
    const char16_t* root;
    const char16_t* selectAll;
};

// Indexed by FilterSelection::Branch, so the order here has to match that enum.
constexpr BranchText branchTexts[3] = {
    {u"Мастер", u"Выделить все"},
    {u"Тип оборудования", u"Не фильтровать по типу"},
    {u"Фирма-производитель", u"Не фильтровать по фирме"},
};

} // namespace

FilterPanel::FilterPanel(QWidget* parent)
    : QFrame(parent), m_tree(new QTreeWidget(this)), m_handle(new QPushButton(this))
{
    setObjectName(u"filterPanel"_s);
    setFixedSize(PanelWidth, BaseHeight);
    // At -238 a panel 244 wide leaves 6 pixels in view, exactly the width of the handle that
    // brings it back.
    move(StartLeft, y());
    m_tree->setObjectName(u"filterTree"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::StyledPanel);
    m_handle->setObjectName(u"filterHandle"_s);
    m_handle->setFixedWidth(6);
    m_handle->setToolTip(u"Показать или скрыть панель фильтрации"_s);

    auto* standard = new QPushButton(u"стандарт"_s, this);
    standard->setObjectName(u"filterStandard"_s);
    auto* applyButton = new QPushButton(u"применить"_s, this);
    applyButton->setObjectName(u"filterApply"_s);
    auto* hide = new QPushButton(u"<< скрыть"_s, this);
    hide->setObjectName(u"filterHide"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(standard);
    buttons->addWidget(applyButton);
    buttons->addWidget(hide);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(3, 3, 0, 3);
    column->addWidget(m_tree, 1);
    column->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(column, 1);
    layout->addWidget(m_handle);

    // Mouse events go to the viewport and key events to the tree itself, so both need the filter.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    connect(applyButton, &QPushButton::clicked, this, &FilterPanel::apply);
    connect(standard, &QPushButton::clicked, this, &FilterPanel::resetRequested);
    connect(hide, &QPushButton::clicked, this, &FilterPanel::slideOut);
    connect(m_handle, &QPushButton::clicked, this, &FilterPanel::toggle);
}

void FilterPanel::fill(const Database& db)
{
    m_selection = FilterSelection::load(db);
    m_tree->clear();
    for (int b = 0; b < 3; ++b) {
        const FilterBranch& branch = m_selection.branch(FilterSelection::Branch(b));
        auto* root = new QTreeWidgetItem(m_tree, {QString::fromUtf16(branchTexts[b].root) + u" ("_s +
                                                  QString::number(branch.items.size()) + u")"_s});
        // The two command items must stay children 0 and 1: selection() and toggleMark() count
        // data items from child 2.
        auto* all = new QTreeWidgetItem(root, {QString::fromUtf16(branchTexts[b].selectAll)});
        all->setData(0, TagRole, SelectAllTag);
        auto* none = new QTreeWidgetItem(root, {u"Снять все выделения"_s});
        none->setData(0, TagRole, ClearAllTag);
        for (const FilterItem& fi : branch.items) {
            auto* item = new QTreeWidgetItem(root, {fi.text});
            item->setData(0, TagRole, fi.id);
            item->setData(0, Qt::CheckStateRole, Qt::Checked);
            // Otherwise the tree would also flip the mark on a click in its box, undoing what the
            // event filter had just done.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
}

FilterSelection FilterPanel::selection() const
{
    // Works on a copy, so m_selection keeps the marks as loaded. Before the first fill() the tree
    // is empty and the copy comes back unchanged.
    FilterSelection s = m_selection;
    for (int b = 0; b < 3 && b < m_tree->topLevelItemCount(); ++b) {
        QTreeWidgetItem* root = m_tree->topLevelItem(b);
        QList<FilterItem>& items = s.branch(FilterSelection::Branch(b)).items;
        for (int i = 0; i < items.size() && i + 2 < root->childCount(); ++i)
            items[i].marked = root->child(i + 2)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    return s;
}

void FilterPanel::toggleMark(QTreeWidgetItem* item)
{
    // A click on empty space gives a null item, and a branch heading has no parent; neither has a
    // mark to change.
    if (!item || !item->parent())
        return;
    QTreeWidgetItem* root = item->parent();
    const qint64 tag = item->data(0, TagRole).toLongLong();
    auto mark = [](QTreeWidgetItem* i, bool on) {
        i->setData(0, Qt::CheckStateRole, on ? Qt::Checked : Qt::Unchecked);
    };
    if (tag == SelectAllTag || tag == ClearAllTag) {
        for (int i = 2; i < root->childCount(); ++i)
            mark(root->child(i), tag == SelectAllTag);
        return;
    }
    mark(item, item->data(0, Qt::CheckStateRole).toInt() != Qt::Checked);
}

void FilterPanel::apply()
{
    // Stays -1 unless clause() reports an empty branch; then nothing is emitted.
    int empty = -1;
    const QString clause = selection().clause(&empty);
    if (empty >= 0) {
        ShowInfo(FilterSelection::emptyBranchMessage(FilterSelection::Branch(empty)), u"Внимание"_s, true);
        return;
    }
    emit applied(clause);
}

void FilterPanel::reset(const Database& db)
{
    // Read before fill(), which deletes the items that hold the expanded state.
    QList<bool> expanded;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        expanded << m_tree->topLevelItem(i)->isExpanded();
    fill(db);
    for (int i = 0; i < expanded.size() && i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setExpanded(expanded.at(i));
}

void FilterPanel::grow(int by)
{
    setFixedHeight(BaseHeight + qMax(0, by));
}

// Stops short of the target, so both callers set the final place themselves: sliding in goes from
// -244 in steps of 4 to -4, then jumps to -1. The sign of the step has to point from start to
// target. The call returns only when the slide is over.
void FilterPanel::slideTo(int from, int to, int step)
{
    raise();
    for (int left = from; step > 0 ? left < to : left > to; left += step) {
        move(left, y());
        // Lets the panel repaint at each step while user input waits, so a click cannot start a
        // second slide inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
}

void FilterPanel::slideIn()
{
    slideTo(-PanelWidth, ShownLeft, 4);
    move(ShownLeft, y());
}

void FilterPanel::slideOut()
{
    // Ends at -244, wholly out of view, before the move to -239 brings back a strip of 5 pixels.
    slideTo(-4, -PanelWidth - 1, -4);
    move(HiddenLeft, y());
}

void FilterPanel::toggle()
{
    if (x() < ShownLeft)
        slideIn();
    else
        slideOut();
}

bool FilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A mark follows one click, and a double click changes it once. Some systems send a
    // second press before the double click and some do not; a double click undoes only a
    // change made by a press that came just before it.
    if (watched == m_tree->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || event->type() == QEvent::MouseButtonRelease) {
            // Press, release, double click changes the mark once. Press, release, press, double
            // click changes it three times, which comes to the same.
            m_pressedItem = nullptr;
        } else if (event->type() == QEvent::MouseButtonPress) {
            m_pressedItem = item;
            toggleMark(item);
        } else {
            if (item && item == m_pressedItem)
                toggleMark(item);
            m_pressedItem = nullptr;
            // Consumed, or the tree would expand or collapse a branch heading on the double click.
            return true;
        }
    } else if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            toggleMark(m_tree->currentItem());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FilterPanel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    PaintGradient(p, rect(), Qt::white, ColorFromWindows(14342874));
    QFrame::paintEvent(event);
}

} // namespace korvel
