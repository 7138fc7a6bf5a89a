#pragma once

// The settings page "Снимки": how many photos one order may hold and whether the intake
// wizard ends with the photos' step.

#include "settings/editors/ConfigPage.h"

class QCheckBox;
class QSpinBox;

namespace korvel {

class PhotoSettingsPage : public ConfigPage
{
    Q_OBJECT

public:
    PhotoSettingsPage(const Settings& settings, QWidget* parent = nullptr);

    void save(Settings& settings) override;

private:
    QSpinBox* m_perOrder;
    QCheckBox* m_intakeStep;
};

} // namespace korvel
