/*
 * Shows live frames from a camera source and hands the latest one to a callback when the user
 * takes a picture. The source starts at the first show event, delivers frames by signal and is
 * stopped when the dialog finishes or is destroyed. The newest frame and the "full" flag are
 * shared state: together they decide whether a picture can be taken. A missing or failing source
 * clears the frame, which blocks taking until another frame arrives.
 */
#include "photos/CameraDialog.h"

#include "photos/FrameSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace korvel {

CameraDialog::CameraDialog(std::unique_ptr<FrameSource> source, std::function<bool(const QImage&)> take,
                           std::function<bool()> room, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_take(std::move(take)), m_room(std::move(room))
{
    setObjectName(u"cameraDialog"_s);
    const QString name = m_source ? m_source->name() : QString();
    setWindowTitle(name.isEmpty() ? u"Снимок с камеры"_s : u"Снимок с камеры: "_s + name);
    m_preview = new QLabel(u"Камера включается..."_s, this);
    m_preview->setObjectName(u"cameraPreview"_s);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumSize(640, 480);
    // The preview is scaled to the label, so the pixmap's own size must not drive the layout in
    // return.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_status = new QLabel(u"Пробел или Enter — снять."_s, this);
    m_status->setObjectName(u"cameraStatus"_s);
    m_snap = new QPushButton(u"Снять"_s, this);
    m_snap->setObjectName(u"snapButton"_s);
    m_snap->setEnabled(false);
    // Neither button may become the dialog's default, so that Enter means a picture and not a
    // button press.
    m_snap->setAutoDefault(false);
    auto* close = new QPushButton(u"готово"_s, this);
    close->setObjectName(u"closeButton"_s);
    close->setAutoDefault(false);
    connect(m_snap, &QPushButton::clicked, this, &CameraDialog::takePicture);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (const QKeySequence& k :
         {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(k, this), &QShortcut::activated, this, &CameraDialog::takePicture);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_snap);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);

    if (m_source) {
        connect(m_source.get(), &FrameSource::frame, this, &CameraDialog::showFrame);
        connect(m_source.get(), &FrameSource::failed, this, &CameraDialog::fail);
    } else {
        fail(u"На этом рабочем месте камера недоступна."_s);
    }
}

CameraDialog::~CameraDialog()
{
    // done() clears m_started, so a source already stopped there is not stopped again here.
    if (m_source && m_started)
        m_source->stop();
}

void CameraDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_source && !m_started) {
        m_started = true;
        m_source->start();
    }
}

void CameraDialog::done(int result)
{
    // Accepting and rejecting both pass through here. Clearing the flag also lets a later show
    // start the source again.
    if (m_source && m_started) {
        m_source->stop();
        m_started = false;
    }
    QDialog::done(result);
}

void CameraDialog::showFrame(const QImage& image)
{
    if (image.isNull())
        return;
    // The frame is kept at full size for the callback; only the preview is scaled down.
    m_latest = image;
    m_snap->setEnabled(!m_full);
    m_preview->setPixmap(
        QPixmap::fromImage(image.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void CameraDialog::fail(const QString& message)
{
    // A frame from before the failure is no picture of the device as it is now.
    m_latest = QImage();
    m_snap->setEnabled(false);
    m_preview->setPixmap({});
    m_preview->setText(message);
    m_status->setText(QString());
}

void CameraDialog::takePicture()
{
    // The shortcuts stay active while the button is disabled, so the same conditions are checked
    // here.
    if (m_latest.isNull() || m_full || !m_take)
        return;
    if (m_take(m_latest))
        ++m_taken;
    // Asked after the photo is handed over, because that photo may have used the last place.
    // Without a room callback there is no limit.
    const bool room = !m_room || m_room();
    m_full = !room;
    m_snap->setEnabled(room);
    m_status->setText(room ? u"Снимков сделано: %1. Пробел или Enter — еще один."_s.arg(m_taken)
                           : u"Снимков сделано: %1. Больше к заказу не приложить."_s.arg(m_taken));
}

} // namespace korvel
