/*
 * Answers requests for standard icons from ImageList first, and from the wrapped style when
 * ImageList returns a null icon.
 */
#include "app/ProgramStyle.h"

#include "app/ImageList.h"

namespace korvel {

QIcon ProgramStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                 const QWidget* widget) const
{
    const QIcon own = ImageList::styleIcon(which);
    return own.isNull() ? QProxyStyle::standardIcon(which, option, widget) : own;
}

} // namespace korvel
