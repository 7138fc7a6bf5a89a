#pragma once

// "Настройка кнопок ToolBar'а": which commands have toolbar buttons, in which order, and
// where separators stand.

#include "settings/editors/ToolBarLayout.h"

#include <QDialog>
#include <QIcon>
#include <functional>

class QListWidget;

namespace korvel {

class Database;
class Settings;

class ToolBarConfigDialog : public QDialog
{
    Q_OBJECT

public:
    ToolBarConfigDialog(Database& db, const Settings& settings, std::function<QIcon(int)> icons,
                        QWidget* parent = nullptr);

    QListWidget* availableList() const { return m_available; }
    QListWidget* visibleList() const { return m_visible; }

    void showSelected();
    void hideSelected();
    void moveUp();
    void moveDown();
    void apply();

private:
    void refill(int visibleRow);

    Database& m_db;
    std::function<QIcon(int)> m_icons;
    ToolBarEditing m_editing;
    QListWidget* m_available;
    QListWidget* m_visible;
};

} // namespace korvel
