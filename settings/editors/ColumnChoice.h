#pragma once

// What the column chooser edits: the hidden columns (kept in alphabetical order) and the
// visible ones in the order the grid will show them. Nothing reaches the database before
// save().

#include <QStringList>

namespace korvel {

class Database;

class ColumnChoice
{
public:
    static ColumnChoice load(const Database& db);

    const QStringList& hidden() const { return m_hidden; }
    const QStringList& visible() const { return m_visible; }

    // Each returns the new index of the moved name in its list, or -1 when nothing moved.
    int show(int hiddenIndex);
    int hide(int visibleIndex);
    int moveUp(int visibleIndex);
    int moveDown(int visibleIndex);

    bool canSave() const { return !m_visible.isEmpty(); }
    // Writes Visible and Position of every Captions row, in one transaction.
    void save(Database& db) const;

private:
    void addHidden(const QString& name);

    QStringList m_hidden;
    QStringList m_visible;
};

} // namespace korvel
