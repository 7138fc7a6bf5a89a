#pragma once

// The staff editor: adds a master or changes one, with the pay scheme as a fixed amount
// or a whole percentage.

#include "reference/StaffBook.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace korvel {

class Database;
class Settings;

class UserAdd : public QDialog
{
    Q_OBJECT

public:
    // With a master id the editor changes that master; without one it adds a master.
    UserAdd(Database& db, const Settings& settings, std::optional<qint64> masterId,
            QWidget* parent = nullptr);

    // Told when the amount of a fixed rate is no sum of money.
    static QString badAmountMessage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void load(const MasterData& master);
    void schemeChanged();
    void confirm();

    StaffBook m_book;
    std::optional<qint64> m_masterId;
    RowGuard m_read;
    QLineEdit* m_lastName;
    QLineEdit* m_firstName;
    QLineEdit* m_fatherName;
    QLineEdit* m_address;
    QLineEdit* m_phone;
    QRadioButton* m_rate;
    QRadioButton* m_masterPercent;
    QRadioButton* m_orgPercent;
    QLineEdit* m_amount;
    QSlider* m_percent;
    QLabel* m_percentLabel;
};

} // namespace korvel
