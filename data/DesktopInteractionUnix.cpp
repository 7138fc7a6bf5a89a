#include "data/DesktopInteraction.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// The desktop's opener and mail program on Linux: the xdg helpers.

namespace korvel {

namespace {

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

} // namespace korvel
