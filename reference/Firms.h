#pragma once

// The reference book of manufacturer categories and their firms: a two-level tree whose
// firms are read when a category is expanded, with adding, in-place renaming, moving,
// deleting, a quick search and the list exports.

#include "data/LiveView.h"
#include "reference/FirmsBook.h"
#include "reference/ReferenceHooks.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel {

class Database;
class Settings;

class Firms : public QDialog, public LiveView
{
    Q_OBJECT

public:
    Firms(Database& db, const Settings& settings, int accountType, QWidget* parent = nullptr);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    void setSpreadsheetExport(FirmsSpreadsheetExport exporter) { m_spreadsheetExport = std::move(exporter); }

    QStringList watchedTables() const override
    {
        return {QStringLiteral("Categories"), QStringLiteral("Firms")};
    }
    // Opened categories stay open.
    void showOtherDesksWork() override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void loadTree();
    void loadFirms(QTreeWidgetItem* category);
    void rebuildMoveMenu();
    void updateMenu();
    void quickSearch(const QString& text);

    void addCategory();
    void addFirm();
    void moveFirm(qint64 category);
    void renameCategory();
    void renameFirm();
    void deleteSelected();
    void exportText();
    void exportSpreadsheet();

    // Expands every category and returns the tree's lines in display order.
    QList<ListLine> allLines();
    // The selected firm line, or nothing for a category or the placeholder.
    QTreeWidgetItem* selectedFirm() const;
    void report(int percent) const;

    FirmsBook m_book;
    const Settings& m_settings;
    int m_accountType;
    ProgressFn m_progress;
    FirmsSpreadsheetExport m_spreadsheetExport;

    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QMenu* m_treeMenu;
    QMenu* m_moveMenu;
    QMenu* m_exportMenu;
    QAction* m_deleteCategory;
    QAction* m_deleteFirm;
    QAction* m_renameCategory;
    QAction* m_renameFirm;
};

} // namespace korvel
