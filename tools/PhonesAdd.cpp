/*
 * Collects one phone book entry in a form and hands it to the PhoneBook together with the name of
 * the chosen tab. The constructor builds the rows through addField(), which also gives back the
 * captions of the two required fields. add() checks those fields, and either marks the captions
 * and leaves the dialog open with its text, or stores the entry and closes.
 */
#include "tools/PhonesAdd.h"

#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "tools/PhoneBook.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Works on a copy of the label's palette and changes only the text colour, so the other colours
// stay as they were.
void markRed(QLabel* label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(p);
}

} // namespace

PhonesAdd::PhonesAdd(PhoneBook& book, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_book(book), m_form(new QFormLayout), m_tab(new QComboBox(this))
{
    setObjectName(u"phonesAdd"_s);
    setWindowTitle(u"Добавление абонента в записную книжку"_s);
    m_tab->setObjectName(u"tabCombo"_s);
    for (const PhoneTab& tab : m_book.tabs())
        m_tab->addItem(tab.name);

    // The tab row goes in first because rows appear in the order they are added. m_form has no
    // parent until it joins the dialog's layout below; the widgets already belong to the dialog.
    m_form->addRow(u"Закладка"_s, m_tab);
    m_name = addField(u"subscriberEdit"_s, u"Абонент"_s, &m_nameLabel);
    m_address = addField(u"addressEdit"_s, u"Адрес"_s);
    m_phone1 = addField(u"phone1Edit"_s, u"Телефон 1"_s, &m_phone1Label);
    m_phone2 = addField(u"phone2Edit"_s, u"Телефон 2"_s);
    m_email = addField(u"emailEdit"_s, u"E-Mail"_s);
    m_site = addField(u"siteEdit"_s, u"Сайт"_s);
    m_memo = addField(u"memoEdit"_s, u"Примечание"_s);
    m_nameLabel->setObjectName(u"subscriberLabel"_s);
    m_phone1Label->setObjectName(u"phone1Label"_s);

    auto* addButton = MakeButton(this, u"addButton"_s, u"добавить"_s);
    auto* close = MakeButton(this, u"closeButton"_s, u"выход"_s);
    connect(addButton, &QPushButton::clicked, this, &PhonesAdd::add);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(addButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(addButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
}

// The caption is returned through label only when the caller passes an address; the optional
// fields leave it null.
QLineEdit* PhonesAdd::addField(const QString& name, const QString& caption, QLabel** label)
{
    auto* edit = MakeEdit(this, name);
    auto* title = new QLabel(caption, this);
    title->setBuddy(edit);
    m_form->addRow(title, edit);
    if (label)
        *label = title;
    return edit;
}

void PhonesAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_tab->setFocus();
}

void PhonesAdd::add()
{
    // Both fields are tested before anything is reported, so one attempt marks every missing
    // caption. Only empty text counts as missing: a single space passes.
    const bool noName = m_name->text().isEmpty();
    const bool noPhone = m_phone1->text().isEmpty();
    if (noName)
        markRed(m_nameLabel);
    if (noPhone)
        markRed(m_phone1Label);
    if (noName || noPhone) {
        ShowInfo(u"Вы не заполнили обязательные поля!"_s, u"Внимание"_s, true);
        return;
    }
    // The tab is passed by its text, not by index or id; with no tabs in the list that text is
    // empty.
    m_book.addEntry(m_tab->currentText(),
                    {0, m_name->text(), m_address->text(), m_phone1->text(), m_phone2->text(),
                     m_email->text(), m_site->text(), m_memo->text()});
    accept();
}

} // namespace korvel
