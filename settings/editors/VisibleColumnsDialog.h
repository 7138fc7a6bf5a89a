#pragma once

// "Список видимых колонок": which columns of the main grid are shown, in which order.

#include "settings/editors/ColumnChoice.h"
#include "settings/editors/TwoListDialog.h"

namespace korvel {

class Database;
class Settings;

class VisibleColumnsDialog : public TwoListDialog
{
    Q_OBJECT

public:
    VisibleColumnsDialog(Database& db, const Settings& settings, QWidget* parent = nullptr);

    QListWidget* hiddenList() const { return leftList(); }
    QListWidget* visibleList() const { return rightList(); }

    void showSelected() override;
    void hideSelected() override;
    void moveUp() override;
    void moveDown() override;
    // "применить": refuses an empty visible list, otherwise stores and accepts.
    void apply() override;

private:
    void refill(int visibleRow);

    Database& m_db;
    ColumnChoice m_choice;
};

} // namespace korvel
