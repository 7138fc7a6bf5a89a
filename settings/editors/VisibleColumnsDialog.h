#pragma once

// "Список видимых колонок": which columns of the main grid are shown, in which order.

#include "settings/editors/ColumnChoice.h"

#include <QDialog>

class QListWidget;

namespace korvel {

class Database;
class Settings;

class VisibleColumnsDialog : public QDialog
{
    Q_OBJECT

public:
    VisibleColumnsDialog(Database& db, const Settings& settings, QWidget* parent = nullptr);

    QListWidget* hiddenList() const { return m_hidden; }
    QListWidget* visibleList() const { return m_visible; }

    void showSelected();
    void hideSelected();
    void moveUp();
    void moveDown();
    // "применить": refuses an empty visible list, otherwise stores and accepts.
    void apply();

private:
    void refill(int hiddenRow, int visibleRow);

    Database& m_db;
    ColumnChoice m_choice;
    QListWidget* m_hidden;
    QListWidget* m_visible;
};

} // namespace korvel
