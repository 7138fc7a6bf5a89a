/*
 * Builds a small but complete template workbook from XML kept as string constants, and writes it
 * as a zip package. writeTemplate gathers the constants and two generated binary parts into a map
 * from part name to bytes, passes it to writeParts, and returns it, so the caller holds the exact
 * bytes that went in. The constants depend on each other through relationship ids, part names and
 * zero-based indexes into the styles and shared strings, so a change in one often needs a matching
 * change in another.
 */
#include "tests/documents/WorkbookFixture.h"

#include "documents/ZipPackage.h"

using namespace Qt::StringLiterals;

namespace korvel::test {

namespace {

// The workbook is declared as a template, not as an ordinary sheet workbook. Parts without an
// Override, such as the picture, the printer settings and the .rels files, get their type from the
// extension. Part names start with a slash here but not in the map built by writeTemplate.
const char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="png" ContentType="image/png"/>)"
    R"(<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"/>)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)"
    R"(<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>)"
    R"(</Types>)";

// The entry point: a reader finds the workbook part through this relationship.
const char RootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// The sheet is tied to its part by r:id alone; rId7 matches neither its sheetId nor its position,
// so a reader has to look it up in the relationships. localSheetId is a zero-based position, here
// the only sheet. The Cyrillic name sits in a narrow literal, so it must be compiled as UTF-8 to
// agree with the XML declaration.
const char Workbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
    R"(<sheets><sheet name="Квитанция" sheetId="1" r:id="rId7"/></sheets>)"
    R"(<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">'Квитанция'!$A$1:$D$7</definedName></definedNames>)"
    R"(</workbook>)";

// Holds both forms of target: "worksheets/sheet1.xml" is relative to xl/, while
// "/xl/sharedStrings.xml" starts from the package root. Both must resolve to names in the map.
const char WorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)"
    R"(</Relationships>)";

// Row 2 and its cells carry no positions; they follow from the order.
const char Sheet[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><dimension ref="A1:D7"/>)"
    R"(<sheetViews><sheetView workbookViewId="0"><selection activeCell="C4" sqref="C4"/></sheetView></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/>)"
    R"(<cols><col min="1" max="1" width="20.7109375" customWidth="1"/><col min="2" max="4" width="12.7109375" customWidth="1"/></cols>)"
    R"(<sheetData>)"
    R"(<row r="1" spans="1:2"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
    R"(<row><c t="inlineStr"><is><t>Клиент:</t></is></c><c t="s"><v>2</v></c></row>)"
    R"(<row r="3"><c r="A3"><v>12</v></c><c r="B3"><f>A3*2</f><v>24</v></c><c r="C3" t="str"><f>"x"&amp;"y"</f><v>xy</v></c><c r="D3" t="b"><v>1</v></c></row>)"
    R"(<row r="4"><c r="A4" s="2"><v>45000</v></c><c r="B4" t="e"><v>#N/A</v></c><c r="C4"><v>1500.5</v></c></row>)"
    R"(<row r="5"><c r="A5" s="1" t="s"><v>3</v></c></row>)"
    R"(<row r="7"><c r="D7" s="1"/></row>)"
    R"(</sheetData>)"
    R"(<mergeCells count="1"><mergeCell ref="A5:C5"/></mergeCells>)"
    R"(<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>)"
    R"(<pageSetup paperSize="9" fitToWidth="1" fitToHeight="1" orientation="portrait" r:id="rId1"/>)"
    R"(<drawing r:id="rId2"/>)"
    R"(</worksheet>)";

// Targets are relative to xl/worksheets/, so "../drawings/drawing1.xml" is
// xl/drawings/drawing1.xml. In the sheet, pageSetup uses rId1 and the drawing element rId2.
const char SheetRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings" Target="../printerSettings/printerSettings1.bin"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/>)"
    R"(</Relationships>)";

// The anchor counts from zero, so column 3, row 0 is cell D1. Sizes are in EMU, 12700 to the
// point: 457200 is 36 pt, or half an inch. The picture's bytes are reached through rId1 in the
// drawing's own relationships.
const char Drawing[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<xdr:oneCellAnchor><xdr:from><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>)"
    R"(<xdr:ext cx="457200" cy="457200"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Логотип"/><xdr:cNvPicPr/></xdr:nvPicPr>)"
    R"(<xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>)"
    R"(<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="457200" cy="457200"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>)"
    R"(</xdr:pic><xdr:clientData/></xdr:oneCellAnchor></xdr:wsDr>)";

// Ids are local to one .rels part: this rId1 is the picture, while rId1 of the sheet is the
// printer settings.
const char DrawingRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>)"
    R"(</Relationships>)";

// A cell's s attribute is a zero-based index into cellXfs. s="1" gives font 1 (italic blue Arial
// 12), fill 2 (solid yellow), thin borders and wrapped text; the sheet uses it on A1, A5 and the
// empty D7. s="2" is number format 14, a built-in date format, so the 45000 in A4 is a date, 15
// March 2023. Fills 0 and 1 are the customary none and gray125, which makes 2 the first free one.
// Insert new entries at the end, or the indexes shift.
const char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font>)"
    R"(<font><i/><sz val="12"/><color rgb="FF0000FF"/><name val="Arial"/><family val="2"/></font></fonts>)"
    R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills>)"
    R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
    R"(<border><left style="thin"><color indexed="64"/></left><right style="thin"><color indexed="64"/></right><top style="thin"><color indexed="64"/></top><bottom style="thin"><color indexed="64"/></bottom><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1"><alignment wrapText="1"/></xf>)"
    R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0"/></styleSheet>)";

// Cells refer to these by zero-based position: A1 to 0, B1 to 1, B2 to 2 and A5 to 3. Entry 2
// splits "[ClientName]" over two runs, so the token appears only once the runs are joined. Entry 3
// has a leading space that xml:space keeps, and _x000D_, the escaped form of a carriage return.
const char SharedStrings[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">)"
    R"(<si><t>Квитанция №</t></si><si><t>[DocNum]</t></si>)"
    R"(<si><r><rPr><b/></rPr><t>[Client</t></r><r><t>Name]</t></r></si>)"
    R"(<si><t xml:space="preserve"> Итого_x000D_</t></si>)"
    R"(</sst>)";

// Names the two cells of the sheet that hold formulas, B3 and C3; adding or removing a formula
// there means changing this list too.
const char CalcChain[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B3" i="1"/><c r="C3"/></calcChain>)";

} // namespace

// Returns 308 bytes: the PNG signature and a fixed pattern, the same on every call. There are no
// PNG chunks behind the signature, so the result serves for comparing bytes and not for decoding.
QByteArray WorkbookFixture::pictureBytes()
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    // 37 is odd, so the first 256 steps give every byte value once, zero included: 11, 48, 85 and
    // so on, with i = 7 wrapping from 270 to 14. Handling the part as text would therefore show.
    for (int i = 0; i < 300; ++i)
        bytes.append(char((i * 37 + 11) & 0xFF));
    return bytes;
}

// Writes any set of parts, so a caller can pass a changed copy of the map from writeTemplate. If
// the map has no content types, value() yields an empty array and that is what is set.
void WorkbookFixture::writeParts(const QString& path, const QMap<QString, QByteArray>& parts)
{
    ZipPackage package;
    // The content types first, as every writer puts them.
    package.setPart(u"[Content_Types].xml"_s, parts.value(u"[Content_Types].xml"_s));
    // The rest follow in the map's key order; the content types are skipped as they are already
    // set.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (it.key() != u"[Content_Types].xml")
            package.setPart(it.key(), it.value());
    package.write(path);
}

// The path is where the package is written; the returned map uses part names without a leading
// slash as keys.
QMap<QString, QByteArray> WorkbookFixture::writeTemplate(const QString& path)
{
    // The length is given because the text has a zero byte after "PRINTER", where a length taken
    // from the string would stop. It is 7 + 4 + 8 = 19 characters plus the closing zero.
    QByteArray printer("PRINTER\0\1\2\3settings", 20);
    // The XML constants convert up to their first zero byte, which suits text; the two binary
    // parts come as ready byte arrays for that reason.
    QMap<QString, QByteArray> parts{
        {u"[Content_Types].xml"_s, ContentTypes},
        {u"_rels/.rels"_s, RootRels},
        {u"xl/workbook.xml"_s, Workbook},
        {u"xl/_rels/workbook.xml.rels"_s, WorkbookRels},
        {u"xl/worksheets/sheet1.xml"_s, Sheet},
        {u"xl/worksheets/_rels/sheet1.xml.rels"_s, SheetRels},
        {u"xl/drawings/drawing1.xml"_s, Drawing},
        {u"xl/drawings/_rels/drawing1.xml.rels"_s, DrawingRels},
        {u"xl/media/image1.png"_s, pictureBytes()},
        {u"xl/printerSettings/printerSettings1.bin"_s, printer},
        {u"xl/styles.xml"_s, Styles},
        {u"xl/sharedStrings.xml"_s, SharedStrings},
        {u"xl/calcChain.xml"_s, CalcChain},
    };
    writeParts(path, parts);
    return parts;
}

} // namespace korvel::test
