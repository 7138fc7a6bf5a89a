#pragma once

// What the order dialogs get from the main window: a way to open the staff, types and firms
// books (which live with the reference books and are wired by the main window) and the
// status-bar progress.

#include <functional>

namespace korvel {

enum class ReferenceList
{
    Staff,
    Types,
    Firms,
};

// Opens the named book modally and returns when it closes.
using OpenReferenceList = std::function<void(ReferenceList which)>;
// Shows percent (0..100) in the status bar; 0 clears it.
using ShowProgress = std::function<void(int percent)>;

} // namespace korvel
