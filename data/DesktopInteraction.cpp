#include "data/DesktopInteraction.h"

#include "data/MessageDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QStringList runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                          const QString& filter, const QString& defaultSuffix, const QString& start,
                          bool several = false)
{
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                       : several                       ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    const QStringList filters = DesktopInteraction::nameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        if (info.isDir()) {
            dialog.setDirectory(start);
        } else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

enum class HelperRun
{
    Missing,
    Failed,
    Succeeded,
    StillRunning,
};

// Runs one of the desktop's xdg helpers found on PATH. A helper that hands over to a
// program at once exits with its verdict; one that waits for the program keeps running,
// which means the program came up. Such a run is left to end on its own.
HelperRun runHelper(const QString& name, const QStringList& arguments, QByteArray* output = nullptr)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return HelperRun::Missing;
    auto* process = new QProcess;
    process->setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    if (!output)
        process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        delete process;
        return HelperRun::Failed;
    }
    if (!process->waitForFinished(DesktopInteraction::HelperWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return HelperRun::StillRunning;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (output)
        *output = process->readAllStandardOutput();
    delete process;
    return ok ? HelperRun::Succeeded : HelperRun::Failed;
}

} // namespace

void DesktopInteraction::showInfo(const QString& text, const QString& caption, bool warning)
{
    MessageDialog dialog(text, caption,
                         warning ? MessageDialog::Kind::Warning : MessageDialog::Kind::Information,
                         QApplication::activeWindow());
    dialog.exec();
}

bool DesktopInteraction::askYesNo(const QString& text, const QString& caption)
{
    MessageDialog dialog(text, caption, MessageDialog::Kind::Question, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool DesktopInteraction::askYesNoDefaultNo(const QString& text, const QString& caption)
{
    MessageDialog dialog(text, caption, MessageDialog::Kind::QuestionNoByDefault,
                         QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

QString DesktopInteraction::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& defaultSuffix, const QString& start)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, title, filter, defaultSuffix, start).value(0);
}

QStringList DesktopInteraction::openFileNames(QWidget* parent, const QString& title, const QString& filter,
                                              const QString& start)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, title, filter, QString(), start, true);
}

QString DesktopInteraction::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& defaultSuffix, const QString& start)
{
    return runFileDialog(parent, QFileDialog::AcceptSave, title, filter, defaultSuffix, start).value(0);
}

bool DesktopInteraction::openUrl(const QUrl& url)
{
    // QDesktopServices does not wait for xdg-open's verdict, so a file nothing opens
    // would count as opened.
    switch (runHelper(u"xdg-open"_s,
                      {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)})) {
    case HelperRun::Missing:
        return QDesktopServices::openUrl(url);
    case HelperRun::Failed:
        return false;
    case HelperRun::Succeeded:
    case HelperRun::StillRunning:
        break;
    }
    return true;
}

int DesktopInteraction::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

bool DesktopInteraction::hasApplicationFor(const QString& mimeType)
{
    QByteArray answer;
    switch (runHelper(u"xdg-mime"_s, {u"query"_s, u"default"_s, mimeType}, &answer)) {
    case HelperRun::Missing:
    case HelperRun::StillRunning:
        return true; // no answer: the opener is tried and tells for itself
    case HelperRun::Failed:
        return false;
    case HelperRun::Succeeded:
        break;
    }
    return !answer.trimmed().isEmpty();
}

bool DesktopInteraction::canAttachToMail()
{
    return !QStandardPaths::findExecutable(u"xdg-email"_s).isEmpty();
}

bool DesktopInteraction::sendMail(const QString& to, const QString& subject, const QString& body,
                                  const QString& attachment)
{
    switch (runHelper(u"xdg-email"_s, mailArguments(to, subject, body, attachment))) {
    case HelperRun::Missing:
        break;
    case HelperRun::Failed:
        return false;
    case HelperRun::Succeeded:
    case HelperRun::StillRunning:
        return true;
    }
    // Without xdg-email the attachment cannot travel (the caller has said so); the letter can.
    return openUrl(mailtoUrl(to, subject, body));
}

QStringList DesktopInteraction::nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        result << parts.at(i) + u" ("_s + patterns + u')';
    }
    return result;
}

QStringList DesktopInteraction::mailArguments(const QString& to, const QString& subject, const QString& body,
                                              const QString& attachment)
{
    QStringList args;
    if (!subject.isEmpty())
        args << u"--subject"_s << subject;
    if (!body.isEmpty())
        args << u"--body"_s << body;
    if (!attachment.isEmpty())
        args << u"--attach"_s << attachment;
    args << to;
    return args;
}

QUrl DesktopInteraction::mailtoUrl(const QString& to, const QString& subject, const QString& body)
{
    // Encoded by hand: "&", "=", "+" and "#" in a letter must reach the mail program as text.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(to, "@");
    QByteArrayList items;
    if (!subject.isEmpty())
        items << "subject=" + QUrl::toPercentEncoding(subject);
    if (!body.isEmpty())
        items << "body=" + QUrl::toPercentEncoding(body);
    if (!items.isEmpty())
        link += '?' + items.join('&');
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

} // namespace korvel
