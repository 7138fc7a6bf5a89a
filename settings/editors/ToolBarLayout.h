#pragma once

// The quick-launch toolbar as the database describes it: the visible ToolBar rows in
// Position order, with a separator wherever the positions leave a gap, and one more after
// the last button. The editor's lists and what it stores follow the same rule.

#include <QList>
#include <QString>

namespace korvel {

class Database;

struct ToolBarEntry
{
    bool separator = false;
    qint64 id = 0;
    QString name;
    int image = -1;
    QString buttonName;
};

class ToolBarLayout
{
public:
    // Left to right, as the toolbar shows it.
    static QList<ToolBarEntry> toolbar(const Database& db);
    // The editor's two lists: available (a separator first, then hidden buttons) and visible.
    static QList<ToolBarEntry> available(const Database& db);
    static QList<ToolBarEntry> visible(const Database& db);
    // Stores the visible list: every entry takes one place, separators included.
    static void save(Database& db, const QList<ToolBarEntry>& visible);

    static ToolBarEntry separatorEntry();
};

// The editor's rules for its two lists.
class ToolBarEditing
{
public:
    ToolBarEditing(QList<ToolBarEntry> available, QList<ToolBarEntry> visible)
        : m_available(std::move(available)), m_visible(std::move(visible))
    {}
    const QList<ToolBarEntry>& available() const { return m_available; }
    const QList<ToolBarEntry>& visible() const { return m_visible; }

    bool show(int availableIndex);
    bool hide(int visibleIndex);
    int moveUp(int visibleIndex);
    int moveDown(int visibleIndex);

private:
    QList<ToolBarEntry> m_available;
    QList<ToolBarEntry> m_visible;
};

} // namespace korvel
