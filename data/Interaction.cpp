#include "data/Interaction.h"

#include "core/Exception.h"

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
    std::swap(current(), next);
    return next;
}

void ShowInfo(const QString& text, const QString& caption, bool warning)
{
    interaction().showInfo(text, caption, warning);
}

bool AskYesNo(const QString& text, const QString& caption)
{
    return interaction().askYesNo(text, caption);
}

} // namespace korvel
