/*
 * Holds the one interaction in force and builds the program's message and file-opening routines on
 * it. setInteraction must run before the others, because interaction() throws while the slot is
 * empty. The routines look the object up at each call, so a replacement takes effect from the next
 * call.
 */
#include "data/Interaction.h"

#include "core/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {
std::unique_ptr<Interaction>& current()
{
    static std::unique_ptr<Interaction> instance;
    return instance;
}
} // namespace

Interaction& interaction()
{
    if (!current())
        throw Exception(u"Не задан способ общения с пользователем"_s);
    return *current();
}

std::unique_ptr<Interaction> setInteraction(std::unique_ptr<Interaction> next)
{
    // After the swap next holds the previous object, null on the first installation, and its
    // ownership passes to the caller. Installing null makes interaction() throw again.
    std::swap(current(), next);
    return next;
}

void ShowInfo(const QString& text, const QString& caption, bool warning)
{
    interaction().showInfo(text, caption, warning);
}

bool AskYesNo(const QString& text, const QString& caption, DefaultAnswer defaultAnswer)
{
    return defaultAnswer == DefaultAnswer::No ? interaction().askYesNoDefaultNo(text, caption)
                                              : interaction().askYesNo(text, caption);
}

bool OpenSavedFile(const QString& path, const QString& caption)
{
    Interaction& desktop = interaction();
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (desktop.hasApplicationFor(type) && desktop.openUrl(QUrl::fromLocalFile(path)))
        return true;
    // The folder is opened only after a yes, and the warning follows only if that fails too. The
    // result stays false even when the folder opens.
    const QString folder = QFileInfo(path).absolutePath();
    if (desktop.askYesNo(u"Документ сохранен в файл %1\n"
                         u"Открыть его не удалось: нет программы для файлов этого типа.\n"
                         u"Открыть папку с документом?"_s.arg(QDir::toNativeSeparators(path)),
                         caption) &&
        !desktop.openUrl(QUrl::fromLocalFile(folder)))
        desktop.showInfo(u"Не удалось открыть папку %1"_s.arg(QDir::toNativeSeparators(folder)), caption,
                         true);
    return false;
}

} // namespace korvel
