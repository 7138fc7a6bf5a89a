#pragma once

// The filter panel's marks and the condition they make. The panel has three branches
// (masters, device types, firms); each data item is a key of its table with a mark.
// The condition holds keys read from the database only, never text a user typed.

#include <QList>
#include <QString>

namespace korvel {

class Database;

struct FilterItem
{
    qint64 id = 0;
    QString text;
    bool marked = true;
};

struct FilterBranch
{
    QList<FilterItem> items;
};

class FilterSelection
{
public:
    enum Branch
    {
        Masters = 0,
        Types = 1,
        Firms = 2,
    };

    // Reads the three lists, every item marked.
    static FilterSelection load(const Database& db);

    FilterBranch& branch(Branch b) { return m_branches[b]; }
    const FilterBranch& branch(Branch b) const { return m_branches[b]; }

    // The condition for the main query; *emptyBranch tells which branch has nothing marked
    // (then the result is meaningless and must not be applied), or -1.
    QString clause(int* emptyBranch) const;
    // The warning for a branch with nothing marked.
    static QString emptyBranchMessage(Branch b);

private:
    FilterBranch m_branches[3];
};

} // namespace korvel
