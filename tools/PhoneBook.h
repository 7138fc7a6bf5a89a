#pragma once

// The phone book's data: named tabs of contacts, plus the workshop's masters read from the
// staff register as a fixed first tab. Tabs are found by their caption, so of two tabs with
// one name both show the entries of the first.

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

class Database;

struct PhoneTab
{
    qint64 id = 0;
    QString name;
};

struct PhoneEntry
{
    qint64 id = 0; // 0 for a master
    QString name;
    QString address;
    QString phone1;
    QString phone2;
    QString email;
    QString site;
    QString memo;
};

// What the details panel shows for the current row.
struct PhoneDetails
{
    QString name, address, phone1, phone2, email, site, memo;

    // Phone 1 unless it shows "---", then phone 2; nothing when both show "---".
    std::optional<QString> numberToDial() const;
    // "mailto:" and the address, or nothing when the address shows "---".
    std::optional<QString> mailLink() const;
    // The site as stored, with "http://" when it names no scheme ("www.site.ru" would
    // otherwise open as a file), or nothing when it shows "---".
    std::optional<QString> siteLink() const;
};

class PhoneBook
{
public:
    static QString staffTabName();
    static QString none(); // "---"

    explicit PhoneBook(Database& db) : m_db(db) {}

    QList<PhoneTab> tabs(bool ascending = true) const;
    void addTab(const QString& name);
    void renameTab(qint64 id, const QString& name);
    bool tabHasEntries(qint64 id) const;
    void deleteTab(qint64 id);
    // The first tab of that name, by key.
    std::optional<qint64> tabIdByName(const QString& name) const;

    // sortColumn 0 by name, 1 by phone. staff: the masters; otherwise the entries of the tab
    // called tabName (none when no such tab exists).
    QList<PhoneEntry> entries(bool staff, const QString& tabName, int sortColumn, bool ascending) const;
    // Appends an entry to the first tab called tabName; false when there is none.
    bool addEntry(const QString& tabName, const PhoneEntry& entry);
    void deleteEntry(qint64 id);

    static PhoneDetails details(const PhoneEntry& entry, bool staff);

private:
    Database& m_db;
};

} // namespace korvel
