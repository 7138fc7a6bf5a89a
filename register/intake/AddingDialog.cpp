/*
 * Collects one repair intake over a stack of four pages, or five with the photo page, and hands it
 * to Intake to be checked and written. goTo keeps page, caption, buttons and focus in step; next
 * on the last page calls finish, which closes the dialog only on an Ok outcome. m_selectedClientId
 * ties the customer page together: takeClient sets it and locks the contact fields, newClient
 * zeroes it and unlocks them. eventFilter sees the keys of several fields first and drives the Tab
 * step, the street completion and the suggestion list. The pages must all exist before the lists
 * are filled.
 */
#include "register/intake/AddingDialog.h"

#include "data/Interaction.h"
#include "data/LinkLabel.h"
#include "data/WindowRoutines.h"
#include "notify/gui/ContactFields.h"
#include "photos/IntakePhotosPage.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Indexed by step minus one, so only steps 1 to 4 have an entry; the photo page supplies its own
// text. goTo swaps "из 4" for the real last step, so each caption must keep that wording: with
// five steps "(шаг 1 из 4)" shows as "(шаг 1 из 5)".
const QStringList StepComments = {
    u"Выбор мастера по ремонту и даты принятия (шаг 1 из 4)"_s,
    u"Сведения об аппарате (шаг 2 из 4)"_s,
    u"Сведения о заказчике (шаг 3 из 4)"_s,
    u"Заметки (шаг 4 из 4)"_s,
};

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QPushButton(text, parent), name);
}

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QLabel(text, parent), name);
}

// Refills a list of named rows, keeping the chosen row when it is still there (by its key,
// so a row added above it does not shift the choice). Returns whether a choice was kept.
bool refill(QComboBox* combo, const QList<NamedItem>& items, const std::optional<NamedItem>& first = {})
{
    const int oldIndex = combo->currentIndex();
    const QVariant oldId = combo->currentData();
    // Signals stay blocked during the refill, so updateWorkload and updatePrice do not run on a
    // half-filled list. The price is that the caller has to refresh those labels itself, as
    // fillLists does.
    const QSignalBlocker block(combo);
    combo->clear();
    if (first)
        combo->addItem(first->name, first->id);
    for (const NamedItem& item : items)
        combo->addItem(item.name, item.id);
    // QComboBox selects the first row added to an empty list by itself. When nothing had been
    // chosen before, that is undone here, so that the caller can set its own default.
    if (oldIndex < 0 || combo->count() == 0) {
        combo->setCurrentIndex(-1);
        return false;
    }
    // When the chosen row is gone, its old position is used, cut to the last row: with index 4
    // chosen before and three rows left, row 2 becomes the choice.
    const int byId = combo->findData(oldId);
    combo->setCurrentIndex(byId >= 0 ? byId : qMin(oldIndex, combo->count() - 1));
    return true;
}

// Releasing one of these keys changes no text, so in the name field it must neither start a search
// nor drop the chosen customer.
bool isModifier(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

AddingDialog::AddingDialog(Database& db, const Settings& settings, ShowProgress progress,
                           OpenReferenceList openList, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_intake(db, settings),
      m_progress(std::move(progress)), m_openList(std::move(openList))
{
    setObjectName(u"addingDialog"_s);
    setWindowTitle(u"Добавление аппарата в ремонт"_s);

    auto* header = named(new QFrame(this), u"header"_s);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    headerPalette.setColor(QPalette::WindowText, Qt::black);
    header->setPalette(headerPalette);
    header->setFrameShape(QFrame::StyledPanel);
    auto* title = label(u"headerTitle"_s, u"Добавление аппарата"_s, header);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    title->setFont(titleFont);
    m_comment = label(u"stepComment"_s, QString(), header);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(title);
    headerLayout->addWidget(m_comment);

    m_pages = named(new QStackedWidget(this), u"pages"_s);
    m_pages->addWidget(buildMasterPage());
    m_pages->addWidget(buildDevicePage());
    m_pages->addWidget(buildCustomerPage());
    m_pages->addWidget(buildNotesPage());
    // The setting is read once, so the number of steps is fixed for the life of the dialog.
    // Without the photo step m_photosPage stays null, and finish, focusStep and anythingEntered
    // test for that.
    if (m_settings.get(keys::IntakePhotoStep)) {
        m_photosPage = new IntakePhotosPage(db, m_settings, this);
        m_pages->addWidget(m_photosPage);
        m_lastStep = 5;
    }

    m_backButton = button(u"backButton"_s, u"назад"_s, this);
    m_nextButton = button(u"nextButton"_s, u"далее"_s, this);
    QPushButton* cancel = button(u"cancelButton"_s, u"отмена"_s, this);
    connect(m_backButton, &QPushButton::clicked, this, &AddingDialog::back);
    connect(m_nextButton, &QPushButton::clicked, this, &AddingDialog::next);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_backButton);
    buttons->addWidget(m_nextButton);
    buttons->addSpacing(12);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    m_suggestions = new FindedList(this);
    // takeClient has already put the focus in the name field; activateWindow makes the dialog the
    // active window again, so that the keyboard really goes there.
    connect(m_suggestions, &FindedList::picked, this, [this](int row) {
        takeClient(row);
        m_suggestions->hide();
        activateWindow();
    });

    SetConfirmButton(m_nextButton);
    ApplyColors(this, m_settings);
    // Taken after the pages are in the stack, because the stack's size hint covers its largest
    // page. 540 by 380 is the lower limit.
    setFixedSize(sizeHint().expandedTo(QSize(540, 380)));

    // What showing the wizard sets up.
    m_date->setDate(QDate::currentDate());
    fillLists();
    m_types->setCurrentIndex(m_types->count() > 0 ? 0 : -1);
    // Kept so that anythingEntered can tell an edited number from the proposed one. Nothing
    // reserves the number; Intake checks it again when the order is finished.
    m_proposedNumber = QString::number(m_intake.nextReceiptNumber());
    m_number->setText(m_proposedNumber);
    newClient();
    goTo(1);
}

qint64 AddingDialog::run(Database& db, const Settings& settings, ShowProgress progress,
                         OpenReferenceList openList, QWidget* parent)
{
    if (!Intake::booksReady(db))
        return 0;
    AddingDialog dialog(db, settings, std::move(progress), std::move(openList), parent);
    return dialog.exec() == QDialog::Accepted ? dialog.createdOrderId() : 0;
}

QWidget* AddingDialog::buildMasterPage()
{
    // Created without a parent, as in the other page builders; the stack takes ownership when the
    // constructor adds the page.
    auto* page = named(new QWidget, u"masterPage"_s);
    m_number = named(new QLineEdit(page), u"numberEdit"_s);
    m_numberMenuButton = named(new QToolButton(page), u"numberMenuButton"_s);
    m_numberMenuButton->setText(u"..."_s);
    m_numberMenuButton->setFocusPolicy(Qt::StrongFocus);
    m_numberMenuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = named(new QMenu(m_numberMenuButton), u"numberMenu"_s);
    QAction* gap = menu->addAction(u"Найти в пропущенных не используемый номер"_s);
    gap->setObjectName(u"gapAction"_s);
    QAction* nextNumber = menu->addAction(u"На единицу больше, чем последняя квитанция"_s);
    nextNumber->setObjectName(u"nextNumberAction"_s);
    QAction* check = menu->addAction(u"Проверить номер"_s);
    check->setObjectName(u"checkNumberAction"_s);
    m_numberMenuButton->setMenu(menu);
    connect(gap, &QAction::triggered, this, [this] {
        if (const std::optional<int> n = m_intake.findGap())
            m_number->setText(QString::number(*n));
    });
    connect(nextNumber, &QAction::triggered, this,
            [this] { m_number->setText(QString::number(m_intake.nextReceiptNumber())); });
    connect(check, &QAction::triggered, this, [this] { m_intake.checkNumber(m_number->text()); });

    m_date = named(new QDateEdit(page), u"dateEdit"_s);
    m_date->setCalendarPopup(true);
    auto* today = new LinkLabel(u"todayLink"_s, u"Сегодняшняя дата"_s, page);
    connect(today, &LinkLabel::clicked, this, [this] { m_date->setDate(QDate::currentDate()); });

    m_masters = named(new QComboBox(page), u"mastersList"_s);
    m_masters->installEventFilter(this);
    m_workload = label(u"workloadLabel"_s, QString(), page);
    auto* mastersLink = new LinkLabel(u"mastersLink"_s, u"Редактировать список мастеров..."_s, page);
    connect(m_masters, &QComboBox::currentIndexChanged, this, &AddingDialog::updateWorkload);
    connect(mastersLink, &LinkLabel::clicked, this, [this] { openList(ReferenceList::Staff); });

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"Номер квитанции"_s, page), 0, 0);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(m_numberMenuButton);
    grid->addLayout(numberRow, 0, 1);
    grid->addWidget(new QLabel(u"Дата принятия"_s, page), 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(today, 1, 2);
    grid->addWidget(new QLabel(u"Мастер"_s, page), 2, 0);
    grid->addWidget(m_masters, 2, 1);
    grid->addWidget(m_workload, 2, 2);
    grid->addWidget(mastersLink, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* AddingDialog::buildDevicePage()
{
    auto* page = named(new QWidget, u"devicePage"_s);
    m_types = named(new QComboBox(page), u"typesList"_s);
    m_firms = named(new QComboBox(page), u"firmsList"_s);
    auto* typesLink = new LinkLabel(u"typesLink"_s, u"Редактировать список типов..."_s, page);
    auto* firmsLink = new LinkLabel(u"firmsLink"_s, u"Редактировать список производителей..."_s, page);
    m_price = label(u"priceLabel"_s, QString(), page);
    m_modelLabel = label(u"modelLabel"_s, u"Модель"_s, page);
    m_model = named(new QLineEdit(page), u"modelEdit"_s);
    m_serial = named(new QLineEdit(page), u"serialEdit"_s);
    m_serial->installEventFilter(this);
    connect(m_types, &QComboBox::currentIndexChanged, this, &AddingDialog::updatePrice);
    connect(m_firms, &QComboBox::currentIndexChanged, this, &AddingDialog::updatePrice);
    connect(typesLink, &LinkLabel::clicked, this, [this] { openList(ReferenceList::Types); });
    connect(firmsLink, &LinkLabel::clicked, this, [this] { openList(ReferenceList::Firms); });

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"Тип аппарата"_s, page), 0, 0);
    grid->addWidget(m_types, 0, 1);
    grid->addWidget(typesLink, 1, 1);
    grid->addWidget(new QLabel(u"Производитель"_s, page), 2, 0);
    grid->addWidget(m_firms, 2, 1);
    grid->addWidget(firmsLink, 3, 1);
    grid->addWidget(new QLabel(u"Цена ремонта"_s, page), 4, 0);
    grid->addWidget(m_price, 4, 1);
    grid->addWidget(m_modelLabel, 5, 0);
    grid->addWidget(m_model, 5, 1);
    grid->addWidget(new QLabel(u"Заводской номер"_s, page), 6, 0);
    grid->addWidget(m_serial, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget* AddingDialog::buildCustomerPage()
{
    auto* page = named(new QWidget, u"customerPage"_s);
    m_name = named(new QLineEdit(page), u"nameEdit"_s);
    m_name->installEventFilter(this);
    m_newClientButton = button(u"newClientButton"_s, u"новый"_s, page);
    m_address = named(new QLineEdit(page), u"addressEdit"_s);
    m_address->installEventFilter(this);
    m_homePhone = named(new QLineEdit(page), u"homePhoneEdit"_s);
    m_workPhone = named(new QLineEdit(page), u"workPhoneEdit"_s);
    m_workPhone->installEventFilter(this);
    m_clientKind = label(u"clientKindLabel"_s, QString(), page);
    connect(m_newClientButton, &QPushButton::clicked, this, &AddingDialog::newClient);
    // textEdited comes from the user's typing only. With textChanged, the setText calls in
    // takeClient, newClient and addressEdited itself would start a completion too.
    connect(m_address, &QLineEdit::textEdited, this, &AddingDialog::addressEdited);

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"ФИО заказчика"_s, page), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_newClientButton, 0, 2);
    grid->addWidget(new QLabel(u"Адрес"_s, page), 1, 0);
    grid->addWidget(m_address, 1, 1, 1, 2);
    grid->addWidget(new QLabel(u"Дом. телефон"_s, page), 2, 0);
    grid->addWidget(m_homePhone, 2, 1, 1, 2);
    grid->addWidget(new QLabel(u"Раб. телефон"_s, page), 3, 0);
    grid->addWidget(m_workPhone, 3, 1, 1, 2);
    grid->addWidget(new QLabel(u"Тип клиента"_s, page), 4, 0);
    grid->addWidget(m_clientKind, 4, 1, 1, 2);
    m_contacts = new ContactFields(page);
    grid->addWidget(m_contacts, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* AddingDialog::buildNotesPage()
{
    auto* page = named(new QWidget, u"notesPage"_s);
    m_completeness = named(new QLineEdit(page), u"completenessEdit"_s);
    m_diagnose = named(new QLineEdit(page), u"diagnoseEdit"_s);
    m_notes = named(new QPlainTextEdit(page), u"notesEdit"_s);
    m_notes->setTabChangesFocus(true);
    m_urgent = named(new QCheckBox(u"Срочный ремонт"_s, page), u"urgentCheck"_s);

    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(u"Комплектация"_s, page), 0, 0);
    grid->addWidget(m_completeness, 0, 1);
    grid->addWidget(new QLabel(u"Диагноз"_s, page), 1, 0);
    grid->addWidget(m_diagnose, 1, 1);
    grid->addWidget(new QLabel(u"Примечание"_s, page), 2, 0, Qt::AlignTop);
    grid->addWidget(m_notes, 2, 1);
    grid->addWidget(m_urgent, 3, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// Runs in the constructor and again after a reference book closes. A choice that refill could keep
// stays as it is; the defaults below apply only when there was none.
void AddingDialog::fillLists()
{
    const bool masterKept = refill(m_masters, m_intake.masters(), NamedItem{0, u"Не определено"_s});
    // The first row is the undefined master with Id 0, so a count of 2 means exactly one real
    // master, who is then chosen at once. With several masters, or with none, the undefined row is
    // chosen and the user decides.
    if (!masterKept && m_masters->count() > 0)
        m_masters->setCurrentIndex(m_masters->count() == 2 ? 1 : 0);
    // refill blocked the change signal, so a kept choice would otherwise leave the old text in the
    // label.
    updateWorkload();
    if (m_progress)
        m_progress(30);
    const bool firmKept = refill(m_firms, m_intake.firms());
    if (!firmKept && m_firms->count() > 0)
        m_firms->setCurrentIndex(0);
    if (m_progress)
        m_progress(60);
    const bool typeKept = refill(m_types, m_intake.types());
    if (!typeKept && m_types->count() > 0)
        m_types->setCurrentIndex(0);
    updatePrice();
    if (m_progress)
        m_progress(0);
}

void AddingDialog::updateWorkload()
{
    m_workload->setText(
        m_masters->currentIndex() < 0 ? QString() : m_intake.workload(m_masters->currentData().toLongLong()));
}

void AddingDialog::updatePrice()
{
    // This also happens while the dialog is being built: fillLists chooses a firm, which signals
    // here, before the types have been filled.
    if (m_types->currentIndex() < 0 || m_firms->currentIndex() < 0) {
        m_price->setText(u"не задана"_s);
        return;
    }
    m_price->setText(
        m_intake.priceText(m_types->currentData().toLongLong(), m_firms->currentData().toLongLong()));
}

void AddingDialog::openList(ReferenceList which)
{
    if (!m_openList)
        return;
    // The suggestions are a window of their own and would stay open beside the modal book.
    m_suggestions->hide();
    m_openList(which);
    fillLists();
}

// Expects a step from 1 to m_lastStep and does not check it; next and back keep to that range.
// m_step is set first because focusStep reads it.
void AddingDialog::goTo(int step)
{
    m_step = step;
    m_pages->setCurrentIndex(step - 1);
    if (step == 5)
        m_comment->setText(IntakePhotosPage::comment(step, m_lastStep));
    else
        m_comment->setText(QString(StepComments.at(step - 1)).replace(u"из 4"_s, u"из %1"_s.arg(m_lastStep)));
    m_nextButton->setText(step == m_lastStep ? u"готово"_s : u"далее"_s);
    m_backButton->setEnabled(step > 1);
    m_suggestions->hide();
    focusStep();
}

// Puts the focus on the start field of the current step, with one entry per step. The fifth entry
// is null without the photo page, but step 5 cannot be reached then, because m_lastStep stays 4.
void AddingDialog::focusStep()
{
    QWidget* const focus[] = {m_numberMenuButton, m_types, m_name, m_completeness,
                              m_photosPage ? m_photosPage->focusWidget() : nullptr};
    focus[m_step - 1]->setFocus(Qt::OtherFocusReason);
}

void AddingDialog::next()
{
    if (m_step < m_lastStep)
        goTo(m_step + 1);
    else
        finish();
}

void AddingDialog::back()
{
    if (m_step > 1)
        goTo(m_step - 1);
}

// The contact fields are checked before anything is written, and saved after Intake has written
// the order, because a new customer has no Id until then. Each early return leaves the dialog open
// with all that was typed.
void AddingDialog::finish()
{
    IntakeOrder order;
    order.receiptNumber = m_number->text();
    order.intakeDate = m_date->date();
    order.masterId = m_masters->currentData().toLongLong();
    order.typeId = m_types->currentData().toLongLong();
    order.firmId = m_firms->currentData().toLongLong();
    order.model = m_model->text();
    order.serialNumber = m_serial->text();
    order.completeness = m_completeness->text();
    order.diagnose = m_diagnose->text();
    order.notes = m_notes->toPlainText();
    order.urgent = m_urgent->isChecked();
    // With 0, Intake appends a new customer from the name, address and phones below. With an Id on
    // file, it ties the order to that customer and does not write those texts.
    order.clientId = m_selectedClientId;
    order.clientName = m_name->text();
    order.address = m_address->text();
    order.homePhone = m_homePhone->text();
    order.workPhone = m_workPhone->text();
    if (!m_contacts->check())
        return;
    // Intake calls this inside its transaction, as soon as the order has its Id. Capturing this is
    // sound because the order object does not outlive this call.
    if (m_photosPage)
        order.alongside = [this](qint64 id) { m_photosPage->writeFor(id); };

    const IntakeResult result = m_intake.finish(order);
    // Intake has already shown the message. The red label marks the field on step 2 for when the
    // user goes back to it.
    if (result.outcome == IntakeOutcome::ModelMissing) {
        QPalette p = m_modelLabel->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        m_modelLabel->setPalette(p);
        return;
    }
    if (result.outcome != IntakeOutcome::Ok)
        return;
    m_selectedClientId = result.clientId;
    m_createdOrderId = result.orderId;
    m_contacts->save(m_db, result.clientId);
    accept();
}

void AddingDialog::setClientKind(const QString& text, bool bold)
{
    QFont f = m_clientKind->font();
    f.setBold(bold);
    m_clientKind->setFont(f);
    m_clientKind->setText(text);
}

// Cuts the tie to a customer on file: the contact fields are emptied and can be edited again. The
// name is left alone, because nameKeyReleased calls this in the middle of typing it.
void AddingDialog::newClient()
{
    for (QLineEdit* e : {m_address, m_homePhone, m_workPhone}) {
        e->clear();
        e->setReadOnly(false);
    }
    setClientKind(u"новый клиент"_s, false);
    m_contacts->setContact({});
    m_selectedClientId = 0;
    m_newClientButton->setEnabled(false);
}

void AddingDialog::takeClient(int row)
{
    // The row is -1 when Enter is pressed with nothing highlighted; the customer fields then stay
    // as they are.
    if (row < 0 || row >= m_suggestions->clients().size())
        return;
    const ClientMatch c = m_suggestions->clients().at(row);
    m_selectedClientId = c.id;
    m_name->setText(c.name);
    const std::pair<QLineEdit*, QVariant> fields[] = {
        {m_address, c.address}, {m_homePhone, c.homePhone}, {m_workPhone, c.workPhone}};
    for (const auto& [edit, value] : fields) {
        if (!value.isNull())
            edit->setText(value.toString());
        // Locked because an order for a customer on file does not write these fields back;
        // newClient unlocks them.
        edit->setReadOnly(true);
    }
    m_newClientButton->setEnabled(true);
    m_contacts->load(m_db, c.id);
    // The white list is tested first, so a customer marked both ways shows as white-listed.
    if (c.whiteListed)
        setClientKind(u"занесен в \"белый список\""_s, true);
    else if (c.blackListed)
        setClientKind(u"занесен в \"черный список\""_s, true);
    else
        setClientKind(u"старый клиент"_s, false);
    m_name->setFocus(Qt::OtherFocusReason);
    // The cursor goes behind the name with nothing selected. Typing on from there makes the
    // customer a new one again, through nameKeyReleased.
    m_name->end(false);
}

// Works on the release of a key, when the field already holds the changed text. Keys that steer
// the list are dealt with first; what gets past the switch is taken as typing and searches by the
// whole text.
void AddingDialog::nameKeyReleased(int key)
{
    const QString text = m_name->text();
    if (text.isEmpty()) {
        m_suggestions->hide();
        return;
    }
    // The name is being changed, so it no longer stands for the chosen customer. This comes before
    // the switch, so that the customer whom Enter takes below is not dropped again by the same
    // key.
    if (m_selectedClientId != 0)
        newClient();
    switch (key) {
    case Qt::Key_Escape:
        m_suggestions->hide();
        return;
    // With the list closed, Enter and the arrows end here without a search, so they do not open
    // it.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_suggestions->isVisible()) {
            takeClient(m_suggestions->currentRow());
            m_suggestions->hide();
        }
        return;
    case Qt::Key_Down:
        if (m_suggestions->isVisible())
            m_suggestions->moveDown();
        return;
    case Qt::Key_Up:
        if (m_suggestions->isVisible())
            m_suggestions->moveUp();
        return;
    default:
        break;
    }
    const QList<ClientMatch> found = m_intake.clientsStartingWith(text);
    if (found.isEmpty()) {
        m_suggestions->hide();
        return;
    }
    m_suggestions->setClients(found);
    // Dropped just under the name field, so the field and what is typed stay in sight.
    m_suggestions->showAt(m_name->mapToGlobal(QPoint(5, m_name->height() + 5)));
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->end(false);
}

// Adds the rest of a known street behind the typed text and selects it, so that the next character
// typed replaces it. For "ул.Ле" and the completion "нина " the field shows "ул.Ленина ", with
// five characters selected from position 5.
void AddingDialog::addressEdited(const QString& text)
{
    if (!m_streetCompletionArmed)
        return;
    const QString completion = m_intake.streetCompletion(text);
    if (completion.isEmpty())
        return;
    m_address->setText(text + completion);
    m_address->setSelection(int(text.size()), int(completion.size()));
}

bool AddingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A key pressed here but released in another field would otherwise stay in the set and pass
    // for typing later.
    if (watched == m_name && event->type() == QEvent::FocusIn)
        m_namePressed.clear();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;

    // Tab in the last field of the first three steps goes on to the next step, whose own
    // field then takes the focus.
    if (press && key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
        ((watched == m_masters && m_step == 1) || (watched == m_serial && m_step == 2) ||
         (watched == m_workPhone && m_step == 3))) {
        next();
        // next has already moved the focus; if the field got the Tab as well, Qt would move the
        // focus once more.
        return true;
    }
    if (watched == m_address && press) {
        // The filter runs before the field handles the key, so the flag is ready when textEdited
        // reaches addressEdited. Backspace switches completion off for that edit: deleting the
        // selected "нина " leaves "ул.Ле", which would otherwise be completed again at once, and
        // the user could not get rid of it.
        m_streetCompletionArmed = key->key() != Qt::Key_Backspace;
        return false;
    }
    if (watched == m_name) {
        const int k = key->key();
        if (press) {
            m_namePressed.insert(k);
            // While the list is open these keys steer it and must not reach the dialog.
            return m_suggestions->isVisible() &&
                   (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape || k == Qt::Key_Up ||
                    k == Qt::Key_Down);
        }
        // A release whose press went elsewhere (the Tab that brought the focus here) is no
        // typing in this field.
        if (m_namePressed.remove(k) && !isModifier(k))
            nameKeyReleased(k);
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// Prices may have been changed in another window meanwhile, so the label is read afresh on each
// activation. The widgets exist by then, because the dialog is shown after its construction.
bool AddingDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        updatePrice();
    return QDialog::event(event);
}

// Centres the dialog on the usable area of its screen: for an area of 1920 by 1040 at the origin
// and a dialog of 540 by 380, it moves to (690, 330). The focus is set again because the
// constructor set it while the window was still hidden.
void AddingDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    focusStep();
}

// Decides whether Esc has to ask first. The date and the master, type and firm lists are not
// looked at, as they hold preset values; the receipt number counts only when it differs from the
// proposed one.
bool AddingDialog::anythingEntered() const
{
    const QLineEdit* const typed[] = {m_model,     m_serial,    m_name,         m_address,
                                      m_homePhone, m_workPhone, m_completeness, m_diagnose};
    for (const QLineEdit* e : typed)
        if (!e->text().isEmpty())
            return true;
    return !m_notes->toPlainText().isEmpty() || m_urgent->isChecked() ||
           m_number->text() != m_proposedNumber || (m_photosPage && m_photosPage->anyTaken());
}

void AddingDialog::keyPressEvent(QKeyEvent* event)
{
    // A stray Esc must not throw away a half-typed intake; an open suggestion list takes
    // its Esc before it gets here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && anythingEntered() &&
        !AskYesNo(u"Прервать прием аппарата? Введенные данные будут потеряны."_s, u"Внимание"_s)) {
        // Ends the key here; passed on to QDialog, it would reject the dialog. After a yes, the
        // code below does just that.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Both accept and reject come through here, so the suggestion window is closed however the dialog
// ends.
void AddingDialog::done(int result)
{
    m_suggestions->hide();
    QDialog::done(result);
}

} // namespace korvel
