#pragma once

// A library loaded by its file's name at run time (dlopen on Linux, LoadLibraryW on Windows),
// for the libraries a desk may never need in a run.

#include <QString>

namespace korvel::sharedlibrary {

// The loaded library, or nullptr with why set to the system's reason.
void* open(const char* name, QString* why = nullptr);
// The function of that name, or nullptr (why set likewise).
void* symbol(void* library, const char* name, QString* why = nullptr);
void close(void* library);

} // namespace korvel::sharedlibrary
