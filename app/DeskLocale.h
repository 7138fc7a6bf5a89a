#pragma once

// The program is Russian whatever the desktop's language: Qt's own windows (file choosers,
// print preview and dialog, a text field's menu) speak Russian, and dates and numbers take
// the Russian forms unless the settings ask for the desktop's own.

class QTranslator;

namespace korvel::DeskLocale {

// Loads Qt's Russian texts into translator, from a translations folder beside the program
// or else Qt's own; false when neither has them.
bool loadQtTranslation(QTranslator& translator);
// Dates "dd.MM.yyyy" and the decimal comma, or with systemFormats the desktop's own forms.
void applyFormats(bool systemFormats);

} // namespace korvel::DeskLocale
