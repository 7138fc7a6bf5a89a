#pragma once

// Routines every window runs on its own widgets: the configured colours, the vertical
// gradient of the status bar and panels, and choosing a combo-box item by its text.

#include <QColor>
#include <QRect>
#include <QString>

class QComboBox;
class QPainter;
class QPushButton;
class QWidget;

namespace korvel {

class Settings;

// Colours the window's controls from the Colors section: edit boxes, combo boxes, date
// pickers and memos take EditBox; trees take Background (both stripes); table grids take
// Background, with SelectedBack and SelectedFont for the selected row.
void ApplyColors(QWidget* window, const Settings& settings);

// The widget with its object name set, for a window built in code that tests find by name.
template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Fills rect with 256 horizontal bands running from top to bottom colour.
void PaintGradient(QPainter& painter, const QRect& rect, const QColor& top, const QColor& bottom);

// Makes confirm the button Enter presses wherever the focus is in its dialog, also when
// confirm takes no focus; a focused button of the dialog still answers Enter itself. Call
// it once the dialog's buttons exist. Fields must not confirm on their own Enter as well,
// or one key press would confirm twice.
void SetConfirmButton(QPushButton* confirm);

// Selects the first item whose text equals text exactly; leaves the selection alone otherwise.
void SelectComboItem(const QString& text, QComboBox* combo);

} // namespace korvel
