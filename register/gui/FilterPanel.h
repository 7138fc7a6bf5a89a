#pragma once

// The sliding side panel that narrows the main table to chosen masters, device types and
// firms. Its marks become the main window's filter clause only on "применить".

#include "register/FilterSelection.h"

#include <QFrame>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvel {

class Database;

class FilterPanel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int PanelWidth = 244;
    static constexpr int StartLeft = -238;
    static constexpr int HiddenLeft = -239;
    static constexpr int ShownLeft = -1;
    // The height beside the grid of a window at its opening size.
    static constexpr int BaseHeight = 409;

    explicit FilterPanel(QWidget* parent = nullptr);

    // Rebuilds the tree from the database, every item marked; the clause in force stays.
    void fill(const Database& db);
    // The marks as they stand in the tree.
    FilterSelection selection() const;
    QTreeWidget* tree() const { return m_tree; }
    bool isShown() const { return x() >= ShownLeft; }

    // The panel floats over the grid, so no layout stretches it: it takes the height the
    // grid gained over its opening size.
    void grow(int by);

    void slideIn();
    void slideOut();
    void toggle();

    // "применить": emits applied() with the clause, or warns about an empty branch.
    void apply();
    // "стандарт": refills, keeping the expanded branches expanded.
    void reset(const Database& db);

signals:
    void applied(const QString& clause);
    void resetRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A command item marks or clears its whole branch; a data item toggles its own mark.
    void toggleMark(QTreeWidgetItem* item);
    void slideTo(int from, int to, int step);

    QTreeWidget* m_tree;
    QPushButton* m_handle;
    FilterSelection m_selection;
    QTreeWidgetItem* m_pressedItem = nullptr; // compared only, never followed
};

} // namespace korvel
