/*
 * Fills a table of libzip function pointers at run time and creates archives through it. The
 * shared table is made on the first get(), which goes through load(); load() either returns a
 * table with each pointer bound or throws. create() hides how the platforms differ in passing a
 * file name and reporting an error.
 */
#include "documents/ZipLibrary.h"

#include "core/Exception.h"
#include "core/SharedLibrary.h"

#include <QFile>
#include <QScopeGuard>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace korvel {

ZipLibrary ZipLibrary::load(const char* soname)
{
    QString why;
    void* handle = sharedlibrary::open(soname, &why);
    // Takes why by reference, so the message carries what the latest failed open or symbol lookup
    // wrote there.
    const auto fail = [soname, &why] {
        throw DocumentError(
            u"Не удалось загрузить библиотеку %1: %2."_s.arg(QString::fromLatin1(soname), why));
    };
    if (!handle)
        fail();
    ZipLibrary z{};
    // The cast goes to the field's own type, which zip.h gives through decltype, so the compiler
    // cannot check it against the library that was loaded.
    const auto bind = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            sharedlibrary::symbol(handle, symbol, &why));
        if (!function) {
            // The guard runs as the exception leaves, after the message is built: a library
            // lacking a function is unloaded again and the half-filled table is dropped.
            const auto closing = qScopeGuard([handle] { sharedlibrary::close(handle); });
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
#ifdef Q_OS_WIN
    KORVEL_BIND(zip_source_win32w_create);
#endif
#undef KORVEL_BIND
    // The library stays loaded for the rest of the run.
    return z;
}

// Inside this method the zip_ names are the struct's fields, since class scope is searched before
// the global one; the calls go through the loaded pointers.
zip_t* ZipLibrary::create(const QString& path, int* errorCode) const
{
#ifdef Q_OS_WIN
    // zip_open's char* name is the ANSI code page's: a Cyrillic folder may not be in it.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_win32w_create(reinterpret_cast<const wchar_t*>(path.utf16()), 0, -1, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    // The archive takes over the source only when the open succeeds; after a failure it is still
    // ours and is freed here.
    if (!archive) {
        *errorCode = error.zip_err;
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return archive;
#else
    return zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, errorCode);
#endif
}

const ZipLibrary& ZipLibrary::get()
{
    // A failed load throws out of the initialisation, and the next use tries again.
    static const ZipLibrary library = load(KORVEL_LIBZIP_SONAME);
    return library;
}

} // namespace korvel
