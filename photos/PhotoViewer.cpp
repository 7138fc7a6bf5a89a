/*
 * Shows one photo at a time from a list of captions and load functions. showPhoto() reads and
 * decodes the chosen one into m_image, returns to the fitted view and calls render(), which scales
 * it into the label inside the scroll area. m_zoom holds both mode and scale: 0 means fitted to
 * the window, anything above is the scale itself, and shownScale() turns either into the factor to
 * draw with. The zoom methods only set m_zoom and render again, and only the current picture is
 * kept decoded.
 */
#include "photos/PhotoViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 8.0;

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

PhotoViewer::PhotoViewer(QList<ViewerPhoto> photos, int start, QWidget* parent)
    : QDialog(parent), m_photos(std::move(photos))
{
    setObjectName(u"photoViewer"_s);
    m_area = new QScrollArea(this);
    m_area->setObjectName(u"photoArea"_s);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_picture = new QLabel(m_area);
    m_picture->setObjectName(u"photoPicture"_s);
    m_picture->setAlignment(Qt::AlignCenter);
    m_area->setWidget(m_picture);
    // Resizes and wheel turns arrive at the viewport, not at the scroll area itself.
    m_area->viewport()->installEventFilter(this);

    m_caption = new QLabel(this);
    m_caption->setObjectName(u"photoCaption"_s);
    m_previous = button(u"previousButton"_s, u"< предыдущий"_s, this);
    m_next = button(u"nextButton"_s, u"следующий >"_s, this);
    auto* zoomOutButton = button(u"zoomOutButton"_s, u"−"_s, this);
    auto* zoomInButton = button(u"zoomInButton"_s, u"+"_s, this);
    auto* fitButton = button(u"fitButton"_s, u"по размеру окна"_s, this);
    auto* actualButton = button(u"actualSizeButton"_s, u"1:1"_s, this);
    auto* close = button(u"closeButton"_s, u"закрыть"_s, this);
    connect(m_previous, &QPushButton::clicked, this, &PhotoViewer::previous);
    connect(m_next, &QPushButton::clicked, this, &PhotoViewer::next);
    connect(zoomOutButton, &QPushButton::clicked, this, &PhotoViewer::zoomOut);
    connect(zoomInButton, &QPushButton::clicked, this, &PhotoViewer::zoomIn);
    connect(fitButton, &QPushButton::clicked, this, &PhotoViewer::fit);
    connect(actualButton, &QPushButton::clicked, this, &PhotoViewer::actualSize);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_caption, 1);
    buttons->addWidget(zoomOutButton);
    buttons->addWidget(zoomInButton);
    buttons->addWidget(fitButton);
    buttons->addWidget(actualButton);
    buttons->addSpacing(12);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_area, 1);
    layout->addLayout(buttons);
    // Shortcuts rather than key presses: a focused button or the scrolled picture would take
    // the arrows for themselves.
    const auto keys = [this](const QList<QKeySequence>& sequences, void (PhotoViewer::*slot)()) {
        for (const QKeySequence& k : sequences)
            connect(new QShortcut(k, this), &QShortcut::activated, this, slot);
    };
    keys({Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Space}, &PhotoViewer::next);
    keys({Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Backspace}, &PhotoViewer::previous);
    keys({Qt::Key_Home}, &PhotoViewer::first);
    keys({Qt::Key_End}, &PhotoViewer::last);
    // The equals key is included because on many layouts it is the plus key without Shift.
    keys({Qt::Key_Plus, Qt::Key_Equal, QKeySequence::ZoomIn}, &PhotoViewer::zoomIn);
    keys({Qt::Key_Minus, QKeySequence::ZoomOut}, &PhotoViewer::zoomOut);
    keys({Qt::Key_0, Qt::Key_Asterisk}, &PhotoViewer::fit);
    resize(900, 700);
    // Last, since it fills the caption and the buttons made above. The viewport has not been laid
    // out yet, so the fitted size drawn here is provisional; the resize caught in eventFilter()
    // draws it again.
    showPhoto(start);
}

void PhotoViewer::showPhoto(int index)
{
    // With no photos m_current stays -1, and the paging methods do nothing.
    if (m_photos.isEmpty())
        return;
    m_current = qBound(0, index, int(m_photos.size()) - 1);
    const ViewerPhoto& p = m_photos.at(m_current);
    // A missing load function or bytes that are not a readable JPEG give a null image, which
    // render() answers with a text.
    m_image = QImage::fromData(p.load ? p.load() : QByteArray(), "JPEG");
    // Each photo opens fitted; the zoom of the one before is not carried over.
    m_zoom = 0;
    setWindowTitle(u"Снимок аппарата (%1 из %2)"_s.arg(m_current + 1).arg(m_photos.size()));
    m_caption->setText(p.caption);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < m_photos.size());
    render();
}

void PhotoViewer::next()
{
    if (m_current + 1 < m_photos.size())
        showPhoto(m_current + 1);
}

void PhotoViewer::first()
{
    showPhoto(0);
}

void PhotoViewer::last()
{
    showPhoto(int(m_photos.size()) - 1);
}

void PhotoViewer::previous()
{
    if (m_current > 0)
        showPhoto(m_current - 1);
}

// The factor render() draws with. A 4000x3000 picture in an 804x604 viewport has 800x600 of room,
// so it is shown at 0.2; a 400x300 one would give 2 and is held at 1.
double PhotoViewer::shownScale() const
{
    // A null image is answered here, before its zero width and height are divided by below.
    if (m_zoom > 0 || m_image.isNull())
        return m_zoom > 0 ? m_zoom : 1;
    // A few pixels are left free so that a fitted picture stays smaller than the viewport and
    // brings up no scroll bars.
    const QSize room = m_area->viewport()->size() - QSize(4, 4);
    const double fitted =
        qMin(double(room.width()) / m_image.width(), double(room.height()) / m_image.height());
    // A small picture is not blown up to fill the window.
    return qBound(MinZoom, fitted, 1.0);
}

// Starts from the scale on screen, so the first step from a picture fitted at 0.2 goes to 0.25. As
// m_zoom is then above 0, fitting ends until fit() or another photo.
void PhotoViewer::zoomIn()
{
    m_zoom = qMin(MaxZoom, shownScale() * ZoomStep);
    render();
}

void PhotoViewer::zoomOut()
{
    m_zoom = qMax(MinZoom, shownScale() / ZoomStep);
    render();
}

void PhotoViewer::fit()
{
    m_zoom = 0;
    render();
}

void PhotoViewer::actualSize()
{
    m_zoom = 1;
    render();
}

void PhotoViewer::render()
{
    if (m_image.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(u"Снимок не читается."_s);
        // The scroll area does not resize its widget, so the label is sized by hand; filling the
        // viewport puts the text in the middle.
        m_picture->resize(m_area->viewport()->size());
        return;
    }
    // Scaled from m_image each time, not from the pixmap shown, so repeated zooming does not wear
    // the picture down. A side of 3 pixels at 0.1 would round to 0 and leave nothing to draw,
    // hence at least 1x1.
    const QSize size = (QSizeF(m_image.size()) * shownScale()).toSize().expandedTo(QSize(1, 1));
    m_picture->setPixmap(
        QPixmap::fromImage(m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_picture->resize(size);
}

bool PhotoViewer::eventFilter(QObject* watched, QEvent* event)
{
    // Fitted to the room the picture has, which is known once the viewport is laid out.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_zoom == 0)
        render();
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // With Ctrl the wheel zooms and the event ends here, even without vertical movement, so
        // the area does not scroll too. Without Ctrl it scrolls as usual.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else if (wheel->angleDelta().y() < 0)
                zoomOut();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace korvel
