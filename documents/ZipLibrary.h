#pragma once

// libzip, loaded when a workbook is first read or written rather than at every start: with
// the crypto and bzip2 libraries it brings in, it would be a tenth of the start's loading.

#include <QString>
#include <zip.h>

namespace korvel {

struct ZipLibrary
{
    decltype(&::zip_close) zip_close;
    decltype(&::zip_discard) zip_discard;
    decltype(&::zip_error_fini) zip_error_fini;
    decltype(&::zip_error_init) zip_error_init;
    decltype(&::zip_error_init_with_code) zip_error_init_with_code;
    decltype(&::zip_error_strerror) zip_error_strerror;
    decltype(&::zip_fclose) zip_fclose;
    decltype(&::zip_file_add) zip_file_add;
    decltype(&::zip_fopen_index) zip_fopen_index;
    decltype(&::zip_fread) zip_fread;
    decltype(&::zip_get_num_entries) zip_get_num_entries;
    decltype(&::zip_open) zip_open;
    decltype(&::zip_open_from_source) zip_open_from_source;
    decltype(&::zip_register_progress_callback_with_state) zip_register_progress_callback_with_state;
    decltype(&::zip_set_file_compression) zip_set_file_compression;
    decltype(&::zip_source_buffer) zip_source_buffer;
    decltype(&::zip_source_buffer_create) zip_source_buffer_create;
    decltype(&::zip_source_free) zip_source_free;
    decltype(&::zip_source_function) zip_source_function;
    decltype(&::zip_source_zip) zip_source_zip;
    decltype(&::zip_stat_index) zip_stat_index;
    decltype(&::zip_stat_init) zip_stat_init;
    decltype(&::zip_strerror) zip_strerror;
#ifdef Q_OS_WIN
    decltype(&::zip_source_win32w_create) zip_source_win32w_create;
#endif

    // A new archive at path (replacing a file there), or nullptr with errorCode set; on
    // Windows the name goes to the system as UTF-16.
    zip_t* create(const QString& path, int* errorCode) const;

    // Loads the library on first use; throws DocumentError when it cannot.
    static const ZipLibrary& get();
    // Loads the library of that name and binds its functions; throws DocumentError naming
    // the library when it is missing or lacks one of them.
    static ZipLibrary load(const char* soname);
};

} // namespace korvel
