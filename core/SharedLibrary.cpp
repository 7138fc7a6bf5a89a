/*
 * Wraps the loaders of both platforms behind one sequence: open, symbol, close. A pointer from
 * symbol() is valid only while its library stays loaded, so close() must come after its last use.
 */
#include "core/SharedLibrary.h"

#include "core/SystemError.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace korvel::sharedlibrary {

namespace {

void tell(QString* why)
{
    if (!why)
        return;
#ifdef Q_OS_WIN
    *why = lastSystemError();
#else
    // dlerror() clears its text once read, so tell() has to follow the failed call directly,
    // before another dl call.
    const char* text = ::dlerror();
    *why = text ? QString::fromLocal8Bit(text) : QString();
#endif
}

} // namespace

void* open(const char* name, QString* why)
{
#ifdef Q_OS_WIN
    void* library = ::LoadLibraryW(reinterpret_cast<const wchar_t*>(QString::fromUtf8(name).utf16()));
#else
    // RTLD_NOW makes unresolved functions fail here, not at their first use.
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
#endif
    if (!library)
        tell(why);
    return library;
}

void* symbol(void* library, const char* name, QString* why)
{
#ifdef Q_OS_WIN
    void* function = reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
#else
    void* function = ::dlsym(library, name);
#endif
    if (!function) {
        tell(why);
#ifdef Q_OS_WIN
        if (why) // dlerror() names the function; Windows' text does not
            *why = QString::fromLatin1(name) + QStringLiteral(": ") + *why;
#endif
    }
    return function;
}

void close(void* library)
{
#ifdef Q_OS_WIN
    ::FreeLibrary(static_cast<HMODULE>(library));
#else
    ::dlclose(library);
#endif
}

} // namespace korvel::sharedlibrary
