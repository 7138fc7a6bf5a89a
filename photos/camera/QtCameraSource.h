#pragma once

// The desk's default camera as a frame source: Qt Multimedia's camera into a video sink,
// each frame handed on as an image.

#include "photos/FrameSource.h"

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace korvel {

class QtCameraSource : public FrameSource
{
    Q_OBJECT

public:
    QtCameraSource();
    ~QtCameraSource() override;

    void start() override;
    void stop() override;
    QString name() const override;

    // Installs it as the program's camera.
    static void install();

private:
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QVideoSink> m_sink;
};

} // namespace korvel
