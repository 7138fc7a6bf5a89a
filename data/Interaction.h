#pragma once

// Everything that would open a window on the user's desktop or reach outside the machine:
// message boxes, file dialogs, the desktop opener and the mail program. The program
// installs the real desktop implementation at start; tests install a scripted one that
// answers questions from a queue and records what would have been shown or opened.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QDialog;
class QWidget;

namespace korvel {

// The answer Enter gives to a question: "нет" where "да" loses something for good.
enum class DefaultAnswer
{
    Yes,
    No,
};

class Interaction
{
public:
    virtual ~Interaction() = default;

    // Modal message with the warning or the information picture and one "ОК" button.
    virtual void showInfo(const QString& text, const QString& caption, bool warning) = 0;
    // Modal question with "да" and "нет"; any other close is "нет". Enter answers "да".
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // The same question where Enter answers "нет"; asked as the other where nothing says so.
    virtual bool askYesNoDefaultNo(const QString& text, const QString& caption)
    {
        return askYesNo(text, caption);
    }
    // File dialogs; an empty text when the user cancels. filter is "Описание|*.ext". start is
    // the folder the dialog opens in, or a file path to propose; empty leaves the dialog's own.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix, const QString& start = {}) = 0;
    // Several files at once; the same dialog with one file where nothing says otherwise.
    virtual QStringList openFileNames(QWidget* parent, const QString& title, const QString& filter,
                                      const QString& start = {})
    {
        const QString one = openFileName(parent, title, filter, QString(), start);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix, const QString& start = {}) = 0;
    // Hands a file or a link to the desktop's default program; false when the opener fails.
    virtual bool openUrl(const QUrl& url) = 0;
    // Whether the desktop names a program for files of the MIME type.
    virtual bool hasApplicationFor(const QString& mimeType) = 0;
    // Whether the mail program can be handed an attached file (a mailto: link cannot).
    virtual bool canAttachToMail() = 0;
    // Hands a letter to the user's mail program; false when the mail program fails.
    virtual bool sendMail(const QString& to, const QString& subject, const QString& body,
                          const QString& attachment) = 0;
    // Runs a modal window the program made (a print preview) and returns its result.
    virtual int runDialog(QDialog& dialog) = 0;
};

// The interaction in force. Never null once the program or a test has installed one.
Interaction& interaction();
// Installs an interaction and returns the previous one.
std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> next);

// The two message routines every window uses.
void ShowInfo(const QString& text, const QString& caption, bool warning);
bool AskYesNo(const QString& text, const QString& caption, DefaultAnswer defaultAnswer = DefaultAnswer::Yes);

// Opens a file the program has saved with the desktop's program for its type. When no
// program takes it, says where the file is and offers to open its folder. Returns whether
// the file was handed over.
bool OpenSavedFile(const QString& path, const QString& caption);

} // namespace korvel
