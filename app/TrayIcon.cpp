/*
 * Draws the tray icon in code when it is constructed and shows a fixed balloon on request.
 */
#include "app/TrayIcon.h"

#include "app/Application.h"
#include "data/Addition.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace korvel {

TrayIcon::TrayIcon(QObject* parent) : QSystemTrayIcon(parent)
{
    setObjectName(u"trayIcon"_s);
    setIcon(QIcon(picture()));
    setToolTip(QString::fromUtf16(Application::Title));
}

// Needs the application object to exist already, as QPixmap does.
QPixmap TrayIcon::picture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ColorFromWindows(7361603));
    QPainter painter(&pixmap);
    painter.setPen(QColor(192, 192, 192));
    // A one-pixel outline reaches one pixel beyond the given width and height, so 15 frames all 16
    // pixels; 16 would push the right and bottom sides off the picture.
    painter.drawRect(0, 0, 15, 15);
    QFont font = painter.font();
    font.setPointSize(8);
    font.setStyleStrategy(QFont::NoAntialias); // crisp letters on 16 pixels
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, u"kv"_s);
    return pixmap;
}

QString TrayIcon::balloonTitle()
{
    return u"Корвель v2.00"_s;
}

QString TrayIcon::balloonText()
{
    return u"Программа свернулась в system tray. Для вызова главного окна, просто щелкните по этой иконке."_s;
}

void TrayIcon::showBalloon()
{
    showMessage(balloonTitle(), balloonText(), QSystemTrayIcon::Information, 10000);
}

} // namespace korvel
