#pragma once

// "Пометка аппарата как отремонтированного": the repair date, the price of the work and the
// fault found. The price is proposed from the price list; a warranty repair costs nothing.

#include <QDialog>
#include <QSqlRecord>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace korvel {

class Database;
class Settings;

class MarkRepairedDialog : public QDialog
{
    Q_OBJECT

public:
    // order: the order's row of the main query.
    MarkRepairedDialog(Database& db, const Settings& settings, const QSqlRecord& order,
                       QWidget* parent = nullptr);

    QDateEdit* dateEdit() const { return m_date; }
    QLineEdit* priceEdit() const { return m_price; }
    QLineEdit* workEdit() const { return m_work; }
    QLabel* durationLabel() const { return m_duration; }
    QLabel* partsCountLabel() const { return m_partsCount; }
    QLabel* partsSumLabel() const { return m_partsSum; }

    // The price the price list gives this order's type and firm category; "0" when none.
    static QString proposedPrice(const Database& db, const QSqlRecord& order);

    void record();

private:
    void updateDuration();

    Database& m_db;
    QSqlRecord m_order;
    QDateEdit* m_date;
    QLineEdit* m_price;
    QLineEdit* m_work;
    QLabel* m_duration;
    QLabel* m_partsCount;
    QLabel* m_partsSum;
};

} // namespace korvel
