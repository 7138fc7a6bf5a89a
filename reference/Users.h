#pragma once

// The staff list ("Мастера"): every master by full name with the phone, and the commands to
// add, change and delete masters.

#include "data/LiveView.h"
#include "reference/ReferenceHooks.h"
#include "reference/StaffBook.h"

#include <QDialog>
#include <optional>

class QTreeWidget;

namespace korvel {

class Database;
class Settings;

class Users : public QDialog, public LiveView
{
    Q_OBJECT

public:
    Users(Database& db, const Settings& settings, int accountType, QWidget* parent = nullptr);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }

    // The menu command: checks the account type, then shows the list modally. False when
    // the account may not open it.
    static bool run(Database& db, const Settings& settings, int accountType, QWidget* parent,
                    ProgressFn progress = {});

    QStringList watchedTables() const override { return {QStringLiteral("Users")}; }
    void showOtherDesksWork() override;

private:
    void fill();
    void selectionChanged();
    void addMaster();
    void changeMaster();
    void deleteMaster();

    Database& m_db;
    const Settings& m_settings;
    StaffBook m_book;
    ProgressFn m_progress;
    QList<MasterRow> m_rows;
    std::optional<qint64> m_current; // the master the commands act on

    QTreeWidget* m_list;
};

} // namespace korvel
