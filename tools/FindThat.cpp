/*
 * Asks for a search string and options, has DeviceSearch look for a matching order and passes the
 * hit on through a callback. The window owns no table state: the current state and sort expression
 * are fetched through two other callbacks at each search. run() is the guarded entry that builds
 * the window and blocks until it closes, while find() does one search and leaves the window open,
 * so the user can change the criteria and search again.
 */
#include "tools/FindThat.h"

#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "reports/ReportLookups.h"
#include "tools/DeviceSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QCheckBox* makeCheck(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

FindThat::FindThat(const Database& db, const Settings& settings, StateSource state, SortSource sortSql,
                   Found found, QWidget* parent)
    : QDialog(parent), m_db(db), m_state(std::move(state)), m_sortSql(std::move(sortSql)),
      m_found(std::move(found)), m_attribute(new QComboBox(this)), m_text(MakeEdit(this, u"textEdit"_s)),
      m_caseSensitive(makeCheck(this, u"caseCheck"_s, u"различать заглавные буквы"_s)),
      m_wholeValue(makeCheck(this, u"wholeCheck"_s, u"только строку целиком"_s)),
      m_global(makeCheck(this, u"globalCheck"_s, u"глобальный поиск"_s))
{
    setObjectName(u"findThat"_s);
    setWindowTitle(u"Поиск аппарата"_s);
    m_attribute->setObjectName(u"attributeCombo"_s);
    // The order of these names is a contract: find() casts the combo's index straight to
    // SearchAttribute, so the names must stay in step with the values of that enum.
    m_attribute->addItems(DeviceSearch::attributeNames());

    auto* findButton = MakeButton(this, u"findButton"_s, u"Найти"_s);
    auto* close = MakeButton(this, u"closeButton"_s, u"Закрыть"_s);
    connect(findButton, &QPushButton::clicked, this, &FindThat::find);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(findButton);

    auto* form = new QFormLayout;
    form->addRow(u"Что искать"_s, m_attribute);
    form->addRow(u"Строка"_s, m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(findButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_caseSensitive);
    layout->addWidget(m_wholeValue);
    layout->addWidget(m_global);
    layout->addLayout(buttons);

    ApplyColors(this, settings);
}

// The check for orders comes before the window is built, so a refusal never touches the callbacks.
// They are moved into a window on the stack, which lives until exec() returns; what they capture
// must stay valid that long.
bool FindThat::run(QWidget* parent, const Database& db, const Settings& settings, StateSource state,
                   SortSource sortSql, Found found)
{
    if (!ReportLookups(db).hasOrdersForReport()) {
        ShowInfo(u"Проводить поиск устройства на пустой базе данных смысла нет.\n"
                 u"Сначала добавьте какое-нибудь устройство в ремонт."_s,
                 u"Поиск устройства"_s, true);
        return false;
    }
    FindThat window(db, settings, std::move(state), std::move(sortSql), std::move(found), parent);
    window.exec();
    return true;
}

void FindThat::find()
{
    SearchCriteria criteria;
    criteria.attribute = static_cast<SearchAttribute>(m_attribute->currentIndex());
    criteria.text = m_text->text();
    criteria.caseSensitive = m_caseSensitive->isChecked();
    criteria.wholeValue = m_wholeValue->isChecked();
    criteria.global = m_global->isChecked();

    // Both sources are called here, not in the constructor, because m_found may have changed the
    // main table since the previous search. A stored copy would make the next search start from
    // outdated rows or sorting.
    const SearchOutcome outcome = DeviceSearch(m_db).search(criteria, m_state(), m_sortSql());
    switch (outcome.kind) {
    case SearchOutcome::Nothing:
        // Ends without a message, unlike NotFound, which tells the user.
        return;
    case SearchOutcome::NotFound:
        ShowInfo(u"Поиск по таким параметрам результатов не дал!"_s, u"Внимание"_s, false);
        return;
    case SearchOutcome::Shown:
        // Status 0 tells the receiver to keep its present mode and filters and just select the
        // order.
        m_found(outcome.hit.orderId, 0, false);
        return;
    case SearchOutcome::Switched:
        // Here the status and the erased flag travel with the order, since the receiver has to
        // switch its view before it can select the row.
        m_found(outcome.hit.orderId, outcome.hit.status, outcome.hit.erased);
        return;
    }
}

} // namespace korvel
