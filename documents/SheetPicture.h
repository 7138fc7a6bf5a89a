#pragma once
// A picture placed on the first worksheet (a logo, a receipt number's barcode): where its
// top-left corner lies and how large it is drawn, in points, with the image as stored.

#include <QByteArray>

namespace korvel {

struct SheetPicture
{
    int row = 1; // 1-based cell holding the top-left corner
    int column = 1;
    double offsetX = 0; // points from that cell's left and top edges
    double offsetY = 0;
    double width = 0; // points
    double height = 0;
    QByteArray image; // PNG or JPEG bytes
};

} // namespace korvel
