/*
 * Compares the account type with one refused number per check; a caller only has to stop on false,
 * with no message of its own.
 */
#include "reference/ReferenceRights.h"

#include "data/Interaction.h"

using namespace Qt::StringLiterals;

namespace korvel {

bool MayChangeFirmNames(int accountType)
{
    // Any value other than 3 passes, including numbers not listed here.
    if (accountType != 3)
        return true;
    ShowInfo(u"У Вас отсутствуют права на использование данной функции!"_s, u"Ошибка"_s, true);
    return false;
}

bool MayOpenStaff(int accountType)
{
    if (accountType != 2)
        return true;
    ShowInfo(u"У Вас отсутствуют права на просмотр этой информации. Для редактирования работников необходимо "
             u"иметь права начальника или администратора."_s,
             u"Работники организации"_s, true);
    return false;
}

} // namespace korvel
