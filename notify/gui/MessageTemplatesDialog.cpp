/*
 * Lets the user edit the message texts of three events in two channels, six in all, with a live
 * preview. The constructor reads them into m_texts, and the two combo boxes pick which one is in
 * the fields. showTemplate() first stores the fields back under the pair shown before, so edits
 * survive switching. Nothing reaches the database until save(), which writes the texts that differ
 * from the stored ones; closing with the cancel button drops the edits. The preview renders the
 * unsaved text of the fields for one order.
 */
#include "notify/gui/MessageTemplatesDialog.h"

#include "data/Database.h"
#include "notify/NotifyPlanner.h"
#include "notify/SmsText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
// The position here is also the index in the event combo box and the first half of the key in
// m_texts. The loops in the constructor and in save() count to 3 and 2 by hand, so a longer list
// needs them changed too.
const NotifyEvent Events[] = {NotifyEvent::Ready, NotifyEvent::Reminder, NotifyEvent::Manual};
const NotifyChannel Channels[] = {NotifyChannel::Sms, NotifyChannel::Email};

// Picks the Russian plural form by the last digits. 11 to 14 are tested first, because they take
// the third form whatever their last digit: 12 gives "12 частей", while 22 gives "22 части" and 21
// gives "21 часть". Taking n % 100 makes 112 behave like 12.
QString parts(int n)
{
    const int tens = n % 100;
    if (tens >= 11 && tens <= 14)
        return u"%1 частей"_s.arg(n);
    switch (n % 10) {
    case 1:
        return u"%1 часть"_s.arg(n);
    case 2:
    case 3:
    case 4:
        return u"%1 части"_s.arg(n);
    default:
        return u"%1 частей"_s.arg(n);
    }
}
} // namespace

// The length shown is QString::size(), that is UTF-16 units, so an emoji outside the basic plane
// counts as two. Both the coding and the number of parts come from SmsText, so pass the text as
// rendered: a Cyrillic name put in for a field can change them.
QString MessageTemplatesDialog::smsLengthText(const QString& text)
{
    const bool ucs2 = SmsText::codingOf(text) == SmsText::Coding::Ucs2;
    return u"СМС: %1 знаков, %2 (%3)"_s.arg(text.size())
        .arg(parts(SmsText::partCount(text)),
             ucs2 ? u"кириллица, до 70 знаков в одной СМС"_s : u"латиница, до 160 знаков в одной СМС"_s);
}

MessageTemplatesDialog::MessageTemplatesDialog(Database& db, const Settings& settings, qint64 previewOrder,
                                               QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_previewOrder(previewOrder),
      m_event(new QComboBox(this)), m_channel(new QComboBox(this)), m_subject(new QLineEdit(this)),
      m_body(new QPlainTextEdit(this)), m_tokens(new QComboBox(this)), m_preview(new QLabel(this)),
      m_length(new QLabel(this))
{
    setObjectName(u"messageTemplatesDialog"_s);
    setWindowTitle(u"Тексты сообщений клиентам"_s);
    m_event->setObjectName(u"eventCombo"_s);
    m_channel->setObjectName(u"channelCombo"_s);
    m_subject->setObjectName(u"subjectEdit"_s);
    m_body->setObjectName(u"bodyEdit"_s);
    m_tokens->setObjectName(u"tokenCombo"_s);
    m_preview->setObjectName(u"previewLabel"_s);
    m_length->setObjectName(u"lengthLabel"_s);
    for (NotifyEvent e : Events)
        m_event->addItem(MessageTemplates::eventTitle(e));
    for (NotifyChannel c : Channels)
        m_channel->addItem(MessageTemplates::channelTitle(c));
    m_tokens->addItem(u"Вставить поле заказа..."_s);
    for (const MessageTemplates::Token& t : MessageTemplates::tokens())
        m_tokens->addItem(t.name + u" — "_s + t.title);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setMinimumHeight(90);
    m_preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    // All six texts are loaded before the first showTemplate(), which takes them from m_texts and
    // not from the database.
    const MessageTemplates stored(m_db);
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < 2; ++c)
            m_texts.insert({e, c}, stored.of(Events[e], Channels[c]));

    auto* form = new QFormLayout;
    form->addRow(u"Событие"_s, m_event);
    form->addRow(u"Способ"_s, m_channel);
    form->addRow(u"Тема письма"_s, m_subject);
    form->addRow(u"Текст"_s, m_body);
    form->addRow(QString(), m_tokens);
    auto* preview = new QGroupBox(u"Так сообщение уйдёт клиенту"_s, this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(m_preview);
    previewLayout->addWidget(m_length);

    auto* buttons = new QDialogButtonBox(this);
    auto* saveButton = buttons->addButton(u"сохранить"_s, QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(u"saveButton"_s);
    buttons->addButton(u"отмена"_s, QDialogButtonBox::RejectRole)->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &MessageTemplatesDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(preview);
    layout->addWidget(buttons);
    resize(640, 560);

    // Connected after the combo boxes are filled: adding the first item moves the index from -1 to
    // 0 and would call showTemplate() too early.
    connect(m_event, &QComboBox::currentIndexChanged, this, &MessageTemplatesDialog::showTemplate);
    connect(m_channel, &QComboBox::currentIndexChanged, this, &MessageTemplatesDialog::showTemplate);
    connect(m_body, &QPlainTextEdit::textChanged, this, &MessageTemplatesDialog::updatePreview);
    connect(m_subject, &QLineEdit::textChanged, this, &MessageTemplatesDialog::updatePreview);
    connect(m_tokens, &QComboBox::activated, this, &MessageTemplatesDialog::insertToken);
    // MAX(Id) stands for the newest order. If there are no orders the value stays 0, and
    // updatePreview() then shows the text with its field names unreplaced.
    if (m_previewOrder == 0)
        m_previewOrder = m_db.scalar(u"SELECT MAX(Id) FROM MainTable"_s).toLongLong();
    showTemplate();
}

// A combo box with nothing selected has index -1; it is raised to 0 so that the array is not read
// out of bounds.
NotifyEvent MessageTemplatesDialog::currentEvent() const
{
    return Events[std::max(0, m_event->currentIndex())];
}

NotifyChannel MessageTemplatesDialog::currentChannel() const
{
    return Channels[std::max(0, m_channel->currentIndex())];
}

void MessageTemplatesDialog::keepEdited()
{
    // m_shown is {-1, -1} until the first text is shown. Without this check the still empty fields
    // would be stored under that key.
    if (m_shown.first < 0)
        return;
    m_texts[m_shown] = {m_subject->text(), m_body->toPlainText()};
}

void MessageTemplatesDialog::showTemplate()
{
    // Must run before m_shown changes, or the old text would be stored under the newly chosen
    // event and channel.
    keepEdited();
    m_shown = {m_event->currentIndex(), m_channel->currentIndex()};
    const MessageTemplate t = m_texts.value(m_shown);
    // Blocks textChanged while the two fields are filled, so the preview is not rendered from a
    // new subject with an old body. updatePreview() is called once at the end instead.
    const QSignalBlocker a(m_subject), b(m_body);
    m_subject->setText(t.subject);
    m_subject->setEnabled(currentChannel() == NotifyChannel::Email);
    m_body->setPlainText(t.body);
    updatePreview();
}

void MessageTemplatesDialog::updatePreview()
{
    const NotifyPlanner planner(m_db, m_settings);
    // Fields the order or the settings leave empty make a text with holes in it.
    QStringList empty;
    const QString written = m_subject->text() + m_body->toPlainText();
    // Each field name found in the subject or body is rendered on its own for the preview order.
    // If only blanks come back, its title goes into the list of empty fields under the preview.
    for (const MessageTemplates::Token& t : MessageTemplates::tokens())
        if (m_previewOrder && written.contains(t.name, Qt::CaseInsensitive) &&
            planner.render(m_previewOrder, t.name).trimmed().isEmpty())
            empty << t.title;
    const QString holes = empty.isEmpty() ? QString() : u"\nПусто в этом заказе: "_s + empty.join(u", "_s);
    const QString body =
        m_previewOrder ? planner.render(m_previewOrder, m_body->toPlainText()) : m_body->toPlainText();
    if (currentChannel() == NotifyChannel::Email) {
        const QString subject =
            m_previewOrder ? planner.render(m_previewOrder, m_subject->text()) : m_subject->text();
        // Escaping comes before the line breaks are turned into tags; the other way round the tags
        // would be escaped too and shown as text.
        m_preview->setText(
            (u"Тема: "_s + subject + u"\n\n"_s + body).toHtmlEscaped().replace(u'\n', u"<br>"_s));
        // A letter has no length line, so mid(1) drops the line break that holes starts with. For
        // SMS that break puts the list under the length.
        m_length->setText(holes.mid(1));
    } else {
        m_preview->setText(body.toHtmlEscaped().replace(u'\n', u"<br>"_s));
        m_length->setText(smsLengthText(body) + holes);
    }
}

void MessageTemplatesDialog::insertToken(int index)
{
    // Item 0 is the prompt, so token i sits at index i + 1. The name goes into the body at the
    // cursor, replacing a selection if there is one.
    if (index <= 0)
        return;
    m_body->insertPlainText(MessageTemplates::tokens().at(index - 1).name);
    // Brings the prompt back. The activated signal comes from the user's choice and not from
    // setCurrentIndex(), so this does not call the method again.
    m_tokens->setCurrentIndex(0);
    m_body->setFocus();
}

void MessageTemplatesDialog::save()
{
    // The text now in the fields is not in m_texts yet; without this call the last edits would be
    // lost.
    keepEdited();
    MessageTemplates stored(m_db);
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < 2; ++c)
            if (!(m_texts.value({e, c}).body == stored.of(Events[e], Channels[c]).body &&
                  m_texts.value({e, c}).subject == stored.of(Events[e], Channels[c]).subject))
                stored.save(Events[e], Channels[c], m_texts.value({e, c}));
    accept();
}

} // namespace korvel
