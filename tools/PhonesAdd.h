#pragma once

// "Добавление абонента в записную книжку": a new entry on a chosen tab. Name and first
// phone are required; their captions turn red when missing and stay red.

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace korvel {

class PhoneBook;
class Settings;

class PhonesAdd : public QDialog
{
    Q_OBJECT

public:
    PhonesAdd(PhoneBook& book, const Settings& settings, QWidget* parent = nullptr);

    void add();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addField(const QString& name, const QString& caption, QLabel** label = nullptr);

    PhoneBook& m_book;
    QFormLayout* m_form;
    QComboBox* m_tab;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_phone1Label = nullptr;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_phone1;
    QLineEdit* m_phone2;
    QLineEdit* m_email;
    QLineEdit* m_site;
    QLineEdit* m_memo;
};

} // namespace korvel
