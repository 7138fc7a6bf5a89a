#pragma once

// The platform's style, with the few pictures the main window asks of it at start drawn
// in code (ImageList::styleIcon). The style's own are image files, and the first image
// read loads every image-format plugin: several milliseconds of the start.

#include <QProxyStyle>

namespace korvel {

class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Wraps the style Qt would have chosen (-style and QT_STYLE_OVERRIDE included), made
    // here rather than made first by the application and then made again.
    ProgramStyle() = default;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace korvel
