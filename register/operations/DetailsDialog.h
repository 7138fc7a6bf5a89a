#pragma once

// "Детали на ремонт аппарата": the spare parts of one order with their count and total, and
// the entry dialog that adds or changes a part.

#include "data/Money.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollBar;
class QTableWidget;

namespace korvel {

class Database;
class Settings;
class SideScroll;

class DetailEntryDialog : public QDialog
{
    Q_OBJECT

public:
    DetailEntryDialog(const QString& caption, const QString& confirm, const Settings& settings,
                      QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* priceEdit() const { return m_price; }
    Money price() const;
    // Runs once the fields pass the checks; the dialog closes only when it returns true.
    void setSave(std::function<bool()> save) { m_save = std::move(save); }
    void confirm();

private:
    QLineEdit* m_name;
    QLineEdit* m_price;
    std::function<bool()> m_save;
};

class DetailsDialog : public QDialog
{
    Q_OBJECT

public:
    DetailsDialog(Database& db, const Settings& settings, qint64 order, int accountType,
                  QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QLabel* countLabel() const { return m_count; }
    QLabel* totalLabel() const { return m_total; }
    QScrollBar* scrollBar() const;

    void refresh();
    void addPart();
    void changePart();
    void deletePart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 currentPart() const;

    Database& m_db;
    const Settings& m_settings;
    qint64 m_order;
    int m_accountType;
    Money m_totalValue;
    QTableWidget* m_grid;
    SideScroll* m_scroll;
    QLabel* m_count;
    QLabel* m_total;
};

} // namespace korvel
