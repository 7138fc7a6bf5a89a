#pragma once

// The settings file (it may hold the server's password), the register database, errors.log
// and the documents of the program's own output folder (clients' names, addresses, phones)
// are their owner's alone. Files made by earlier versions, readable by everyone, are
// tightened at start, each with a note in errors.log (one for the documents).

#include <QStringList>

namespace korvel {

class ErrorLog;
class ProgramFolder;
class Settings;

class PrivateFiles
{
public:
    // The files of the folder to keep private, those that exist.
    static QStringList of(const ProgramFolder& folder, const Settings& settings);
    // Tightens them and the output folder with its documents; returns the ones that were
    // open to others.
    static QStringList restrict(const ProgramFolder& folder, const Settings& settings, const ErrorLog& log);
};

} // namespace korvel
