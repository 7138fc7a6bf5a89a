#pragma once

// A start that finds no register database. An empty one is written only on a first start
// (no settings file yet) with nothing beside it that could be the register: when a spare
// stands there (the previous file compaction keeps, the spare of a restore, a copy a restore
// took in), the user is told and offered to bring the newest sound one back. Whatever the
// answer, a register is never silently replaced by an empty one.

#include <QString>
#include <QStringList>

namespace korvel {

class ProgramFolder;
class Settings;

class MissingRegister
{
public:
    // The files beside a database path that may hold its register, those that exist.
    static QStringList spares(const QString& databasePath);

    enum class Outcome
    {
        NoSpare,
        BroughtBack,
        Declined,
        NoSoundSpare,
    };
    // The register is missing at every one of databasePaths: offers the newest sound spare
    // beside any of them and, on "да", puts a copy of it in its register's place.
    static Outcome offerSpare(const QStringList& databasePaths);

    // Before the start opens a SQLite register: deals with a missing one as above. Returns
    // whether the start may write a new, empty database at the default path.
    static bool atStart(const Settings& settings, const ProgramFolder& folder);
};

} // namespace korvel
