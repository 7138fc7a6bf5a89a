#pragma once

// The frame both list editors share: what can be shown at the left, what is shown at the
// right in its order, arrows to move between them and within the right list, and
// "применить" / "выход". Subclasses say what each move means.

#include <QDialog>

class QListWidget;

namespace korvel {

class Settings;

class TwoListDialog : public QDialog
{
    Q_OBJECT

public:
    struct Names
    {
        QString title;
        QString leftLabel;
        QString rightLabel;
        QString objectPrefix; // "Column" gives hiddenColumns, showColumn, applyColumns, ...
    };

    QListWidget* leftList() const { return m_left; }
    QListWidget* rightList() const { return m_right; }

    virtual void showSelected() = 0;
    virtual void hideSelected() = 0;
    virtual void moveUp() = 0;
    virtual void moveDown() = 0;
    virtual void apply() = 0;

protected:
    TwoListDialog(const Names& names, QWidget* parent);
    // Colours the finished window; subclasses call it once their lists are filled.
    void finish(const Settings& settings);

private:
    QListWidget* m_left;
    QListWidget* m_right;
};

} // namespace korvel
