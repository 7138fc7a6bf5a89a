/*
 * Shows a small frameless window whose background, border and titles are painted by hand, with the
 * version and the status as child labels on top. Because the status is a label of its own,
 * setStatus can redraw that line without painting the gradient again.
 */
#include "app/Splash.h"

#include "data/WindowRoutines.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace korvel {

Splash::Splash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"splash"_s);
    setFixedSize(473, 243);
    // The size must be fixed before this, since rect().center() is (236, 121) only for the 473 by
    // 243 window. Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* version = new QLabel(u"версия 2.05"_s, this);
    version->setObjectName(u"splashVersion"_s);
    version->setGeometry(300, 150, 160, 20);
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_status = new QLabel(u"..::  настройка подключения к базе данных  ::.."_s, this);
    m_status->setObjectName(u"splashStatus"_s);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setGeometry(10, 205, 453, 24);
}

void Splash::setStatus(const QString& text)
{
    m_status->setText(text);
    // Only the line that changed: the picture behind it stays as painted.
    m_status->repaint();
}

QString Splash::status() const
{
    return m_status->text();
}

void Splash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintGradient(painter, rect(), QColor(67, 84, 112), QColor(200, 210, 225));
    painter.setPen(QPen(QColor(192, 192, 192), 2));
    // The pen is two pixels wide and centred on its line: lines at 1 and 472 cover 0 to 473, so
    // the border is not cut off.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    QFont title = font();
    title.setPixelSize(56);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 40, width(), 80), Qt::AlignCenter, u"Корвель"_s);
    QFont sub = font();
    sub.setPixelSize(15);
    painter.setFont(sub);
    painter.drawText(QRect(0, 115, width(), 30), Qt::AlignCenter, u"учет аппаратов в ремонтной мастерской"_s);
}

} // namespace korvel
