#pragma once

#include <QString>
#include <functional>

namespace korvel {

// Shows percent (0..100) with a caption in the main window's status bar; 0 clears it.
using ReportProgressFn = std::function<void(int percent, const QString& caption)>;

} // namespace korvel
