/*
 * Tests the feedback letter, first its text and the parsing of the recipient in FeedbackLetter,
 * then the MailMessage window filled in and sent as a user would. Letters end up in the scripted
 * interaction, where the tests read the address, text and attachment. Whether a log file exists
 * decides if one can be attached, so a test that wants it writes the file before it builds the
 * window.
 */
#include "core/Exception.h"
#include "settings/Settings.h"
#include "tests/support/Interact.h"
#include "tests/support/TestMain.h"
#include "tools/FeedbackLetter.h"
#include "tools/MailMessage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::clickButton;
using korvel::test::scripted;

class FeedbackTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        scripted().clear();
        // A log left by an earlier test would make the attachment available in
        // noLogNoAttachment(). Removing a file that does not exist just returns false, which is
        // ignored.
        QFile::remove(logPath());
    }

    void body();
    void recipient_data();
    void recipient();
    void refusals_data();
    void refusals();
    void sendsLetterWithLog();
    void noLogNoAttachment();
    void mailProgramLimits_data();
    void mailProgramLimits();

private:
    QString logPath() const { return m_dir.filePath(u"errors.log"_s); }
    QTemporaryDir m_dir;
};

void FeedbackTest::body()
{
    const FeedbackLetter letter(u"Сергей Петрович <maker@example.org>"_s);
    const QString rule(44, u'-');
    // The layout the other tests index into: greeting, a rule of 44 dashes, a blank line, the
    // user's text from index 3, two blank lines, the mark, a second rule and the signature. Two
    // lines of text make ten in all.
    QCOMPARE(letter.body(u"Первая строка\nВторая строка"_s, 4).split(u'\n'),
             (QStringList{u"Уважаемый Сергей Петрович!"_s, rule, QString(), u"Первая строка"_s,
                          u"Вторая строка"_s, QString(), QString(), u"Ставлю программе оценку 4"_s, rule,
                          u"Письмо сгенерировано программой Корвель 2"_s}));
    // Windows line ends typed into the box are lines as well.
    QCOMPARE(letter.body(u"a\r\nb"_s, 5).split(u'\n').mid(3, 2), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(FeedbackLetter::subject(), u"Отзыв о программе Корвель 2"_s);
}

void FeedbackTest::recipient_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("address");
    // The blanks around the whole setting and the one before the angle bracket must not end up in
    // the name, nor the brackets in the address.
    QTest::newRow("name and address")
        << u" Иван Иванович <ivan@example.org> "_s << u"Иван Иванович"_s << u"ivan@example.org"_s;
    QTest::newRow("address alone") << u"ivan@example.org"_s << QString() << u"ivan@example.org"_s;
}

void FeedbackTest::recipient()
{
    QFETCH(QString, setting);
    QFETCH(QString, contact);
    QFETCH(QString, address);
    const FeedbackLetter letter(setting);
    QCOMPARE(letter.contactName(), contact);
    QCOMPARE(letter.address(), address);
}

void FeedbackTest::refusals_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Each row leaves just one field empty, so each message is provoked on its own.
    QTest::newRow("no name") << QString() << u"текст"_s << u"Заполните, пожалуйста поле со своим Ф.И.О."_s;
    QTest::newRow("no text") << u"Иванов"_s << QString() << u"Заполните, пожалуйста, текст сообщения"_s;
}

void FeedbackTest::refusals()
{
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Settings settings(m_dir.filePath(u"k.ini"_s));
    MailMessage window(settings, logPath());
    window.show();
    window.findChild<QLineEdit*>(u"senderEdit"_s)->setText(sender);
    window.findChild<QPlainTextEdit*>(u"messageEdit"_s)->setPlainText(text);
    QVERIFY(clickButton(&window, u"composeButton"_s));
    QCOMPARE(scripted().messages.size(), 1);
    QCOMPARE(scripted().messages[0].text, message);
    QCOMPARE(scripted().messages[0].caption, u"Отзыв о программе"_s);
    QVERIFY(scripted().messages[0].warning);
    // The refusal comes before the mail program is asked, and the window stays open with the text
    // as typed, so nothing has to be entered again.
    QVERIFY(scripted().mails.isEmpty());
    QVERIFY(window.isVisible());
    QCOMPARE(window.findChild<QPlainTextEdit*>(u"messageEdit"_s)->toPlainText(), text);
}

void FeedbackTest::sendsLetterWithLog()
{
    {
        // The inner scope closes the file, so the entry is on disk before the window looks for the
        // log.
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("entry\n");
    }
    Settings settings(m_dir.filePath(u"k.ini"_s));
    // The name before the angle brackets goes into the greeting checked below, and the part inside
    // them becomes the address.
    settings.set(keys::FeedbackRecipient, u"Автор <author@example.org>"_s);
    MailMessage window(settings, logPath());
    window.show();
    QCOMPARE(window.windowTitle(), u"Послать свой отзыв о программе "_s);
    auto* attach = window.findChild<QCheckBox*>(u"attachCheck"_s);
    QVERIFY(attach->isEnabled());
    QVERIFY(attach->isChecked());
    // The lowest mark is preselected; noLogNoAttachment() leaves it alone and expects a 1 in its
    // letter.
    QVERIFY(window.findChild<QRadioButton*>(u"mark1"_s)->isChecked());

    korvel::test::typeKeys(window.findChild<QLineEdit*>(u"senderEdit"_s), u"Иванов"_s);
    auto* text = window.findChild<QPlainTextEdit*>(u"messageEdit"_s);
    text->setPlainText(u"Хорошая программа\nСпасибо"_s);
    QTest::mouseClick(window.findChild<QRadioButton*>(u"mark4"_s), Qt::LeftButton);
    QVERIFY(clickButton(&window, u"composeButton"_s));

    QCOMPARE(scripted().mails.size(), 1);
    const auto& mail = scripted().mails[0];
    QCOMPARE(mail.to, u"author@example.org"_s);
    QCOMPARE(mail.subject, u"Отзыв о программе Корвель 2"_s);
    const QStringList lines = mail.body.split(u'\n');
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines[0], u"Уважаемый Автор!"_s);
    QCOMPARE(lines[3], u"Хорошая программа"_s);
    // With two lines of text at indexes 3 and 4 and two blank ones after them, the mark lands at
    // index 7.
    QCOMPARE(lines[7], u"Ставлю программе оценку 4"_s);
    // The sender's name is required by the window, yet it does not appear in the letter's text.
    QVERIFY(!mail.body.contains(u"Иванов"_s));
    QCOMPARE(mail.attachment, logPath());
    // The box shows the letter as sent, and the dialog is done.
    QCOMPARE(text->toPlainText(), mail.body);
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void FeedbackTest::noLogNoAttachment()
{
    // A settings file without the recipient: the default greeting.
    Settings settings(m_dir.filePath(u"fresh.ini"_s));
    // The settings above use a file of their own because sendsLetterWithLog() sets a recipient on
    // those opened from k.ini, and the default greeting needs none.
    MailMessage window(settings, logPath());
    window.show();
    auto* attach = window.findChild<QCheckBox*>(u"attachCheck"_s);
    QVERIFY(!attach->isEnabled());
    QVERIFY(!attach->isChecked());
    window.findChild<QLineEdit*>(u"senderEdit"_s)->setText(u"Иванов"_s);
    window.findChild<QPlainTextEdit*>(u"messageEdit"_s)->setPlainText(u"текст"_s);
    QVERIFY(clickButton(&window, u"composeButton"_s));
    QCOMPARE(scripted().mails.size(), 1);
    QCOMPARE(scripted().mails[0].attachment, QString());
    QVERIFY(scripted().mails[0].body.startsWith(u"Уважаемый разработчик!\n"_s));
    QVERIFY(scripted().mails[0].body.contains(u"\nСтавлю программе оценку 1\n"_s));
}

void FeedbackTest::mailProgramLimits_data()
{
    QTest::addColumn<bool>("attachments"); // whether the mail program can take a file
    QTest::addColumn<bool>("mailWorks");
    QTest::addColumn<bool>("toldOfAttachment");
    QTest::addColumn<QString>("attached");
    // A mail program that takes no files still gets the letter, without the attachment, and the
    // user is told where the log lies.
    QTest::newRow("link only") << false << true << true << QString();
    QTest::newRow("mail program fails") << true << false << false << logPath();
    // Both limits at once: the message about the log is shown even though sending then fails.
    QTest::newRow("link only and it fails") << false << false << true << QString();
}

void FeedbackTest::mailProgramLimits()
{
    QFETCH(bool, attachments);
    QFETCH(bool, mailWorks);
    QFETCH(bool, toldOfAttachment);
    QFETCH(QString, attached);
    {
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("entry\n");
    }
    // Set after init(), whose clear() puts both flags back to true, and before the window that
    // will ask for them.
    scripted().mailAttachments = attachments;
    scripted().sendMailResult = mailWorks;
    Settings settings(m_dir.filePath(u"k.ini"_s));
    MailMessage window(settings, logPath());
    window.show();
    // The box stays ticked even when the mail program cannot take a file; that limit shows only on
    // composing.
    QVERIFY(window.findChild<QCheckBox*>(u"attachCheck"_s)->isChecked());
    window.findChild<QLineEdit*>(u"senderEdit"_s)->setText(u"Иванов"_s);
    window.findChild<QPlainTextEdit*>(u"messageEdit"_s)->setPlainText(u"текст"_s);
    // compose() is called directly and not through the button, so that its exception reaches the
    // check here; Qt does not support exceptions thrown through its event handling.
    if (mailWorks)
        window.compose();
    else
        QVERIFY_THROWS_EXCEPTION(Exception, window.compose());

    QCOMPARE(scripted().messages.size(), toldOfAttachment ? 1 : 0);
    if (toldOfAttachment) {
        QVERIFY(scripted().messages[0].text.contains(u"вложение"_s));
        QVERIFY(scripted().messages[0].text.contains(QDir::toNativeSeparators(logPath())));
        QVERIFY(scripted().messages[0].warning);
    }
    // A letter that failed counts as well, because the scripted sendMail() records it before
    // returning its result.
    QCOMPARE(scripted().mails.size(), 1);
    QCOMPARE(scripted().mails[0].attachment, attached);
    // A letter the mail program did not take leaves the dialog open to try again.
    QCOMPARE(window.isVisible(), !mailWorks);
    // A dialog that was never finished has the result 0, which equals Rejected.
    QCOMPARE(window.result(), int(mailWorks ? QDialog::Accepted : QDialog::Rejected));
}

KORVEL_TEST_MAIN(FeedbackTest)
#include "FeedbackTest.moc"
