#pragma once

// The account-type checks of the reference books. Each shows the refusal itself and
// returns false when the account may not run the command.

namespace korvel {

// Renaming and deleting categories and firms: not for the chief (type 3).
bool MayChangeFirmNames(int accountType);
// The staff register: not for the dispatcher (type 2).
bool MayOpenStaff(int accountType);

} // namespace korvel
