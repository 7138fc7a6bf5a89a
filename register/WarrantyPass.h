#pragma once

#include <QDate>

namespace korvel {

class Database;

// Run at start: an issued order whose guarantee has ended goes to the archive, and an archived
// one whose guarantee end lies in the future again (a corrected date) comes back.
class WarrantyPass
{
public:
    static void run(Database& db, const QDate& today);
};

} // namespace korvel
