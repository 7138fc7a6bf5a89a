#pragma once

#include <QWidget>

namespace korvel {

class Settings;

// A page a capability brings to the settings window, in a class of its own: it reads its
// values when built and writes them when "ОК" is pressed.
class ConfigPage : public QWidget
{
public:
    using QWidget::QWidget;
    virtual void save(Settings& settings) = 0;
};

} // namespace korvel
