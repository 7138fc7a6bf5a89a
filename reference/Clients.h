#pragma once

// The clients register: a sortable list filtered by a name prefix (built with the letter
// buttons) and by the black or white list, with an incremental search that moves the
// current row, and the client commands of its popup menu.

#include "data/LiveView.h"
#include "reference/ClientsBook.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QStandardItemModel;
class QTableView;

namespace korvel {

class Database;
class Settings;
class SideScroll;

class Clients : public QDialog, public LiveView
{
    Q_OBJECT

public:
    Clients(Database& db, const Settings& settings, QWidget* parent = nullptr);

    QString prefix() const { return m_prefix; }

    QStringList watchedTables() const override { return {QStringLiteral("Clients")}; }
    void showOtherDesksWork() override;

private:
    void refresh();
    // Reads the list for the prefix, filter and sort, leaving the current row to the caller.
    void readRows();
    void search(const QString& text);
    void setFilter(ClientFilter filter);
    void addLetter(const QString& letter);
    void removeLetter();
    void completeLetter();

    void addClient();
    void editClient();
    void deleteClient();
    void markClient(ClientMark mark);
    // The current row's client, nothing when the list is empty.
    std::optional<qint64> currentId() const;

    Database& m_db;
    const Settings& m_settings;
    ClientsBook m_book;
    QList<ClientRow> m_rows;
    QString m_prefix;
    ClientFilter m_filter = ClientFilter::All;

    QTableView* m_grid;
    QStandardItemModel* m_model;
    SideScroll* m_scroll;
    QLineEdit* m_search;
    QMenu* m_menu;
};

} // namespace korvel
