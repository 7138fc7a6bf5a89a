#pragma once

#include <QDate>
#include <QString>

namespace korvel {

class Database;

// Run at start: an issued order whose guarantee has ended goes to the archive, and an archived
// one whose guarantee end lies in the future again (a corrected date) comes back.
class WarrantyPass
{
public:
    // Returns how many orders moved either way.
    static int run(Database& db, const QDate& today);

    // The orders each direction moves, as a condition on MainTable with today bound to every
    // "?": issued ones to the archive, archived ones back.
    static QString toArchive();
    static QString fromArchive();
};

} // namespace korvel
