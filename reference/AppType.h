#pragma once

// The reference book of device types with the repair price of each type in each
// manufacturer category: one line per type, one column per category.

#include "data/LiveView.h"
#include "reference/ReferenceHooks.h"
#include "reference/TypesBook.h"

#include <QDialog>

class QMenu;
class QTreeWidget;

namespace korvel {

class Database;
class Settings;

class AppType : public QDialog, public LiveView
{
    Q_OBJECT

public:
    AppType(Database& db, const Settings& settings, QWidget* parent = nullptr);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    void setSpreadsheetExport(TypesSpreadsheetExport exporter) { m_spreadsheetExport = std::move(exporter); }

    QStringList watchedTables() const override
    {
        return {QStringLiteral("Types"), QStringLiteral("Categories"), QStringLiteral("Prices")};
    }
    // A new or renamed category is a column of its own.
    void showOtherDesksWork() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The grid's frame and vertical scroll bar, left out of the columns' share.
    static constexpr int GridFrameAndScroll = 22;
    int widestCategoryTitle() const;
    void buildHeader();
    void loadLines();
    void sizeColumns();
    void fillPrices();
    void reload();

    void setPrice(qint64 category);
    void addType();
    void renameType();
    void deleteType();
    void exportText();
    void exportSpreadsheet();
    void report(int percent) const;

    TypesBook m_book;
    const Settings& m_settings;
    ProgressFn m_progress;
    TypesSpreadsheetExport m_spreadsheetExport;

    QTreeWidget* m_grid;
    QMenu* m_priceMenu;
    QMenu* m_exportMenu;
    QList<qint64> m_categoryIds; // of columns 1..n
};

} // namespace korvel
