/*
 * Lets the user edit the toolbar in memory and store it on demand. m_editing is loaded from the
 * database once, at construction; a move changes it first, and refill() then rebuilds both list
 * widgets from it, so a row number in a widget is also an index into the matching list of
 * m_editing. The dialog saves in apply() alone, so leaving by the exit button drops the changes.
 */
#include "settings/editors/ToolBarConfigDialog.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace korvel {

ToolBarConfigDialog::ToolBarConfigDialog(Database& db, const Settings& settings,
                                         std::function<QIcon(int)> icons, QWidget* parent)
    : TwoListDialog(
          {u"Настройка кнопок ToolBar'а"_s, u"возможные кнопки"_s, u"видимые кнопки"_s, u"Button"_s}, parent),
      m_db(db), m_icons(std::move(icons)), m_editing(ToolBarLayout::available(db), ToolBarLayout::visible(db))
{
    setObjectName(u"toolBarConfigDialog"_s);
    refill(-1);
    finish(settings);
}

// clear() loses the current row, so a move passes the row to select again, while -1 leaves the
// selection out.
void ToolBarConfigDialog::refill(int visibleRow)
{
    auto fill = [this](QListWidget* list, const QList<ToolBarEntry>& entries) {
        list->clear();
        for (const ToolBarEntry& e : entries) {
            auto* item = new QListWidgetItem(e.name, list);
            // A separator has no image to look up, and calling an empty std::function throws, so
            // in both cases the item shows its name only.
            if (!e.separator && m_icons)
                item->setIcon(m_icons(e.image));
        }
    };
    fill(availableList(), m_editing.available());
    fill(visibleList(), m_editing.visible());
    if (visibleRow >= 0)
        visibleList()->setCurrentRow(visibleRow);
}

void ToolBarConfigDialog::showSelected()
{
    if (availableList()->currentItem() && m_editing.show(availableList()->currentRow()))
        refill(-1);
}

void ToolBarConfigDialog::hideSelected()
{
    if (visibleList()->currentItem() && m_editing.hide(visibleList()->currentRow()))
        refill(-1);
}

void ToolBarConfigDialog::moveUp()
{
    if (!visibleList()->currentItem())
        return;
    // The answer is the entry's new index, or -1 when it cannot move; selecting that index lets
    // repeated clicks carry the same entry further.
    const int row = m_editing.moveUp(visibleList()->currentRow());
    if (row >= 0)
        refill(row);
}

void ToolBarConfigDialog::moveDown()
{
    if (!visibleList()->currentItem())
        return;
    const int row = m_editing.moveDown(visibleList()->currentRow());
    if (row >= 0)
        refill(row);
}

void ToolBarConfigDialog::apply()
{
    ToolBarLayout::save(m_db, m_editing.visible());
    accept();
}

} // namespace korvel
