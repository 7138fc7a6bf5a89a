#pragma once

// The "Поиск аппарата" window. It keeps no results: a hit is handed to the main window,
// which shows and selects it.

#include "register/MainState.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace korvel {

class Database;
class Settings;

class FindThat : public QDialog
{
    Q_OBJECT

public:
    // status 0: orderId is among the rows the main table shows now; select it.
    // status 1..4: a whole-database hit of that status: set the month and year filters to
    // 0, show the mode of that status (the recycle bin when erased), refresh, then select
    // orderId, unless it is 0 (the filter panel hides every match there).
    using Found = std::function<void(qint64 orderId, int status, bool erased)>;
    using StateSource = std::function<MainState()>;
    using SortSource = std::function<QString()>; // the sorted column's sort expression

    FindThat(const Database& db, const Settings& settings, StateSource state, SortSource sortSql, Found found,
             QWidget* parent = nullptr);

    // The command: refuses a database with no order to search, otherwise shows the window
    // modally. Returns false when refused.
    static bool run(QWidget* parent, const Database& db, const Settings& settings, StateSource state,
                    SortSource sortSql, Found found);

    void find();

private:
    const Database& m_db;
    StateSource m_state;
    SortSource m_sortSql;
    Found m_found;
    QComboBox* m_attribute;
    QLineEdit* m_text;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_wholeValue;
    QCheckBox* m_global;
};

} // namespace korvel
