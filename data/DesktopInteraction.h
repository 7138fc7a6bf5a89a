#pragma once

// The interaction the program installs at start: real message boxes and file dialogs,
// the desktop's opener and the user's mail program (DesktopInteractionUnix.cpp: the xdg
// helpers; DesktopInteractionWindows.cpp: the shell and Simple MAPI).

#include "data/Interaction.h"

namespace korvel {

class DesktopInteraction final : public Interaction
{
public:
    void showInfo(const QString& text, const QString& caption, bool warning) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    bool askYesNoDefaultNo(const QString& text, const QString& caption) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix, const QString& start) override;
    QStringList openFileNames(QWidget* parent, const QString& title, const QString& filter,
                              const QString& start) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix, const QString& start) override;
    bool openUrl(const QUrl& url) override;
    bool hasApplicationFor(const QString& mimeType) override;
#ifdef Q_OS_WIN
    // Whether the shell names a program that opens files of this suffix ("xlsx").
    static bool hasApplicationForSuffix(const QString& suffix);
#endif
    bool canAttachToMail() override;
    bool sendMail(const QString& to, const QString& subject, const QString& body,
                  const QString& attachment) override;
    int runDialog(QDialog& dialog) override;

    // How long a desktop helper (xdg-open, xdg-email, xdg-mime) is given to report failure;
    // one still running after that has started the program it was asked for.
    static constexpr int HelperWaitMs = 5000;

    // "Текстовые файлы|*.txt|Все файлы|*.*" as Qt name filters: "Текстовые файлы (*.txt)", ...
    static QStringList nameFilters(const QString& filter);
    // The arguments handed to xdg-email.
    static QStringList mailArguments(const QString& to, const QString& subject, const QString& body,
                                     const QString& attachment);
    // The mailto: link used when xdg-email is missing.
    static QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);
};

} // namespace korvel
