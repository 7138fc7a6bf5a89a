/*
 * Replaces message boxes, file dialogs, links, mail and modal windows with recorded calls and
 * prepared results. A test fills the queues, flags and hooks, runs the code under test, then reads
 * the records. All of it stays in one shared object until clear().
 */
#include "tests/support/ScriptedInteraction.h"

#include <QDialog>

namespace korvel::test {

void ScriptedInteraction::showInfo(const QString& text, const QString& caption, bool warning)
{
    messages.append({text, caption, warning});
}

bool ScriptedInteraction::askYesNo(const QString& text, const QString& caption)
{
    // The question is recorded and the hook run before the queue is looked at, so onQuestion can
    // inspect the question or still queue its answer.
    questions.append({text, caption, false, DefaultAnswer::Yes});
    if (onQuestion)
        onQuestion(text);
    return answers.isEmpty() ? false : answers.dequeue();
}

bool ScriptedInteraction::askYesNoDefaultNo(const QString& text, const QString& caption)
{
    questions.append({text, caption, false, DefaultAnswer::No});
    if (onQuestion)
        onQuestion(text);
    return answers.isEmpty() ? false : answers.dequeue();
}

QString ScriptedInteraction::openFileName(QWidget*, const QString& title, const QString&, const QString&,
                                          const QString& start)
{
    fileDialogTitles << title;
    fileDialogStarts << start;
    // Open and save dialogs draw on the same queue, so paths must be queued in the order the
    // dialogs come. An empty queue gives an empty path.
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedInteraction::saveFileName(QWidget*, const QString& title, const QString&, const QString&,
                                          const QString& start)
{
    fileDialogTitles << title;
    fileDialogStarts << start;
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

bool ScriptedInteraction::openUrl(const QUrl& url)
{
    openedUrls << url;
    return openUrlResult;
}

bool ScriptedInteraction::hasApplicationFor(const QString& mimeType)
{
    askedTypes << mimeType;
    return applicationResult;
}

bool ScriptedInteraction::canAttachToMail()
{
    return mailAttachments;
}

bool ScriptedInteraction::sendMail(const QString& to, const QString& subject, const QString& body,
                                   const QString& attachment)
{
    mails.append({to, subject, body, attachment});
    return sendMailResult;
}

int ScriptedInteraction::runDialog(QDialog& dialog)
{
    dialogs << dialog.objectName();
    // Without a hook the result is 0, the value of QDialog::Rejected.
    return onDialog ? onDialog(dialog) : 0;
}

// The flags return to the defaults of their declarations. A field added to the class needs a line
// here, or its value carries over into the next test.
void ScriptedInteraction::clear()
{
    dialogs.clear();
    onDialog = nullptr;
    onQuestion = nullptr;
    answers.clear();
    fileNames.clear();
    openUrlResult = true;
    applicationResult = true;
    mailAttachments = true;
    sendMailResult = true;
    askedTypes.clear();
    messages.clear();
    questions.clear();
    fileDialogTitles.clear();
    fileDialogStarts.clear();
    openedUrls.clear();
    mails.clear();
}

ScriptedInteraction& scripted()
{
    // The cast is unchecked, so it holds only while the installed interaction is a
    // ScriptedInteraction.
    return static_cast<ScriptedInteraction&>(interaction());
}

} // namespace korvel::test
