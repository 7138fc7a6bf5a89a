#pragma once

// The plain-text exports of the reference lists: UTF-8 text with CR LF line ends.

#include <QStringList>

namespace korvel {

// Creates or overwrites path with the lines, each ended by CR LF; throws FileError.
void WriteTextLines(const QString& path, const QStringList& lines);

// The closing line of every list export.
inline QString ExportFooter()
{
    return QStringLiteral("Список генерирован программой Корвель");
}

} // namespace korvel
