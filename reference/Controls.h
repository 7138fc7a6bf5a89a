#pragma once

// Small factories for the controls of the reference windows: each control gets the object
// name by which tests and the colour routine find it.

#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

namespace korvel {

// A push button that never turns into the dialog's default button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& text);
QLineEdit* MakeEdit(QWidget* parent, const QString& name);
QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& text);
QAction* MakeAction(QMenu* menu, const QString& name, const QString& text);

} // namespace korvel
