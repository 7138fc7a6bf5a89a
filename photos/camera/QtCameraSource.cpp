/*
 * Runs the system's default camera: start() joins camera, capture session and video sink, and each
 * frame leaves as an image through frame(), while trouble is reported through failed(). install()
 * registers the class as the factory for frame sources.
 */
#include "photos/camera/QtCameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

using namespace Qt::StringLiterals;

namespace korvel {

QtCameraSource::QtCameraSource() = default;

QtCameraSource::~QtCameraSource()
{
    stop();
}

void QtCameraSource::install()
{
    FrameSource::setFactory([] { return std::make_unique<QtCameraSource>(); });
}

QString QtCameraSource::name() const
{
    return QMediaDevices::defaultVideoInput().description();
}

void QtCameraSource::start()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    // Nothing has been created yet, so a later stop() has nothing to undo.
    if (device.isNull()) {
        emit failed(u"Камера не найдена: подключите ее и откройте окно снова."_s);
        return;
    }
    m_camera = std::make_unique<QCamera>(device);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_sink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& f) { emit frame(f.toImage()); });
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        emit failed(u"Камера не включилась: %1"_s.arg(text));
    });
    m_camera->start();
}

void QtCameraSource::stop()
{
    // The test lets stop() be called before start() or twice. The session is released first, as it
    // refers to the camera and the sink.
    if (m_camera)
        m_camera->stop();
    m_session.reset();
    m_camera.reset();
    m_sink.reset();
}

} // namespace korvel
