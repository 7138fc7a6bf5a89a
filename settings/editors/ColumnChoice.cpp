/*
 * Holds the grid's columns as two lists of names and moves names between them. load fills the
 * lists from Captions, the four move methods change them in memory, and save writes the visible
 * list back, numbering positions from 1.
 */
#include "settings/editors/ColumnChoice.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

ColumnChoice ColumnChoice::load(const Database& db)
{
    ColumnChoice c;
    // The visible list takes its order from Position; Id settles equal positions.
    QSqlQuery q = db.query(u"SELECT VisibleName, Visible FROM Captions ORDER BY Position, Id"_s);
    while (q.next()) {
        if (q.value(1).toBool())
            c.m_visible << q.value(0).toString();
        else
            c.addHidden(q.value(0).toString());
    }
    return c;
}

void ColumnChoice::addHidden(const QString& name)
{
    // The binary search needs m_hidden sorted by this same comparison, so names must enter the
    // list through here and never by appending.
    auto it =
        std::lower_bound(m_hidden.begin(), m_hidden.end(), name,
                         [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    m_hidden.insert(it, name);
}

int ColumnChoice::show(int hiddenIndex)
{
    if (hiddenIndex < 0 || hiddenIndex >= m_hidden.size())
        return -1;
    m_visible << m_hidden.takeAt(hiddenIndex);
    return int(m_visible.size()) - 1;
}

int ColumnChoice::hide(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return -1;
    const QString name = m_visible.takeAt(visibleIndex);
    addHidden(name);
    // The sort decides where the name landed, so its index is looked up afterwards.
    return int(m_hidden.indexOf(name));
}

int ColumnChoice::moveUp(int visibleIndex)
{
    if (visibleIndex <= 0 || visibleIndex >= m_visible.size())
        return -1;
    m_visible.swapItemsAt(visibleIndex, visibleIndex - 1);
    return visibleIndex - 1;
}

int ColumnChoice::moveDown(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex + 1 >= m_visible.size())
        return -1;
    m_visible.swapItemsAt(visibleIndex, visibleIndex + 1);
    return visibleIndex + 1;
}

void ColumnChoice::save(Database& db) const
{
    db.transaction([&] {
        // All rows are hidden first and the listed ones shown again below; hidden rows keep their
        // old Position.
        db.exec(u"UPDATE Captions SET Visible = false"_s);
        int position = 1;
        for (const QString& name : m_visible) {
            // Two rows with one name both lead to the first of them.
            const QVariant id = db.scalar(u"SELECT MIN(Id) FROM Captions WHERE VisibleName = ?"_s, {name});
            // MIN over no rows is NULL: the name is no longer in the table. It is skipped without
            // using up a number, so positions stay consecutive.
            if (id.isNull())
                continue;
            db.setField(u"Captions"_s, id.toLongLong(), u"Visible"_s, true);
            db.setField(u"Captions"_s, id.toLongLong(), u"Position"_s, position++);
        }
    });
}

} // namespace korvel
