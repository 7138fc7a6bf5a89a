#pragma once

// Where the camera window gets its picture from: a camera of the desk (Qt Multimedia, where
// the program is built with it) or, in the tests, frames fed by hand. The program installs
// the factory at start; without one there is no camera and the photo strip says so.

#include <QImage>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class FrameSource : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<std::unique_ptr<FrameSource>()>;

    ~FrameSource() override = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // The camera's name for the window's title; may be empty.
    virtual QString name() const { return {}; }

    static void setFactory(Factory factory);
    static bool available();
    // A new source, or null when there is no camera on this build.
    static std::unique_ptr<FrameSource> make();

signals:
    void frame(const QImage& image);
    void failed(const QString& message);
};

} // namespace korvel
