#pragma once

// "Снимок аппарата": one photo of an order at a time, fitted to the window or zoomed
// (buttons, + and -, Ctrl and the wheel), with the previous and next ones a key away
// (the arrows, Page Up and Page Down, Home and End).

#include <QDialog>
#include <QImage>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace korvel {

struct ViewerPhoto
{
    std::function<QByteArray()> load; // the picture's bytes, read when it is shown
    QString caption;                  // "при приеме, 31.12.2026 18:05"
};

class PhotoViewer : public QDialog
{
    Q_OBJECT

public:
    PhotoViewer(QList<ViewerPhoto> photos, int start, QWidget* parent = nullptr);

    int current() const { return m_current; }
    // 0 while the picture is fitted to the window; otherwise the scale, 1 for its own size.
    double zoom() const { return m_zoom; }
    const QImage& image() const { return m_image; }

    void showPhoto(int index);
    void next();
    void previous();
    void first();
    void last();
    void zoomIn();
    void zoomOut();
    void fit();
    void actualSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double shownScale() const;
    void render();

    QList<ViewerPhoto> m_photos;
    int m_current = -1;
    double m_zoom = 0;
    QImage m_image;

    QScrollArea* m_area;
    QLabel* m_picture;
    QLabel* m_caption;
    QPushButton* m_previous;
    QPushButton* m_next;
};

} // namespace korvel
