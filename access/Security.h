#pragma once

// The accounts window: every account under its type's group, the password column masked,
// with the commands to add, change and delete accounts. It never shows a password.

#include "access/AccountsBook.h"
#include "data/LiveView.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

namespace korvel {

class Database;
class Settings;

class Security : public QDialog, public LiveView
{
    Q_OBJECT

public:
    Security(Database& db, const Settings& settings, QWidget* parent = nullptr);

    // "Учетные записи пользователей...": administrators only. False when refused.
    static bool run(Database& db, const Settings& settings, int accountType, QWidget* parent);

    // What the password column shows for every account.
    static QString mask() { return QStringLiteral("**********"); }

    QStringList watchedTables() const override { return {QStringLiteral("Passwords")}; }
    void showOtherDesksWork() override;

private:
    void fill();
    // The selected account's Id; none for no selection or a group row.
    std::optional<qint64> selectedId() const;
    void addAccount();
    void changeAccount();
    void deleteAccount();

    Database& m_db;
    const Settings& m_settings;
    AccountsBook m_book;
    QTreeWidget* m_tree;
};

} // namespace korvel
