/*
 * Translates between ToolBar rows and the flat lists the editor shows, and holds the rules for
 * editing those lists. Separators have no rows of their own: reading infers them from jumps in
 * Position, and save() makes the jumps by letting a separator use up a number. ToolBarEditing
 * works purely in memory between the two, so its visible list must go through save() to last.
 */
#include "settings/editors/ToolBarLayout.h"

#include "data/Database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Keeps the position beside the entry, which has no field for it, so that toolbar() can compare
// neighbours.
struct VisibleRow
{
    ToolBarEntry entry;
    int position;
};

// toolbar() looks for gaps between adjacent rows, so the rows have to arrive in ascending
// Position.
QList<VisibleRow> visibleRows(const Database& db)
{
    QList<VisibleRow> rows;
    QSqlQuery q = db.query(u"SELECT Id, Name, Image, ButtonName, Position FROM VisibleToolBar"_s);
    while (q.next())
        rows.append({{false, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                      q.value(3).toString()},
                     q.value(4).toInt()});
    return rows;
}

} // namespace

ToolBarEntry ToolBarLayout::separatorEntry()
{
    // The name does more than label the row: show() compares names to refuse a second separator in
    // a row.
    return {true, 0, u"разделитель"_s, -1, QString()};
}

QList<ToolBarEntry> ToolBarLayout::toolbar(const Database& db)
{
    const QList<VisibleRow> rows = visibleRows(db);
    QList<ToolBarEntry> list;
    for (int i = 0; i < rows.size(); ++i) {
        // Positions 1, 2, 5 give two buttons, a separator and a button: 5 is not 2 + 1. A wider
        // gap still gives just one separator.
        if (i > 0 && rows.at(i).position != rows.at(i - 1).position + 1)
            list << separatorEntry();
        list << rows.at(i).entry;
    }
    if (!rows.isEmpty())
        list << separatorEntry();
    return list;
}

QList<ToolBarEntry> ToolBarLayout::available(const Database& db)
{
    QList<ToolBarEntry> list{separatorEntry()};
    QSqlQuery q =
        db.query(u"SELECT Id, Name, Image, ButtonName FROM ToolBar WHERE Visible = false ORDER BY Id"_s);
    while (q.next())
        list.append({false, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString()});
    return list;
}

QList<ToolBarEntry> ToolBarLayout::visible(const Database& db)
{
    QList<ToolBarEntry> list = toolbar(db);
    if (!list.isEmpty())
        list.removeLast(); // the closing separator belongs to the toolbar only
    return list;
}

void ToolBarLayout::save(Database& db, const QList<ToolBarEntry>& visible)
{
    db.transaction([&] {
        // Hiding all rows first takes care of the buttons dropped from the list, since the loop
        // touches only those still in it.
        db.exec(u"UPDATE ToolBar SET Visible = false"_s);
        int place = 0;
        for (const ToolBarEntry& e : visible) {
            // Counted before the separator check, so button, separator, button store positions 1
            // and 3, and the missing 2 brings the separator back on reading.
            ++place;
            if (e.separator)
                continue;
            db.setField(u"ToolBar"_s, e.id, u"Visible"_s, true);
            db.setField(u"ToolBar"_s, e.id, u"Position"_s, place);
        }
    });
}

bool ToolBarEditing::show(int availableIndex)
{
    if (availableIndex < 0 || availableIndex >= m_available.size())
        return false;
    const ToolBarEntry e = m_available.at(availableIndex);
    if (e.separator && m_visible.isEmpty())
        return false; // a separator cannot come first
    if (!m_visible.isEmpty() && m_visible.last().name == e.name)
        return false; // nor two in a row
    m_visible << e;
    // The new entry goes to the end of the visible list. A button leaves the available list, but
    // the separator stays there to be used again.
    if (!e.separator)
        m_available.removeAt(availableIndex);
    return true;
}

bool ToolBarEditing::hide(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return false;
    const ToolBarEntry e = m_visible.takeAt(visibleIndex);
    // A button returns to the end of the available list; a separator simply vanishes, because that
    // list still has its own.
    if (!e.separator)
        m_available << e;
    return true;
}

// Returns the entry's new index, or -1 if nothing moved: row 2 becomes 1, while row 0 has nowhere
// to go.
int ToolBarEditing::moveUp(int visibleIndex)
{
    if (m_visible.size() < 2 || visibleIndex <= 0 || visibleIndex >= m_visible.size())
        return -1;
    m_visible.swapItemsAt(visibleIndex, visibleIndex - 1);
    return visibleIndex - 1;
}

int ToolBarEditing::moveDown(int visibleIndex)
{
    // With three entries the last index is 2, and 2 + 1 >= 3 refuses it, which keeps the swap
    // inside the list.
    if (m_visible.size() < 2 || visibleIndex < 0 || visibleIndex + 1 >= m_visible.size())
        return -1;
    m_visible.swapItemsAt(visibleIndex, visibleIndex + 1);
    return visibleIndex + 1;
}

} // namespace korvel
