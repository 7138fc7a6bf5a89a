#pragma once

// The notification-area icon of a minimised main window: the letters "kv" drawn at run
// time, and the balloon that tells where the window went.

#include <QSystemTrayIcon>

namespace korvel {

class TrayIcon : public QSystemTrayIcon
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);

    static QPixmap picture();
    static QString balloonTitle();
    static QString balloonText();

    void showBalloon();
};

} // namespace korvel
