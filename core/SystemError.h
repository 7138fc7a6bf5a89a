#pragma once

#include <QString>

namespace korvel {

// The system's text for the last failed call: errno's on Linux, GetLastError()'s on Windows.
QString lastSystemError();

} // namespace korvel
