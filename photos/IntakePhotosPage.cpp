/*
 * Wraps a photo strip and a hint into a wizard step. The strip holds the photos, and the page only
 * asks it for their count or tells it to save them, once the order's key is known.
 */
#include "photos/IntakePhotosPage.h"

#include "photos/PhotoStrip.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

IntakePhotosPage::IntakePhotosPage(Database& db, const Settings& settings, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"photosPage"_s);
    auto* hint = new QLabel(u"Снимите аппарат при клиенте: царапины, трещины, недостающие части. "
                            u"Файлы снимков можно перетащить сюда или вставить из буфера обмена (Ctrl+V). "
                            u"Этот шаг можно пропустить."_s,
                            this);
    hint->setObjectName(u"photosHint"_s);
    hint->setWordWrap(true);
    m_strip = new PhotoStrip(db, settings, this);
    // Set once here, so photos taken in this step are filed as intake photos.
    m_strip->setKind(PhotoKind::Intake);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_strip, 1);
}

QString IntakePhotosPage::comment(int step, int steps)
{
    return u"Снимки аппарата (шаг %1 из %2, можно пропустить)"_s.arg(step).arg(steps);
}

QWidget* IntakePhotosPage::focusWidget() const
{
    // Found by object name, so the name must match the one the strip gives its button; without a
    // match the result is null.
    return m_strip->findChild<QPushButton*>(u"addPhotoButton"_s);
}

bool IntakePhotosPage::anyTaken() const
{
    return m_strip->count() > 0;
}

void IntakePhotosPage::writeFor(qint64 order)
{
    m_strip->saveTo(order);
}

} // namespace korvel
