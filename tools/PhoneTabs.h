#pragma once

// "Закладки телефонной книжки": the list of tabs with add, rename and delete. A tab that
// still holds entries is not deleted.

#include "tools/PhoneBook.h"

#include <QDialog>

class QTableWidget;

namespace korvel {

class Settings;
class SideScroll;

class PhoneTabs : public QDialog
{
    Q_OBJECT

public:
    PhoneTabs(PhoneBook& book, const Settings& settings, QWidget* parent = nullptr);

    void addTab();
    void renameTab();
    void deleteTab();

private:
    void refill();
    const PhoneTab* current() const;

    PhoneBook& m_book;
    const Settings& m_settings;
    QTableWidget* m_grid;
    SideScroll* m_scroll;
    QList<PhoneTab> m_tabs;
};

} // namespace korvel
