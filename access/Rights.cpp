/*
 * Decides from one constant table whether an account type may run a command, and supplies the
 * message for a refusal. allows() and refusal() find the command's row through ruleFor(), and
 * check() joins them by showing the message when the answer is no.
 */
#include "access/Rights.h"

#include "data/Interaction.h"

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct Rule
{
    Command command;
    // When this is true, refusedType is not consulted, which is why such rows hold 0 there.
    bool administratorOnly; // otherwise refused for one type
    int refusedType;
    // Plain UTF-16 literals let the table be constexpr; refusal() converts them to QString when a
    // message is needed.
    const char16_t* text;
    const char16_t* caption;
};

constexpr const char16_t* NoRight = u"У Вас отсутствуют права на использование данной функции!";
constexpr const char16_t* NoReports =
    u"У Вас отсутствуют права на просмотр этой информации. Для просмотра отчетов "
    u"необходимо иметь учетную запись начальника или администратора.";

// Each Command needs a row here, because ruleFor() has no fallback. A new command without one
// would run into Q_UNREACHABLE().
constexpr Rule rules[] = {
    {Command::Settings, true, 0,
     u"У Вас отсутствуют права на изменение этой информации. Для изменения настроек необходимо иметь права "
     u"администратора.",
     u"Настройка программы"},
    {Command::Accounts, true, 0, u"У Вас отсутствуют права на изменение данных настроек",
     u"Политика безопасности"},
    {Command::Staff, false, Dispatcher,
     u"У Вас отсутствуют права на просмотр этой информации. Для редактирования работников необходимо иметь "
     u"права "
     u"начальника или администратора.",
     u"Работники организации"},
    {Command::YearReport, false, Dispatcher, NoReports, u"Отчеты"},
    {Command::Salary, false, Dispatcher, NoReports, u"Отчеты"},
    {Command::Details, false, Chief, NoRight, u"Ошибка"},
    {Command::DeleteOrder, false, Chief, NoRight, u"Ошибка"},
    {Command::RestoreOrder, false, Chief, NoRight, u"Ошибка"},
    {Command::MarkRepaired, false, Chief, NoRight, u"Ошибка"},
    {Command::IssueOrder, false, Chief, NoRight, u"Ошибка"},
    {Command::ReturnToRework, false, Chief, NoRight, u"Ошибка"},
    {Command::WarrantyReturn, false, Chief, NoRight, u"Ошибка"},
    {Command::DeleteDetail, false, Chief, NoRight, u"Ошибка"},
    {Command::SaveProperties, false, Chief, NoRight, u"Ошибка"},
    {Command::RenameFirm, false, Chief, NoRight, u"Ошибка"},
    {Command::RenameCategory, false, Chief, NoRight, u"Ошибка"},
    {Command::DeleteFirmOrCategory, false, Chief, NoRight, u"Ошибка"},
};

const Rule& ruleFor(Command command)
{
    for (const Rule& r : rules)
        if (r.command == command)
            return r;
    Q_UNREACHABLE();
}

} // namespace

bool Rights::allows(Command command, int accountType)
{
    const Rule& r = ruleFor(command);
    // Settings passes only type 1. Staff names Dispatcher as the refused type, so 2 is turned away
    // while 1 and 3 pass.
    return r.administratorOnly ? accountType == Administrator : accountType != r.refusedType;
}

Refusal Rights::refusal(Command command)
{
    const Rule& r = ruleFor(command);
    return {QString::fromUtf16(r.text), QString::fromUtf16(r.caption)};
}

// The message has already been shown when this returns false, so the caller only has to stop.
bool Rights::check(Command command, int accountType)
{
    if (allows(command, accountType))
        return true;
    const Refusal r = refusal(command);
    ShowInfo(r.text, r.caption, true);
    return false;
}

QString Rights::typeWord(int accountType)
{
    switch (accountType) {
    case Administrator:
        return u"администратор"_s;
    case Dispatcher:
        return u"диспетчер"_s;
    case Chief:
        return u"начальник"_s;
    // An unknown type gives an empty word, which LoginAttempts::title() would show as empty
    // brackets.
    default:
        return {};
    }
}

} // namespace korvel
