/*
 * Edits which columns are shown and in what order, on a ColumnChoice loaded at construction. An
 * accepted move changes the choice and then refills both lists from it, so widget rows serve as
 * indexes into hidden() and visible(). The dialog saves in apply() alone, once the choice agrees
 * that it can be saved.
 */
#include "settings/editors/VisibleColumnsDialog.h"

#include "data/Interaction.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace korvel {

VisibleColumnsDialog::VisibleColumnsDialog(Database& db, const Settings& settings, QWidget* parent)
    : TwoListDialog({u"Список видимых колонок"_s, u"возможные поля"_s, u"видимые поля"_s, u"Column"_s},
                    parent),
      m_db(db), m_choice(ColumnChoice::load(db))
{
    setObjectName(u"visibleColumnsDialog"_s);
    refill(-1);
    finish(settings);
}

void VisibleColumnsDialog::refill(int visibleRow)
{
    hiddenList()->clear();
    hiddenList()->addItems(m_choice.hidden());
    visibleList()->clear();
    visibleList()->addItems(m_choice.visible());
    // clear() has dropped the selection; after a move up or down the moved column is selected
    // again so that it can be moved further.
    if (visibleRow >= 0)
        visibleList()->setCurrentRow(visibleRow);
}

void VisibleColumnsDialog::showSelected()
{
    // show() answers with a number here, and 0 counts as success, so the test is >= 0 and not
    // plain truth.
    if (hiddenList()->currentItem() && m_choice.show(hiddenList()->currentRow()) >= 0)
        refill(-1);
}

void VisibleColumnsDialog::hideSelected()
{
    if (visibleList()->currentItem() && m_choice.hide(visibleList()->currentRow()) >= 0)
        refill(-1);
}

void VisibleColumnsDialog::moveUp()
{
    if (!visibleList()->currentItem())
        return;
    const int row = m_choice.moveUp(visibleList()->currentRow());
    if (row >= 0)
        refill(row);
}

void VisibleColumnsDialog::moveDown()
{
    if (!visibleList()->currentItem())
        return;
    const int row = m_choice.moveDown(visibleList()->currentRow());
    if (row >= 0)
        refill(row);
}

void VisibleColumnsDialog::apply()
{
    if (!m_choice.canSave()) {
        ShowInfo(u"Должна быть видима хотя бы одна колонка!"_s, u"Внимание"_s, true);
        // Returning without accept() keeps the dialog open and the choice as it was, so the user
        // can add a column and apply again.
        return;
    }
    m_choice.save(m_db);
    accept();
}

} // namespace korvel
