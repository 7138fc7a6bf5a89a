/*
 * Collects a sender name, a message and a mark, turns them into a letter with FeedbackLetter and
 * hands it to the mail program through interaction(). The constructor decides whether the error
 * log can be offered, and compose() does the rest: it checks the fields, builds the body, settles
 * the attachment, sends and closes. The recipient is read from the settings at compose time.
 */
#include "tools/MailMessage.h"

#include "core/Exception.h"
#include "data/Interaction.h"
#include "data/WindowRoutines.h"
#include "reference/Controls.h"
#include "settings/Settings.h"
#include "tools/FeedbackLetter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
const QString Caption = u"Отзыв о программе"_s;
}

MailMessage::MailMessage(const Settings& settings, QString errorLogPath, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_errorLog(std::move(errorLogPath)),
      m_sender(MakeEdit(this, u"senderEdit"_s)), m_text(new QPlainTextEdit(this)),
      m_attach(new QCheckBox(u"прикрепить к письму log-файл с ошибками"_s, this))
{
    setObjectName(u"mailMessage"_s);
    setWindowTitle(u"Послать свой отзыв о программе "_s);
    m_text->setObjectName(u"messageEdit"_s);
    m_attach->setObjectName(u"attachCheck"_s);
    // The log is looked up once, when the window is built. Without it the box is both disabled and
    // unchecked, so compose() takes the path with no attachment.
    const bool haveLog = QFileInfo::exists(m_errorLog);
    m_attach->setEnabled(haveLog);
    m_attach->setChecked(haveLog);

    auto* marks = new QHBoxLayout;
    marks->addWidget(new QLabel(u"Оценка программы:"_s, this));
    for (int i = 1; i <= 5; ++i) {
        auto* choice = MakeRadio(this, u"mark%1"_s.arg(i), QString::number(i));
        // Buttons are appended in ascending order, and mark() depends on that: it derives the mark
        // from the position in this list.
        m_marks << choice;
        marks->addWidget(choice);
    }
    // Gives mark() a checked button from the start, so a user who never touches the row sends mark
    // 1.
    m_marks.first()->setChecked(true);
    auto* composeButton = MakeButton(this, u"composeButton"_s, u"сформировать письмо"_s);
    auto* cancel = MakeButton(this, u"cancelButton"_s, u"отмена"_s);
    connect(composeButton, &QPushButton::clicked, this, &MailMessage::compose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetConfirmButton(composeButton);
    marks->addStretch();
    marks->addWidget(composeButton);
    marks->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Ваше ФИО"_s, this));
    layout->addWidget(m_sender);
    layout->addWidget(new QLabel(u"Тест сообщения"_s, this));
    layout->addWidget(m_text, 1);
    layout->addWidget(m_attach);
    layout->addLayout(marks);
    resize(520, 360);

    ApplyColors(this, settings);
}

// Puts the cursor in the first field that still needs input: the name while it is empty, otherwise
// the message.
void MailMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_sender->text().isEmpty())
        m_sender->setFocus();
    else
        m_text->setFocus();
}

// Position plus one: with the third button checked, i is 2 and the mark is 3. The final return
// covers the case of no checked button.
int MailMessage::mark() const
{
    for (int i = 0; i < m_marks.size(); ++i)
        if (m_marks.at(i)->isChecked())
            return i + 1;
    return 1;
}

void MailMessage::compose()
{
    if (m_sender->text().isEmpty()) {
        ShowInfo(u"Заполните, пожалуйста поле со своим Ф.И.О."_s, Caption, true);
        return;
    }
    if (m_text->toPlainText().isEmpty()) {
        ShowInfo(u"Заполните, пожалуйста, текст сообщения"_s, Caption, true);
        return;
    }
    const FeedbackLetter letter(m_settings.get(keys::FeedbackRecipient));
    const QString body = letter.body(m_text->toPlainText(), mark());
    // The editor now shows the whole letter, greeting and mark included. The typed text has to be
    // read before this line, because afterwards toPlainText() returns the letter instead.
    m_text->setPlainText(body);
    // An empty path means no attachment from here on. When the mail program can't take one, the
    // user is told where the log lies and the path is cleared, so the letter itself still goes
    // out.
    QString attachment = m_attach->isChecked() ? m_errorLog : QString();
    if (!attachment.isEmpty() && !interaction().canAttachToMail()) {
        ShowInfo(u"Почтовой программе нельзя передать вложение: файл с ошибками не будет приложен к "
                 u"письму. Приложите его к письму сами, он находится здесь:\n"_s +
                     QDir::toNativeSeparators(attachment),
                 Caption, true);
        attachment.clear();
    }
    // The dialog closes as accepted only when the hand-over succeeds; the exception leaves before
    // accept().
    if (!interaction().sendMail(letter.address(), FeedbackLetter::subject(), body, attachment))
        throw Exception(u"Не удалось передать письмо почтовой программе."_s);
    accept();
}

} // namespace korvel
