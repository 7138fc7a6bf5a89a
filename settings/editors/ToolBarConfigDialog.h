/*
 * Declares a two-list dialog that works on a ToolBarEditing copy of the toolbar and writes it to
 * the database when applied.
 */
#pragma once

// "Настройка кнопок ToolBar'а": which commands have toolbar buttons, in which order, and
// where separators stand.

#include "settings/editors/ToolBarLayout.h"
#include "settings/editors/TwoListDialog.h"

#include <QIcon>
#include <functional>

namespace korvel {

class Database;
class Settings;

class ToolBarConfigDialog : public TwoListDialog
{
    Q_OBJECT

public:
    ToolBarConfigDialog(Database& db, const Settings& settings, std::function<QIcon(int)> icons,
                        QWidget* parent = nullptr);

    QListWidget* availableList() const { return leftList(); }
    QListWidget* visibleList() const { return rightList(); }

    void showSelected() override;
    void hideSelected() override;
    void moveUp() override;
    void moveDown() override;
    void apply() override;

private:
    void refill(int visibleRow);

    // Kept as a reference from construction until apply(), so the database must outlive the
    // dialog.
    Database& m_db;
    // Turns an entry's image number into an icon; it may be empty, and the lists then do without
    // icons.
    std::function<QIcon(int)> m_icons;
    ToolBarEditing m_editing;
};

} // namespace korvel
