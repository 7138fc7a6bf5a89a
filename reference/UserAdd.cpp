/*
 * Builds the dialog that adds or edits a master and turns its fields into MasterData. The optional
 * master id decides the captions, whether anything is loaded and whether confirm appends or
 * updates. The chosen pay scheme decides which input is enabled, the amount field or the percent
 * slider. When editing, load takes a row guard along with the data and confirm saves against it; a
 * refused save either loads the dialog again or closes it.
 */
#include "reference/UserAdd.h"

#include "data/Addition.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

UserAdd::UserAdd(Database& db, const Settings& settings, std::optional<qint64> masterId, QWidget* parent)
    : QDialog(parent), m_book(db), m_masterId(masterId), m_lastName(MakeEdit(this, u"lastNameEdit"_s)),
      m_firstName(MakeEdit(this, u"firstNameEdit"_s)), m_fatherName(MakeEdit(this, u"fatherNameEdit"_s)),
      m_address(MakeEdit(this, u"addressEdit"_s)), m_phone(MakeEdit(this, u"phoneEdit"_s))
{
    setObjectName(u"userAdd"_s);
    const bool adding = !masterId;
    setWindowTitle(adding ? u"Добавление нового мастера"_s : u"Изменение информации о мастере"_s);

    auto* pay = new QGroupBox(u"Зарплата"_s, this);
    m_rate = MakeRadio(pay, u"rateRadio"_s, u"ставка"_s);
    m_masterPercent = MakeRadio(pay, u"masterPercentRadio"_s, u"процент с прибыли мастера"_s);
    m_orgPercent = MakeRadio(pay, u"orgPercentRadio"_s, u"процент с прибыли организации"_s);
    // The group is exclusive: once a scheme is checked, exactly one stays checked, which
    // schemeChanged and confirm rely on.
    auto* schemes = new QButtonGroup(this);
    for (QRadioButton* r : {m_rate, m_masterPercent, m_orgPercent})
        schemes->addButton(r);
    m_amount = MakeEdit(pay, u"amountEdit"_s);
    m_percent = new QSlider(Qt::Horizontal, pay);
    m_percent->setObjectName(u"percentSlider"_s);
    m_percent->setRange(0, 100);
    m_percent->setSingleStep(1);
    m_percent->setPageStep(1);
    m_percentLabel = new QLabel(u"0 %"_s, pay);
    m_percentLabel->setObjectName(u"percentLabel"_s);
    m_percentLabel->setAlignment(Qt::AlignCenter);

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(m_rate);
    rateRow->addWidget(m_amount);
    rateRow->addWidget(new QLabel(u"руб."_s, pay));
    auto* payLayout = new QVBoxLayout(pay);
    payLayout->addLayout(rateRow);
    payLayout->addWidget(m_masterPercent);
    payLayout->addWidget(m_orgPercent);
    payLayout->addWidget(m_percent);
    payLayout->addWidget(m_percentLabel);

    for (QRadioButton* r : {m_rate, m_masterPercent, m_orgPercent})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // A switch toggles two buttons, one off and one on; acting on the one turned on runs
            // schemeChanged once.
            if (on)
                schemeChanged();
        });
    connect(m_percent, &QSlider::valueChanged, this,
            [this](int value) { m_percentLabel->setText(QString::number(value) + u"%"_s); });

    auto* confirmButton =
        MakeButton(this, u"confirmButton"_s, adding ? u"добавить мастера"_s : u"изменить данные"_s);
    auto* cancelButton = MakeButton(this, u"cancelButton"_s, u"отмена"_s);
    connect(confirmButton, &QPushButton::clicked, this, &UserAdd::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(confirmButton);

    auto* form = new QFormLayout;
    form->addRow(u"Фамилия"_s, m_lastName);
    form->addRow(u"Имя"_s, m_firstName);
    form->addRow(u"Отчество"_s, m_fatherName);
    form->addRow(u"Адрес"_s, m_address);
    form->addRow(u"Телефон"_s, m_phone);
    m_lastName->setMinimumWidth(260);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addWidget(pay);
    layout->addLayout(buttons);

    ApplyColors(this, settings);

    // Checked after the connections are made, so that schemeChanged runs here and disables the
    // slider. load may then choose another scheme.
    m_rate->setChecked(true);
    load();
}

// Also runs after a refused save, when it replaces what was typed with the stored data.
void UserAdd::load()
{
    if (!m_masterId)
        return;
    // The guard comes first: a change between the two reads then makes the save refuse. In the
    // other order the guard would already hold that change, and the save would overwrite it with
    // the older data shown.
    m_read = m_book.watch(*m_masterId);
    if (const std::optional<MasterData> master = m_book.master(*m_masterId))
        load(*master);
}

void UserAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_lastName->setFocus();
}

void UserAdd::load(const MasterData& master)
{
    // Back to the fixed rate first, because type 1 and any unknown type have no branch of their
    // own below.
    m_rate->setChecked(true);
    m_lastName->setText(master.lastName);
    m_firstName->setText(master.firstName);
    m_fatherName->setText(master.fatherName);
    m_address->setText(master.address);
    m_phone->setText(master.phone);
    if (master.cashType == 2)
        m_masterPercent->setChecked(true);
    else if (master.cashType == 3)
        m_orgPercent->setChecked(true);
    // Must follow the choice of scheme, since schemeChanged clears the amount when a percentage is
    // chosen. The slider takes whole numbers only: a stored 12.6 shows as 13.
    if (m_rate->isChecked())
        m_amount->setText(Money::fromStored(master.cashValue).text());
    else
        m_percent->setValue(int(std::lround(master.cashValue)));
}

void UserAdd::schemeChanged()
{
    const bool rate = m_rate->isChecked();
    // Leaving the fixed rate drops the typed amount, while the slider keeps its position when the
    // rate is chosen.
    if (!rate)
        m_amount->clear();
    m_amount->setEnabled(rate);
    m_percent->setEnabled(!rate);
    m_percentLabel->setEnabled(!rate);
}

QString UserAdd::badAmountMessage()
{
    return u"Ставка введена неверно. "_s + Money::inputRule();
}

void UserAdd::confirm()
{
    // An empty surname, like an empty amount under the fixed rate below, keeps the dialog open
    // without a message.
    if (m_lastName->text().isEmpty())
        return;
    const bool rate = m_rate->isChecked();
    if (rate && m_amount->text().isEmpty())
        return;
    MasterData entered;
    entered.lastName = m_lastName->text();
    entered.firstName = m_firstName->text();
    entered.fatherName = m_fatherName->text();
    entered.address = m_address->text();
    entered.phone = m_phone->text();
    // The numbers are the stored pay schemes and must match those load reads: 3 for the
    // organisation's percentage, 2 for the master's, 1 for the fixed rate.
    entered.cashType = m_orgPercent->isChecked() ? 3 : m_masterPercent->isChecked() ? 2 : 1;
    if (rate) {
        // A text that does not parse leaves the dialog open with all its fields, so that only the
        // amount needs typing again.
        const std::optional<Money> amount = Money::parse(m_amount->text());
        if (!amount) {
            ShowInfo(badAmountMessage(), windowTitle(), true);
            m_amount->setFocus();
            return;
        }
        entered.cashValue = amount->toDouble();
    } else {
        entered.cashValue = m_percent->value();
    }
    // A new master has no earlier reading to compare with, so this path needs no guard.
    if (!m_masterId) {
        m_book.addMaster(entered);
        accept();
        return;
    }
    // Another desk's change since the reading: nothing was written; show what stands now.
    if (const std::optional<RowChanged> refused =
            SaveOrTell(windowTitle(), [&] { m_book.updateMaster(m_read, entered); })) {
        // A master who is gone leaves nothing to edit. Otherwise load also takes a new guard; with
        // the old one the next save would be refused again.
        if (refused->gone())
            reject();
        else
            load();
        return;
    }
    accept();
}

} // namespace korvel
