// Opening a workbook as a template is opened, reading every cell present, writing one and
// saving the workbook. An input starting with "PK" is the file itself; anything else gives the parts a
// fuzzer can change without breaking a checksum: the sheet, the styles and the shared
// strings, separated by "@", written into a workbook around them.

#include "core/Exception.h"
#include "documents/XlsxWorkbook.h"
#include "documents/ZipPackage.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// Drives the workbook reader and writer with one input: the bytes, or a package built around them,
// are opened, walked cell by cell, changed and saved. The constants are the fixed parts of that
// package, and workbookAround joins them to the pieces of the input. Both kinds of input end as
// the bytes of a zip file, so a single path through XlsxWorkbook serves them. The program's own
// exceptions count as a refused input and end the run normally.
const char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

const char RootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

const char Workbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// The styles and shared strings are named here even when the input has too few pieces to supply
// them, so a short input also exercises a relationship whose target is absent.
const char WorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

// Cuts the input at "@": "a@b@c" makes a the sheet, b the styles and c the shared strings, and a
// fourth piece or later is ignored. An empty input gives an empty sheet part.
QByteArray workbookAround(const QByteArray& input)
{
    const QList<QByteArray> parts = input.split('@');
    // One folder lasts for the whole process and each call writes the same file name in it, so a
    // long run doesn't create a directory per input.
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"fuzz.xlsx"_s);
    korvel::ZipPackage package;
    package.setPart(u"[Content_Types].xml"_s, ContentTypes);
    package.setPart(u"_rels/.rels"_s, RootRels);
    package.setPart(u"xl/workbook.xml"_s, Workbook);
    package.setPart(u"xl/_rels/workbook.xml.rels"_s, WorkbookRels);
    package.setPart(u"xl/worksheets/sheet1.xml"_s, parts.value(0));
    // The size is tested rather than the piece, to keep an absent part apart from an empty one:
    // "a" leaves the styles out, while "a@" adds them with no content.
    if (parts.size() > 1)
        package.setPart(u"xl/styles.xml"_s, parts.value(1));
    if (parts.size() > 2)
        package.setPart(u"xl/sharedStrings.xml"_s, parts.value(2));
    package.write(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QByteArray file = input.startsWith("PK") ? input : workbookAround(input);
        korvel::XlsxWorkbook book;
        book.open(file, u"fuzz.xlsx"_s);
        int visited = 0;
        // The walk goes from one present row or cell to the next, so a sheet with far-apart cells
        // costs no more than a dense one. Both loops share the limit of 100000 visited cells; each
        // new search starts one past the last hit so that it moves on.
        for (std::optional<int> row = book.sheet().nextRow(1); row && visited < 100000;
             row = book.sheet().nextRow(*row + 1)) {
            for (std::optional<int> column = book.sheet().nextColumn(*row, 1); column && visited < 100000;
                 column = book.sheet().nextColumn(*row, *column + 1), ++visited) {
                book.cellText(*row, *column);
                book.cellFormat(*row, *column);
            }
        }
        // The results of these three calls are dropped; they are made for the work done in
        // computing them.
        book.sheet().usedRange();
        book.sheet().mergedRanges();
        book.sheet().columnWidth(3);
        // The changes come after the reads, so the walk sees the input's own cells, and before the
        // save, so the writer has altered content to store.
        book.setText(2, 3, u"[DocNum]"_s);
        book.applyStyle(korvel::CellRange::columns(2, 4), {korvel::StyleChange::Bold, true});
        static QTemporaryDir folder;
        book.save(QDir(folder.path()).filePath(u"saved.xlsx"_s));
    } catch (const korvel::Exception&) {
    }
    return 0;
}
