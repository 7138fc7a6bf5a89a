#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace korvel {

// A password box that shows every character as "*", whatever the platform's own mask is.
QLineEdit* MakePasswordEdit(QWidget* parent, const QString& name);

} // namespace korvel
