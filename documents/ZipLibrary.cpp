#include "documents/ZipLibrary.h"

#include "core/Exception.h"

#include <QScopeGuard>
#include <dlfcn.h>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace korvel {

ZipLibrary ZipLibrary::load(const char* soname)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    const auto fail = [soname] {
        const char* why = dlerror();
        throw DocumentError(u"Не удалось загрузить библиотеку %1: %2."_s.arg(
            QString::fromLatin1(soname), why ? QString::fromLocal8Bit(why) : QString()));
    };
    if (!handle)
        fail();
    ZipLibrary z{};
    const auto bind = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, symbol));
        if (!function) {
            const auto closing = qScopeGuard([handle] { dlclose(handle); });
            fail();
        }
    };
#define KORVEL_BIND(symbol) bind(z.symbol, #symbol)
    KORVEL_BIND(zip_close);
    KORVEL_BIND(zip_discard);
    KORVEL_BIND(zip_error_fini);
    KORVEL_BIND(zip_error_init);
    KORVEL_BIND(zip_error_init_with_code);
    KORVEL_BIND(zip_error_strerror);
    KORVEL_BIND(zip_fclose);
    KORVEL_BIND(zip_file_add);
    KORVEL_BIND(zip_fopen_index);
    KORVEL_BIND(zip_fread);
    KORVEL_BIND(zip_get_num_entries);
    KORVEL_BIND(zip_open);
    KORVEL_BIND(zip_open_from_source);
    KORVEL_BIND(zip_register_progress_callback_with_state);
    KORVEL_BIND(zip_set_file_compression);
    KORVEL_BIND(zip_source_buffer);
    KORVEL_BIND(zip_source_buffer_create);
    KORVEL_BIND(zip_source_free);
    KORVEL_BIND(zip_source_function);
    KORVEL_BIND(zip_source_zip);
    KORVEL_BIND(zip_stat_index);
    KORVEL_BIND(zip_stat_init);
    KORVEL_BIND(zip_strerror);
#undef KORVEL_BIND
    // The library stays loaded for the rest of the run.
    return z;
}

const ZipLibrary& ZipLibrary::get()
{
    // A failed load throws out of the initialisation, and the next use tries again.
    static const ZipLibrary library = load(KORVEL_LIBZIP_SONAME);
    return library;
}

} // namespace korvel
