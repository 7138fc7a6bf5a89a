#pragma once

// A template written part by part, as a spreadsheet program would leave it: shared strings
// with rich text, inline strings, rows and cells without positions, formulas with a
// calculation chain, a picture in a drawing, printer settings, a print area, merged cells
// and formats. Tests open it, change it and check what was kept.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace korvel::test {

struct WorkbookFixture
{
    // Writes the template to path; returns the parts as written.
    static QMap<QString, QByteArray> writeTemplate(const QString& path);
    // Writes an archive of the given parts.
    static void writeParts(const QString& path, const QMap<QString, QByteArray>& parts);
    // The bytes of a picture and of printer settings: binary parts that must come back unchanged.
    static QByteArray pictureBytes();
};

} // namespace korvel::test
