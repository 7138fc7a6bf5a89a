#pragma once

// "Снимок с камеры": the camera's live picture and one key to take it (Space or Enter, or
// the button). Every photo taken goes to the strip at once, so several can be taken in a
// row; "готово" or Esc closes the window and the camera.

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace korvel {

class FrameSource;

class CameraDialog : public QDialog
{
    Q_OBJECT

public:
    // take: hands a photo over, true when it was taken; room: whether another may be.
    CameraDialog(std::unique_ptr<FrameSource> source, std::function<bool(const QImage&)> take,
                 std::function<bool()> room, QWidget* parent = nullptr);
    ~CameraDialog() override;

    void takePicture();
    int taken() const { return m_taken; }
    const QImage& latest() const { return m_latest; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void showFrame(const QImage& image);
    void fail(const QString& message);

    std::unique_ptr<FrameSource> m_source;
    std::function<bool(const QImage&)> m_take;
    std::function<bool()> m_room;
    QImage m_latest;
    int m_taken = 0;
    bool m_started = false;
    bool m_full = false;

    QLabel* m_preview;
    QLabel* m_status;
    QPushButton* m_snap;
};

} // namespace korvel
