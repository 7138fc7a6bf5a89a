/*
 * Runs one client form in two modes, chosen by whether a client id is given. load fills the fields
 * and keeps a guard reading in m_read; save checks the entries, then adds a client or updates the
 * one that was read, with m_read showing whether the row still stands as it did. The contact
 * fields are a separate widget, saved after the client row. A refused update leads back to load or
 * closes the dialog.
 */
#include "reference/ChangeClientInfo.h"

#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "notify/gui/ContactFields.h"
#include "reference/Controls.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

ChangeClientInfo::ChangeClientInfo(Database& db, const Settings& settings, std::optional<qint64> clientId,
                                   QWidget* parent)
    : QDialog(parent), m_book(db), m_clientId(clientId), m_name(MakeEdit(this, u"nameEdit"_s)),
      m_address(MakeEdit(this, u"addressEdit"_s)), m_phoneH(MakeEdit(this, u"phoneHEdit"_s)),
      m_phoneW(MakeEdit(this, u"phoneWEdit"_s)), m_db(db), m_contacts(new ContactFields(this))
{
    setObjectName(u"changeClientInfo"_s);
    const bool adding = !clientId;
    setWindowTitle(adding ? u"Добавление клиента в базу данных"_s : u"Изменение данных клиента"_s);

    auto* kind = new QGroupBox(u"Тип клиента"_s, this);
    m_ordinary = MakeRadio(kind, u"ordinaryRadio"_s, u"простой клиент"_s);
    m_white = MakeRadio(kind, u"whiteRadio"_s, u"в белом списке"_s);
    m_black = MakeRadio(kind, u"blackRadio"_s, u"в черном списке"_s);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {m_ordinary, m_white, m_black})
        group->addButton(r);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(m_ordinary);
    kindLayout->addWidget(m_white);
    kindLayout->addWidget(m_black);

    auto* saveButton = MakeButton(this, u"saveButton"_s, adding ? u"добавить"_s : u"сохранить"_s);
    auto* cancelButton = MakeButton(this, u"cancelButton"_s, u"отмена"_s);
    connect(saveButton, &QPushButton::clicked, this, &ChangeClientInfo::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(saveButton);

    auto* form = new QFormLayout;
    form->addRow(u"Ф.И.О. клиента"_s, m_name);
    form->addRow(u"Адрес"_s, m_address);
    form->addRow(u"Дом.телефон"_s, m_phoneH);
    form->addRow(u"Раб.телефон"_s, m_phoneW);
    m_name->setMinimumWidth(280);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(kind);
    layout->addWidget(m_contacts);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
    // Comes last because load sets the radio buttons and contact fields created above.
    load();
}

void ChangeClientInfo::load()
{
    if (m_clientId) {
        // Read before the data: a change landing between the two readings leaves the guard out of
        // date, so the save is refused instead of overwriting that change.
        m_read = m_book.watch(*m_clientId);
        if (const std::optional<ClientData> client = m_book.client(*m_clientId)) {
            m_name->setText(client->name);
            m_address->setText(client->address);
            m_phoneH->setText(client->phoneH);
            m_phoneW->setText(client->phoneW);
            // The buttons form an exclusive group, where unchecking the pressed one is ignored;
            // the call whose condition is true moves the selection, also when the form is loaded
            // again.
            m_ordinary->setChecked(client->mark == ClientMark::None);
            m_white->setChecked(client->mark == ClientMark::White);
            m_black->setChecked(client->mark == ClientMark::Black);
            m_contacts->load(m_db, *m_clientId);
        } else {
            m_ordinary->setChecked(true);
        }
    }
}

void ChangeClientInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_name->setFocus();
}

void ChangeClientInfo::save()
{
    if (m_name->text().isEmpty()) {
        ShowInfo(u"А кто же будет заполнять Ф.И.О. клиента?"_s, u"Данные клиента"_s, true);
        return;
    }
    ClientData entered{m_name->text(), m_address->text(), m_phoneH->text(), m_phoneW->text(),
                       ClientMark::None};
    if (m_white->isChecked())
        entered.mark = ClientMark::White;
    else if (m_black->isChecked())
        entered.mark = ClientMark::Black;
    // Checked before the first write, so contacts that fail leave the client row untouched too.
    if (!m_contacts->check())
        return;
    if (!m_clientId) {
        // The client is added first, as the contacts are stored under the id it returns.
        m_contacts->save(m_db, m_book.addClient(entered));
        accept();
        return;
    }
    // Another desk's change since the reading: nothing was written; show what stands now.
    if (const std::optional<RowChanged> refused =
            SaveOrTell(u"Данные клиента"_s, [&] { m_book.updateClient(m_read, entered); })) {
        // A deleted row leaves nothing to edit, so the dialog closes as cancelled. Otherwise load
        // replaces the typed entries and takes a new m_read, so the next save is checked against
        // the row now shown.
        if (refused->gone())
            reject();
        else
            load();
        return;
    }
    m_contacts->save(m_db, *m_clientId);
    accept();
}

} // namespace korvel
