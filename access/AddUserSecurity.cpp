/*
 * Builds and runs the dialog that adds an account or edits an existing one; whether m_id is set
 * decides the mode. When editing, load() takes a guard of the stored row and fills the boxes, and
 * confirm() saves through that guard. A refusal leaves the dialog open with the typed values,
 * while a row changed meanwhile is loaded again and a deleted one closes the dialog as rejected.
 */
#include "access/AddUserSecurity.h"

#include "access/PasswordEdit.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

AddUserSecurity::AddUserSecurity(Database& db, const Settings& settings, std::optional<qint64> id,
                                 QWidget* parent)
    : QDialog(parent), m_book(db), m_id(id), m_type(new QComboBox(this)), m_description(new QLabel(this)),
      m_login(new QLineEdit(this)), m_password(MakePasswordEdit(this, u"passwordEdit"_s))
{
    setObjectName(u"addUserSecurity"_s);
    setWindowTitle(m_id ? u"изменение данных пользователя"_s : u"добавление пользователя"_s);

    m_type->setObjectName(u"typeList"_s);
    m_type->setEditable(false);
    // The order must match the AccountType numbers: position 0 is Administrator (1), 1 is
    // Dispatcher (2), 2 is Chief (3). Sorting the list or inserting an entry would change what
    // stored types mean.
    m_type->addItems({u"администратор"_s, u"диспетчер"_s, u"начальник"_s});
    m_type->setCurrentIndex(0);
    m_description->setObjectName(u"descriptionLabel"_s);
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(48);
    m_login->setObjectName(u"loginEdit"_s);
    // Connected after the list is filled, so the first selection sends no signal to
    // showDescription(); the constructor calls it directly further down.
    connect(m_type, &QComboBox::currentIndexChanged, this, &AddUserSecurity::showDescription);

    auto* confirmButton = new QPushButton(m_id ? u"изменить"_s : u"добавить"_s, this);
    confirmButton->setObjectName(u"confirmButton"_s);
    auto* cancelButton = new QPushButton(u"отмена"_s, this);
    cancelButton->setObjectName(u"cancelButton"_s);
    connect(confirmButton, &QPushButton::clicked, this, &AddUserSecurity::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(confirmButton);

    auto* form = new QFormLayout;
    form->addRow(u"тип пользователя"_s, m_type);
    form->addRow(m_description);
    form->addRow(u"login"_s, m_login);
    form->addRow(u"пароль"_s, m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    showDescription();
    if (m_id)
        load();
    ApplyColors(this, settings);
}

// The cases follow the order of the type list. An index of -1, the list's value for no choice,
// falls to the default and empties the label.
QString AddUserSecurity::description(int position)
{
    switch (position) {
    case 0:
        return u"этот тип учетной записи гарантирует его обладателю доступ к абсолютно любым данным, отчетам "
               u"и "
               u"настройкам"_s;
    case 1:
        return u"этот тип учетной записи позволяет просматривать данные, отчеты, печатать документы и "
               u"настраивать программу"_s;
    case 2:
        return u"этот тип учетной записи предназначен для ввода/редактирования данных и вывода их на печать"_s;
    default:
        return {};
    }
}

void AddUserSecurity::showDescription()
{
    m_description->setText(description(m_type->currentIndex()));
}

void AddUserSecurity::load()
{
    // The guard is read before the row. A change that lands between the two reads then shows up as
    // a conflict on saving; in the reverse order it would be overwritten unnoticed.
    m_read = m_book.watch(*m_id);
    const std::optional<AccountRow> account = m_book.account(*m_id);
    if (!account)
        return;
    // A type outside the list leaves it without a choice.
    const int position = account->userType - 1;
    // A stored type 2 selects position 1; a stored 0 or 4 gives -1.
    m_type->setCurrentIndex(position >= 0 && position < m_type->count() ? position : -1);
    m_login->setText(account->login);
    // This matters on a reload as well: a password typed before the conflict has to be entered
    // again.
    m_password->clear();
    // Setting the index the list already has sends no signal, so the label is refreshed by hand.
    showDescription();
}

void AddUserSecurity::confirm()
{
    const int userType = m_type->currentIndex() + 1;
    AccountRefusal refusal = AccountRefusal::None;
    // Adding has no earlier reading to compare with, so it needs no guard. A change runs inside
    // SaveOrTell(), whose result is set when the row changed after load(); the lambda passes an
    // ordinary refusal out by reference.
    if (!m_id) {
        refusal = m_book.add(m_login->text(), m_password->text(), userType);
    } else if (const std::optional<RowChanged> changed = SaveOrTell(windowTitle(), [&] {
                   refusal = m_book.change(m_read, m_login->text(), m_password->text(), userType);
               })) {
        // Another desk's change since the reading: nothing was written; show what stands now.
        if (changed->gone())
            reject();
        else
            load();
        return;
    }
    if (refusal != AccountRefusal::None) {
        const Refusal r = AccountsBook::message(refusal);
        ShowInfo(r.text, r.caption, true);
        return;
    }
    accept();
}

void AddUserSecurity::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // This event also arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_type->setFocus();
}

void AddUserSecurity::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_type->setFocus();
}

} // namespace korvel
