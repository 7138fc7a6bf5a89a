#pragma once

// The pictures of the menus and the toolbar, one list for both. A toolbar row names its
// picture by index (ToolBar.Image), so the order of the list is part of the data.

#include <QIcon>
#include <QList>
#include <QStyle>

namespace korvel {

class ImageList
{
public:
    static constexpr int Count = 31;

    // The picture at index, or an empty icon outside 0..Count-1.
    static QIcon icon(int index);
    // The style's pictures the program draws itself (not part of the numbered list): the
    // double arrow of a bar too narrow for its items and a field's clear button. An empty
    // icon for any other.
    static QIcon styleIcon(QStyle::StandardPixmap which);

private:
    static const QList<QIcon>& icons();
};

} // namespace korvel
