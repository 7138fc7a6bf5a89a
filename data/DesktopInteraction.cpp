#include "data/DesktopInteraction.h"

#include "data/MessageDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = DesktopInteraction::nameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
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

QString DesktopInteraction::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& defaultSuffix)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, title, filter, defaultSuffix);
}

QString DesktopInteraction::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                         const QString& defaultSuffix)
{
    return runFileDialog(parent, QFileDialog::AcceptSave, title, filter, defaultSuffix);
}

bool DesktopInteraction::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopInteraction::sendMail(const QString& to, const QString& subject, const QString& body,
                                  const QString& attachment)
{
    const QString program = QStandardPaths::findExecutable(u"xdg-email"_s);
    if (!program.isEmpty() && QProcess::startDetached(program, mailArguments(to, subject, body, attachment)))
        return true;
    // Without xdg-email the attachment cannot travel; the letter itself still can.
    return QDesktopServices::openUrl(mailtoUrl(to, subject, body));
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
