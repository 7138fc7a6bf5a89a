/*
 * Shows modal message boxes and file dialogs and builds the filter, argument and link texts that
 * dialogs and mail sending need. The file choosers all go through runFileDialog(), which turns the
 * caller's filter string into Qt's form with nameFilters() and gives an empty list on cancel.
 * mailArguments() and mailtoUrl() only build values and start nothing themselves.
 */
#include "data/DesktopInteraction.h"

#include "data/MessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QStringList runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                          const QString& filter, const QString& defaultSuffix, const QString& start,
                          bool several = false)
{
    // Without a parent the active window takes its place, so the dialog still opens over the
    // window in use.
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title);
    dialog.setAcceptMode(mode);
    // Saving allows a name that does not exist yet; opening insists on existing files, and several
    // matters only there.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                       : several                       ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    const QStringList filters = DesktopInteraction::nameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // start may be a folder or a file. A folder is simply opened; anything else is split, so
    // "/tmp/report.txt" opens /tmp with report.txt filled in, whether or not that file exists.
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
    // Anything other than acceptance, such as closing the box, counts as no.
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
    // value(0) on the empty list of a cancelled dialog gives an empty string, which is how callers
    // see the cancel.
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

int DesktopInteraction::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

// Parts are read in pairs of label and patterns: "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)",
// since Qt separates patterns by spaces. A last part without a partner is dropped, so an empty
// filter gives an empty list and the dialog keeps its default.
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

// Each value is a separate argument, so spaces and quotes in a letter need no shell quoting. Empty
// fields lose their option as well, and the recipient comes last.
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

// A subject "A&B" becomes subject=A%26B, so it cannot be read as the start of another field. The
// "@" of the recipient is left as it is, and the question mark appears only when a subject or body
// follows.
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
    // The text is already percent-encoded, so it is parsed as such; strict mode rejects a
    // malformed link instead of repairing it.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

} // namespace korvel
