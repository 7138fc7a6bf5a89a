#pragma once

// The interaction tests install: questions are answered from a queue (an empty queue
// answers "нет"), file dialogs return queued paths, and every message, opened link and
// letter is recorded for the test to read.

#include "data/Interaction.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace korvel::test {

struct ShownMessage
{
    QString text;
    QString caption;
    bool warning = false;
    DefaultAnswer defaultAnswer = DefaultAnswer::Yes; // of a question
};

struct SentMail
{
    QString to;
    QString subject;
    QString body;
    QString attachment;
};

class ScriptedInteraction final : public Interaction
{
public:
    void showInfo(const QString& text, const QString& caption, bool warning) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool askYesNoDefaultNo(const QString& text, const QString& caption) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix, const QString& start) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix, const QString& start) override;
    bool openUrl(const QUrl& url) override;
    bool hasApplicationFor(const QString& mimeType) override;
    bool canAttachToMail() override;
    bool sendMail(const QString& to, const QString& subject, const QString& body,
                  const QString& attachment) override;
    // Records the window's object name and hands it to onDialog, whose answer is returned
    // (rejected when unset); the window is never run.
    int runDialog(QDialog& dialog) override;

    QQueue<bool> answers;      // for askYesNo
    QQueue<QString> fileNames; // for the file dialogs
    bool openUrlResult = true;
    bool applicationResult = true; // for hasApplicationFor
    bool mailAttachments = true;   // for canAttachToMail
    bool sendMailResult = true;
    QStringList askedTypes;        // hasApplicationFor calls
    QList<ShownMessage> messages;  // showInfo calls
    QList<ShownMessage> questions; // askYesNo calls
    QStringList fileDialogTitles;
    QStringList fileDialogStarts; // where each file dialog opened
    QList<QUrl> openedUrls;
    QList<SentMail> mails;
    QStringList dialogs;
    std::function<int(QDialog&)> onDialog;
    // Called with each question before it is answered: what happens while the user reads it.
    std::function<void(const QString& question)> onQuestion;

    void clear();
};

// The scripted interaction installed by KORVEL_TEST_MAIN.
ScriptedInteraction& scripted();

} // namespace korvel::test
