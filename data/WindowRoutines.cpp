/*
 * Colours widgets through their palettes, paints a banded gradient, and sets combo box selections
 * and default buttons. ApplyColors reads the four colours once and hands them, with the window and
 * each descendant, to colorOne, which picks the palette roles by widget class and leaves other
 * classes alone; setColors then writes them. The remaining routines work independently and share
 * no state.
 */
#include "data/WindowRoutines.h"

#include "data/Addition.h"
#include "settings/Settings.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace korvel {

namespace {

void setColors(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, QColor>> colors)
{
    // Starting from the widget's present palette keeps the roles that are not listed.
    QPalette palette = widget->palette();
    for (const auto& [role, color] : colors)
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void colorOne(QWidget* w, const QColor& edit, const QColor& background, const QColor& selectedBack,
              const QColor& selectedFont)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
        setColors(w, {{QPalette::Base, edit}});
    } else if (qobject_cast<QTreeView*>(w)) {
        setColors(w, {{QPalette::Base, background}, {QPalette::AlternateBase, background}});
    } else if (qobject_cast<QTableView*>(w)) {
        // Both selection colours default to white; one colour for both would hide the
        // selected row, so then the platform's selection stays.
        if (selectedBack == selectedFont)
            setColors(w, {{QPalette::Base, background}});
        else
            setColors(w, {{QPalette::Base, background},
                          {QPalette::Highlight, selectedBack},
                          {QPalette::HighlightedText, selectedFont}});
    }
}

} // namespace

void ApplyColors(QWidget* window, const Settings& settings)
{
    if (!window)
        return;
    const QColor edit = ColorFromWindows(settings.get(keys::EditBoxColor));
    const QColor background = ColorFromWindows(settings.get(keys::BackgroundColor));
    const QColor selectedBack = ColorFromWindows(settings.get(keys::SelectedBackColor));
    const QColor selectedFont = ColorFromWindows(settings.get(keys::SelectedFontColor));
    // findChildren returns descendants only, so the window itself is coloured separately.
    colorOne(window, edit, background, selectedBack, selectedFont);
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    for (QWidget* child : children)
        colorOne(child, edit, background, selectedBack, selectedFont);
}

void PaintGradient(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom)
{
    const int h = rect.height();
    painter.save();
    painter.setPen(Qt::NoPen);
    // Source mode replaces the pixels underneath instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int k = 0; k < 256; ++k) {
        // Each band ends where the next begins, so there are no gaps or overlaps. At height 512
        // band 0 covers rows 0 and 1; below 256 rows some bands have no height and are skipped.
        const int y0 = MulDiv(k, h, 256);
        const int y1 = MulDiv(k + 1, h, 256);
        if (y1 <= y0)
            continue;
        // Dividing by 255, not 256, makes band 0 exactly top and band 255 exactly bottom. The
        // differences are negative where bottom is darker. Alpha is not carried over.
        const QColor color(top.red() + MulDiv(k, bottom.red() - top.red(), 255),
                           top.green() + MulDiv(k, bottom.green() - top.green(), 255),
                           top.blue() + MulDiv(k, bottom.blue() - top.blue(), 255));
        painter.fillRect(QRect(rect.left(), rect.top() + y0, rect.width(), y1 - y0), color);
    }
    painter.restore();
}

void SelectComboItem(const QString& text, QComboBox* combo)
{
    if (!combo)
        return;
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 when nothing matches, and passing that on would clear the selection.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// confirm must already sit in its dialog, since window() climbs the parent chain to reach the
// other buttons.
void SetConfirmButton(QPushButton* confirm)
{
    // Auto-default: a button answers Enter while it holds the focus, then hands the default
    // back to confirm.
    const QList<QPushButton*> buttons = confirm->window()->findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        b->setAutoDefault(true);
    confirm->setDefault(true);
}

} // namespace korvel
