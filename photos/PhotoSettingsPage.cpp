/*
 * Edits two photo settings: the controls are filled from the settings when the page is built, and
 * their values go back only when save() is called. Edits on a page that is never saved change
 * nothing.
 */
#include "photos/PhotoSettingsPage.h"

#include "settings/Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

PhotoSettingsPage::PhotoSettingsPage(const Settings& settings, QWidget* parent)
    : ConfigPage(parent), m_perOrder(new QSpinBox(this)),
      m_intakeStep(new QCheckBox(u"Шаг снимков аппарата в конце приема"_s, this))
{
    m_perOrder->setObjectName(u"photosPerOrderSpin"_s);
    // Each photo takes some 30 KB of the register; a hundred is more than a desk takes.
    m_perOrder->setRange(0, 100);
    // A stored value outside the range is brought to the nearest end: 250 is shown as 100, and the
    // next save() stores 100.
    m_perOrder->setValue(qBound(0, settings.get(keys::PhotosPerOrder), 100));
    m_intakeStep->setObjectName(u"intakePhotoStepCheck"_s);
    m_intakeStep->setChecked(settings.get(keys::IntakePhotoStep));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(u"Снимков у одного заказа, не больше:"_s, m_perOrder);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_intakeStep);
    layout->addStretch();
}

// Both values are written whether or not they were edited, so a value clamped on loading replaces
// the stored one.
void PhotoSettingsPage::save(Settings& settings)
{
    settings.set(keys::PhotosPerOrder, m_perOrder->value());
    settings.set(keys::IntakePhotoStep, m_intakeStep->isChecked());
}

} // namespace korvel
