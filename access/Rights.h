#pragma once

// Who may run what. Every command that is closed to some account type asks here when it
// starts; a refused command shows the returned message and does nothing else. Menus and
// buttons are never hidden or greyed for rights.

#include <QString>

namespace korvel {

enum class Command
{
    Settings,
    Accounts,
    Staff,
    YearReport,
    Salary,
    Details,
    DeleteOrder,
    RestoreOrder,
    MarkRepaired,
    IssueOrder,
    ReturnToRework,
    WarrantyReturn,
    DeleteDetail,
    SaveProperties,
    RenameFirm,
    RenameCategory,
    DeleteFirmOrCategory,
};

enum AccountType
{
    Administrator = 1,
    Dispatcher = 2,
    Chief = 3,
};

struct Refusal
{
    QString text;
    QString caption;
};

class Rights
{
public:
    static bool allows(Command command, int accountType);
    // The message a refused account is shown.
    static Refusal refusal(Command command);
    // Shows the refusal when the account may not run the command; true when it may.
    static bool check(Command command, int accountType);
    // The word for an account type: "администратор", "диспетчер", "начальник".
    static QString typeWord(int accountType);
};

} // namespace korvel
