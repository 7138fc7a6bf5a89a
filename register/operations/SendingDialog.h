#pragma once

// "Выдача отремонтированного аппарата клиенту": the issue date and the guarantee in months.

#include <QDate>
#include <QDialog>
#include <QSqlRecord>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace korvel {

class Database;
class Settings;

class SendingDialog : public QDialog
{
    Q_OBJECT

public:
    // order: the order's row of the main query.
    SendingDialog(Database& db, Settings& settings, const QSqlRecord& order, QWidget* parent = nullptr);

    QDateEdit* dateEdit() const { return m_date; }
    QLineEdit* monthsEdit() const { return m_months; }
    QLabel* guaranteeLabel() const { return m_guarantee; }
    QDate guaranteeEnd() const { return m_guaranteeEnd; }

    void issue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateGuarantee();

    Database& m_db;
    Settings& m_settings;
    QSqlRecord m_order;
    QDateEdit* m_date;
    QLineEdit* m_months;
    QLabel* m_guarantee;
    QDate m_guaranteeEnd;
};

} // namespace korvel
