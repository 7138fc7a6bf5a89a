#pragma once

// Opening a written workbook in LibreOffice, as a user's desktop would: a headless
// conversion to PDF in a profile of its own, so parallel runs do not share one.

#include <QString>

namespace korvel::test {

struct LibreOffice
{
    // Empty when libreoffice is not on PATH.
    static QString program();
    // Converts file into outDir; returns the PDF's path, or throws a text saying why not.
    static QString convertToPdf(const QString& file, const QString& outDir);
    // The same for several files in one start of LibreOffice, which takes most of the time;
    // the PDFs' paths in the files' order. The files' names must differ.
    static QStringList convertAllToPdf(const QStringList& files, const QString& outDir);
    // The first sheet as LibreOffice reads it, as UTF-8 comma-separated text; throws as above.
    static QString sheetAsCsv(const QString& file, const QString& outDir);
    // Saves file again as LibreOffice writes .xlsx; returns the new file's path.
    static QString resaveAsXlsx(const QString& file, const QString& outDir);

private:
    static QString convert(const QString& file, const QString& outDir, const QString& filter,
                           const QString& extension);
    static QStringList convert(const QStringList& files, const QString& outDir, const QString& filter,
                               const QString& extension);
};

} // namespace korvel::test
