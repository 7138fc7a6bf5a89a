#pragma once

// "Телефонная записная книжка": the masters on a fixed first tab, the contacts on named
// tabs, the details of the current row and links to dial, write or open the site.

#include "tools/PhoneBook.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTabBar;
class QTableWidget;

namespace korvel {

class Settings;
class SideScroll;

class Phone : public QDialog
{
    Q_OBJECT

public:
    // Opens the modem dialer with a number.
    using Dialer = std::function<void(const QString& number)>;

    Phone(Database& db, const Settings& settings, Dialer dial, QWidget* parent = nullptr);

    // The command: shows the phone book modally; its dial link opens the modem dialer.
    static void run(QWidget* parent, Database& db, const Settings& settings);

    void addEntry();
    void deleteEntry();
    void editTabs();
    void dial();
    void writeMail();
    void openSite();

private:
    bool onStaffTab() const;
    void rebuildTabs();
    void refill();
    void showDetails();
    const PhoneEntry* current() const;

    PhoneBook m_book;
    const Settings& m_settings;
    Dialer m_dial;
    QTabBar* m_tabs;
    QTableWidget* m_grid;
    SideScroll* m_scroll;
    QLabel* m_name;
    QLabel* m_address;
    QLabel* m_phone1;
    QLabel* m_phone2;
    QLabel* m_email;
    QLabel* m_site;
    QLabel* m_memo;
    QList<PhoneEntry> m_entries;
    PhoneDetails m_details;
};

} // namespace korvel
