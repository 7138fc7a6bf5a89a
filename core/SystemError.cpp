/*
 * Turns the last error code into text. Call it straight after the failure, since another call may
 * overwrite the code.
 */
#include "core/SystemError.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace korvel {

QString lastSystemError()
{
#ifdef Q_OS_WIN
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Some codes have no system text; the bare number is returned then.
    const QString why = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
    ::LocalFree(text);
    return why;
#else
    return QString::fromLocal8Bit(std::strerror(errno));
#endif
}

} // namespace korvel
