/*
 * Reads, edits and writes the first worksheet of an Office Open XML workbook held as a ZIP package
 * of parts. open() and createNew() fill m_package and hand over to loadParts(), which follows
 * relationships from the package root to the workbook, sheet, styles and strings; the cell methods
 * need that to have run. Sheet, styles and shared strings stay in memory and go back into the
 * package in save(). Relationship lists, content types, defined names and the title are instead
 * parsed from the package on each call, and a change is stored there at once, so none of them has
 * a cached copy to go stale.
 */
#include "documents/XlsxWorkbook.h"

#include "core/Exception.h"
#include "data/Addition.h"
#include "documents/NumberFormat.h"
#include "documents/XmlPart.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Relationship types are written as this base plus a last word such as "styles" or "image". When
// reading, relationshipTarget() compares the ending alone.
const QString RelationshipBase = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"_s;
const QString MainSheet = u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"_s;
const QString MainTemplate =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"_s;
const QString StylesType = u"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"_s;
const QString StringsType =
    u"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"_s;
const QString DrawingType = u"application/vnd.openxmlformats-officedocument.drawing+xml"_s;
const QString RelationshipsType = u"application/vnd.openxmlformats-package.relationships+xml"_s;

// Namespaces by which addPicture() asks for the prefixes a drawing uses, since a drawing from a
// file may declare others than xdr, a and r.
const char DrawingNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
const char DrawingMainNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char RelationshipNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

const char NewDrawing[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")"
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"/>)";

const char NewRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";

// An inch is 914400 EMU and 72 points, so a point is 914400 / 72 = 12700 EMU.
constexpr double EmuPerPoint = 12700;

// The part names here must agree with those createNew() stores: loadParts() looks up the type of
// xl/workbook.xml in this list and refuses a workbook with no entry of its own.
const char NewContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml")"
    R"( ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml")"
    R"( ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

const char NewRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1")"
    R"( Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")"
    R"( Target="xl/workbook.xml"/></Relationships>)";

// The sheet's r:id has to equal the Id in NewWorkbookRels, as loadParts() finds the sheet part
// through that pair. Styles and shared strings are not named; save() adds those parts once there
// is something to put in them.
const char NewWorkbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews>)"
    R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char NewWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1")"
    R"( Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet")"
    R"( Target="worksheets/sheet1.xml"/></Relationships>)";

const QString CorePropertiesType = u"application/vnd.openxmlformats-package.core-properties+xml"_s;
const char CorePropertiesRelationship[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char NewCoreProperties[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
    R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"/>)";
const char DublinCore[] = "http://purl.org/dc/elements/1.1/";

// The order in which the schema wants the children of the workbook element. New elements are
// placed by it, because a spreadsheet may reject a workbook whose elements are out of sequence.
// The null pointer ends the list.
const char* const WorkbookOrder[] = {"fileVersion",    "fileSharing",
                                     "workbookPr",     "workbookProtection",
                                     "bookViews",      "sheets",
                                     "functionGroups", "externalReferences",
                                     "definedNames",   "calcPr",
                                     "oleSize",        "customWorkbookViews",
                                     "pivotCaches",    "smartTagPr",
                                     "smartTagTypes",  "webPublishing",
                                     "fileRecoveryPr", "webPublishObjects",
                                     "extLst",         nullptr};

QString relsPartOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With an empty part lastIndexOf()
    // returns -1, both halves are empty and the result is "_rels/.rels", the list of the package
    // itself.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // A target with a leading slash counts from the package root; the slash is cut off because
    // part names in the package are kept without one.
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target).mid(1);
    // Other targets count from the folder of the source part: "../drawings/drawing1.xml" named by
    // "xl/worksheets/sheet1.xml" becomes "xl/drawings/drawing1.xml". An empty source leaves the
    // target counted from the root.
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    return QDir::cleanPath(sourcePart.left(slash + 1) + target);
}

// The target a relationship of sourcePart names part by, relative as spreadsheets write it.
QString relativeTarget(const QString& sourcePart, const QString& part)
{
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    // Both paths get a leading slash so that they are absolute and the program's current directory
    // plays no part. From "xl/worksheets/sheet1.xml" to "xl/media/image1.png" this gives
    // "../media/image1.png".
    return QDir(u'/' + sourcePart.left(slash)).relativeFilePath(u'/' + part);
}

qint64 emuOf(double points)
{
    // EMU are whole numbers in the file, so the product is rounded, not cut: 0.5 points are 6350
    // EMU.
    return std::llround(points * EmuPerPoint);
}

// An EMU count as the file gives it, in points; 0 for what is no number.
double pointsOf(pugi::xml_node element)
{
    return double(element.text().as_llong()) / EmuPerPoint;
}

// How a value goes into a cell.
enum class ValueKind
{
    Empty,
    Boolean,
    Number,
    Date,
    DateTime,
    Text,
};

// Sorts a value by its stored type alone, for setValue() and setRowValues() alike, so that both
// write the same kind of cell. Types not listed become text through toString(). A date type says
// nothing about validity, which is why the writers still test isValid().
ValueKind kindOf(const QVariant& value)
{
    if (value.isNull())
        return ValueKind::Empty;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ValueKind::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Number;
    case QMetaType::QDate:
        return ValueKind::Date;
    case QMetaType::QDateTime:
        return ValueKind::DateTime;
    default:
        return ValueKind::Text;
    }
}

// A cell's number as the file writes it: the fewest digits that read back as the same number.
QByteArray numberText(double value)
{
    // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
    // so the buffer cannot run out. to_chars() ignores the locale, which keeps the decimal point a
    // point, and writes no closing null, hence the explicit length.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, end - text);
}

void setNumberText(pugi::xml_node element, qint64 value)
{
    // pugixml copies the text, so the temporary array may go at the end of the statement.
    element.text() = QByteArray::number(value).constData();
}

} // namespace

QString XlsxWorkbook::shownName() const
{
    return QDir::toNativeSeparators(m_fileName);
}

void XlsxWorkbook::open(const QString& path)
{
    // The name is set before anything is parsed because the error messages of loadParts() and the
    // XML parser take it from shownName().
    m_fileName = path;
    m_package = ZipPackage::read(path);
    loadParts();
}

void XlsxWorkbook::open(const QByteArray& bytes, const QString& fileName)
{
    m_fileName = fileName;
    m_package = ZipPackage::fromBytes(bytes, fileName);
    loadParts();
}

void XlsxWorkbook::createNew()
{
    // A new book has no file name. It is built as a package and passed through loadParts() like an
    // opened one, so the members are filled in one place for both.
    m_fileName.clear();
    m_package = ZipPackage();
    m_package.setPart(u"[Content_Types].xml"_s, NewContentTypes);
    m_package.setPart(u"_rels/.rels"_s, NewRootRels);
    m_package.setPart(u"xl/workbook.xml"_s, NewWorkbook);
    m_package.setPart(u"xl/_rels/workbook.xml.rels"_s, NewWorkbookRels);
    // The sheet is made by a temporary object and serialized; m_sheet itself is loaded from those
    // bytes afterwards.
    XlsxSheet empty;
    empty.createEmpty();
    m_package.setPart(u"xl/worksheets/sheet1.xml"_s, empty.serialize());
    loadParts();
}

// Fills the members from m_package, each step needing the one before: root relationships, workbook
// part, its content type, sheet, then styles and strings. Throws DocumentError when the package is
// no workbook, holds macros or lacks its sheet; missing styles or strings are no error and start
// out as defaults.
void XlsxWorkbook::loadParts()
{
    const QString notBook = u"Файл \"%1\" не является книгой электронной таблицы."_s.arg(shownName());
    if (!m_package.contains(u"[Content_Types].xml"_s) || !m_package.contains(u"_rels/.rels"_s))
        throw DocumentError(notBook);

    m_workbookPart = relationshipTarget(QString(), u"/officeDocument"_s);
    if (m_workbookPart.isEmpty() || !m_package.contains(m_workbookPart))
        throw DocumentError(notBook);

    const QString mainType = contentTypeOverride(m_workbookPart);
    // Tested before the general check, because the content types of macro workbooks do not contain
    // "spreadsheetml" and would otherwise get the vaguer message that the file is no workbook.
    if (mainType.contains(u"macroEnabled"_s, Qt::CaseInsensitive))
        throw DocumentError(
            u"Книга \"%1\" содержит макросы; такие книги не поддерживаются."_s.arg(shownName()));
    // A workbook part without an Override entry yields an empty type and is refused here too.
    if (!mainType.contains(u"spreadsheetml"_s))
        throw DocumentError(notBook);
    if (mainType == MainTemplate)
        setContentTypeOverride(m_workbookPart, MainSheet); // a template opened is a new workbook

    pugi::xml_document workbook;
    XmlPart::parse(workbook, m_package.part(m_workbookPart), m_workbookPart, shownName());
    const pugi::xml_node book = workbook.child("workbook");
    // An absent attribute reads as false, which means the 1900 date system; epoch() depends on
    // this flag.
    m_date1904 = book.child("workbookPr").attribute("date1904").as_bool();
    // The first sheet element is the one that is used. Its relationship id is sought by the ending
    // ":id", as the prefix is the file's own choice; the sheetId attribute has no colon and does
    // not match.
    QString sheetId;
    for (pugi::xml_attribute a : book.child("sheets").child("sheet").attributes())
        if (QByteArray(a.name()).endsWith(":id"))
            sheetId = QString::fromUtf8(a.value());
    // An empty id must not reach relationshipTarget(), where it means any id and would pick the
    // first worksheet relationship, whichever sheet it belongs to.
    m_sheetPart =
        sheetId.isEmpty() ? QString() : relationshipTarget(m_workbookPart, u"/worksheet"_s, sheetId);
    if (m_sheetPart.isEmpty() || !m_package.contains(m_sheetPart))
        throw DocumentError(u"Книга \"%1\" повреждена: в ней нет листа с данными."_s.arg(shownName()));
    m_sheet.load(m_package.part(m_sheetPart), m_sheetPart, shownName());

    // The path may stay empty or name a part that is not in the package. save() makes the same
    // test and then creates the part under a new relationship.
    m_stylesPart = relationshipTarget(m_workbookPart, u"/styles"_s);
    if (!m_stylesPart.isEmpty() && m_package.contains(m_stylesPart))
        m_styles.load(m_package.part(m_stylesPart), m_stylesPart, shownName());
    else
        m_styles.createDefault();

    m_stringsPart = relationshipTarget(m_workbookPart, u"/sharedStrings"_s);
    if (!m_stringsPart.isEmpty() && m_package.contains(m_stringsPart))
        m_strings.load(m_package.part(m_stringsPart), m_stringsPart, shownName());
    else
        m_strings.createEmpty();
}

// Returns the part named by the first internal relationship of sourcePart whose type ends with
// typeSuffix, or an empty string. An empty sourcePart stands for the package itself and an empty
// id accepts any id. Comparing the ending lets the transitional and the strict form of the type
// addresses both match.
QString XlsxWorkbook::relationshipTarget(const QString& sourcePart, const QString& typeSuffix,
                                         const QString& id) const
{
    const QString relsPart = sourcePart.isEmpty() ? u"_rels/.rels"_s : relsPartOf(sourcePart);
    if (!m_package.contains(relsPart))
        return {};
    pugi::xml_document rels;
    XmlPart::parse(rels, m_package.part(relsPart), relsPart, shownName());
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        // An external target is an address outside the package, not a part name, and must not be
        // resolved as one.
        if (QByteArray(r.attribute("TargetMode").value()) == "External")
            continue;
        const QString type = QString::fromUtf8(r.attribute("Type").value());
        // The suffixes begin with a slash so that the whole last word of the type has to match,
        // not just its tail.
        if (!type.endsWith(typeSuffix))
            continue;
        if (!id.isEmpty() && QString::fromUtf8(r.attribute("Id").value()) != id)
            continue;
        return resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value()));
    }
    return {};
}

// Adds an entry to the relationship list of sourcePart, starting a list if there is none, and
// returns the new id for the caller to put into the part's own XML. The target is written as
// given, so it has to be relative to the folder of sourcePart or begin with a slash. Entries of
// the same type are not looked for: calling twice gives two.
QString XlsxWorkbook::addRelationship(const QString& sourcePart, const QString& typeUrl,
                                      const QString& target)
{
    const QString relsPart = relsPartOf(sourcePart);
    pugi::xml_document rels;
    XmlPart::parse(rels,
                   m_package.contains(relsPart) ? m_package.part(relsPart) : QByteArray(NewRelationships),
                   relsPart, shownName());
    pugi::xml_node root = rels.child("Relationships");
    if (!root)
        throw DocumentError(
            u"Книга \"%1\" повреждена: часть %2 не является списком связей."_s.arg(shownName(), relsPart));
    QSet<QString> taken;
    for (pugi::xml_node r : root.children("Relationship"))
        taken.insert(QString::fromUtf8(r.attribute("Id").value()));
    // The lowest free number is taken: with rId1 and rId3 present the new id is rId2. Ids of any
    // other form are legal and simply never collide.
    int n = 1;
    while (taken.contains(u"rId%1"_s.arg(n)))
        ++n;
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = u"rId%1"_s.arg(n).toUtf8().constData();
    r.append_attribute("Type") = typeUrl.toUtf8().constData();
    r.append_attribute("Target") = target.toUtf8().constData();
    m_package.setPart(relsPart, XmlPart::serialize(rels));
    return u"rId%1"_s.arg(n);
}

// Maps each internal relationship id of a part to the full name of its target, so pictures() can
// look up many images after parsing the list once. Should an id occur twice, the later entry wins.
QHash<QString, QString> XlsxWorkbook::relationships(const QString& sourcePart) const
{
    QHash<QString, QString> targets;
    const QString relsPart = relsPartOf(sourcePart);
    if (!m_package.contains(relsPart))
        return targets;
    pugi::xml_document rels;
    XmlPart::parse(rels, m_package.part(relsPart), relsPart, shownName());
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (QByteArray(r.attribute("TargetMode").value()) != "External")
            targets.insert(QString::fromUtf8(r.attribute("Id").value()),
                           resolveTarget(sourcePart, QString::fromUtf8(r.attribute("Target").value())));
    return targets;
}

// Removes every relationship whose type ends with typeSuffix. The list is read without a test for
// its presence; for the workbook part it is there, since loadParts() found the sheet through it.
void XlsxWorkbook::removeRelationship(const QString& sourcePart, const QString& typeSuffix)
{
    const QString relsPart = relsPartOf(sourcePart);
    pugi::xml_document rels;
    XmlPart::parse(rels, m_package.part(relsPart), relsPart, shownName());
    pugi::xml_node root = rels.child("Relationships");
    for (pugi::xml_node r = root.child("Relationship"); r;) {
        // The next entry is fetched first, because remove_child() destroys the node and its links
        // to its neighbours.
        const pugi::xml_node next = r.next_sibling("Relationship");
        if (QString::fromUtf8(r.attribute("Type").value()).endsWith(typeSuffix))
            root.remove_child(r);
        r = next;
    }
    m_package.setPart(relsPart, XmlPart::serialize(rels));
}

QString XlsxWorkbook::contentTypeOverride(const QString& partName) const
{
    // Looks at Override entries and not at the defaults by extension; an empty result means the
    // part has no entry of its own.
    pugi::xml_document types;
    XmlPart::parse(types, m_package.part(u"[Content_Types].xml"_s), u"[Content_Types].xml"_s, shownName());
    // The list names parts with a leading slash, unlike the package, and part names are compared
    // without regard to case.
    const QByteArray name = (u'/' + partName).toUtf8();
    for (pugi::xml_node o : types.child("Types").children("Override"))
        if (name.compare(o.attribute("PartName").value(), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(o.attribute("ContentType").value());
    return {};
}

// Sets the content type of one part, changing its entry or appending a new one. A part added to
// the package needs this unless a default for its extension already gives the right type.
void XlsxWorkbook::setContentTypeOverride(const QString& partName, const QString& contentType)
{
    pugi::xml_document types;
    XmlPart::parse(types, m_package.part(u"[Content_Types].xml"_s), u"[Content_Types].xml"_s, shownName());
    const QByteArray name = (u'/' + partName).toUtf8();
    pugi::xml_node found;
    for (pugi::xml_node o : types.child("Types").children("Override"))
        if (name.compare(o.attribute("PartName").value(), Qt::CaseInsensitive) == 0)
            found = o;
    if (!found) {
        found = types.child("Types").append_child("Override");
        found.append_attribute("PartName") = name.constData();
        // The attribute is made empty here and filled below, as assigning through an attribute
        // that does not exist does nothing in pugixml.
        found.append_attribute("ContentType");
    }
    found.attribute("ContentType") = contentType.toUtf8().constData();
    m_package.setPart(u"[Content_Types].xml"_s, XmlPart::serialize(types));
}

// Declares the type for all parts with an extension. A default already there is kept, whatever its
// type, since other parts of the package may rely on it.
void XlsxWorkbook::setContentTypeDefault(const QString& extension, const QString& contentType)
{
    pugi::xml_document types;
    XmlPart::parse(types, m_package.part(u"[Content_Types].xml"_s), u"[Content_Types].xml"_s, shownName());
    pugi::xml_node root = types.child("Types");
    const QByteArray name = extension.toUtf8();
    for (pugi::xml_node d : root.children("Default"))
        if (name.compare(d.attribute("Extension").value(), Qt::CaseInsensitive) == 0)
            return;
    // Defaults come before the overrides.
    pugi::xml_node d = root.child("Override") ? root.insert_child_before("Default", root.child("Override"))
                                              : root.append_child("Default");
    d.append_attribute("Extension") = name.constData();
    d.append_attribute("ContentType") = contentType.toUtf8().constData();
    m_package.setPart(u"[Content_Types].xml"_s, XmlPart::serialize(types));
}

void XlsxWorkbook::removeContentTypeOverride(const QString& partName)
{
    pugi::xml_document types;
    XmlPart::parse(types, m_package.part(u"[Content_Types].xml"_s), u"[Content_Types].xml"_s, shownName());
    const QByteArray name = (u'/' + partName).toUtf8();
    pugi::xml_node root = types.child("Types");
    // Same walk as in removeRelationship(): the successor is taken before the node is destroyed. A
    // name that is not listed leaves the entries as they were.
    for (pugi::xml_node o = root.child("Override"); o;) {
        const pugi::xml_node next = o.next_sibling("Override");
        if (name.compare(o.attribute("PartName").value(), Qt::CaseInsensitive) == 0)
            root.remove_child(o);
        o = next;
    }
    m_package.setPart(u"[Content_Types].xml"_s, XmlPart::serialize(types));
}

QString XlsxWorkbook::sheetName() const
{
    pugi::xml_document workbook;
    XmlPart::parse(workbook, m_package.part(m_workbookPart), m_workbookPart, shownName());
    return QString::fromUtf8(
        workbook.child("workbook").child("sheets").child("sheet").attribute("name").value());
}

// Gives the sheet name in the form references use, quoted in every case so that names with spaces
// work. An apostrophe inside is doubled: Q1's becomes 'Q1''s'!.
QString XlsxWorkbook::sheetPrefix() const
{
    QString name = sheetName();
    name.replace(u'\'', u"''"_s);
    return u"'%1'!"_s.arg(name);
}

QString XlsxWorkbook::definedName(const char* name) const
{
    pugi::xml_document workbook;
    XmlPart::parse(workbook, m_package.part(m_workbookPart), m_workbookPart, shownName());
    // localSheetId counts sheets from zero, and as_int() gives 0 when the attribute is missing. So
    // a name bound to the first sheet matches, and so does one valid for the whole workbook.
    for (pugi::xml_node n : workbook.child("workbook").child("definedNames").children("definedName"))
        if (std::strcmp(n.attribute("name").value(), name) == 0 && n.attribute("localSheetId").as_int() == 0)
            return QString::fromUtf8(n.text().get()).trimmed();
    return {};
}

// Writes a name that belongs to the first sheet, reusing an entry that definedName() would find.
// An empty text removes the name instead. The change goes straight into the workbook part of the
// package.
void XlsxWorkbook::setDefinedName(const char* name, const QString& text)
{
    pugi::xml_document workbook;
    XmlPart::parse(workbook, m_package.part(m_workbookPart), m_workbookPart, shownName());
    pugi::xml_node book = workbook.child("workbook");
    pugi::xml_node names = XmlPart::insertOrdered(book, "definedNames", WorkbookOrder);
    pugi::xml_node found;
    for (pugi::xml_node n : names.children("definedName"))
        if (std::strcmp(n.attribute("name").value(), name) == 0 && n.attribute("localSheetId").as_int() == 0)
            found = n;
    if (text.isEmpty()) {
        // found may be null when there was no such name; remove_child() then does nothing. The
        // list element goes as well when no child is left, including one put in just above.
        names.remove_child(found);
        if (!names.first_child())
            book.remove_child(names);
    } else {
        if (!found) {
            found = names.append_child("definedName");
            found.append_attribute("name") = name;
            found.append_attribute("localSheetId") = "0";
        }
        found.text() = text.toUtf8().constData();
    }
    m_package.setPart(m_workbookPart, XmlPart::serialize(workbook));
}

void XlsxWorkbook::setPrintArea(const CellRange& range)
{
    // Rows 1 to 20 and columns 1 to 4 give 'Лист1'!$A$1:$D$20. The arg() calls act on the pattern
    // before the prefix is joined on, so a percent sign in the sheet name is not mistaken for a
    // placeholder.
    setDefinedName("_xlnm.Print_Area",
                   sheetPrefix() + u"$%1$%2:$%3$%4"_s.arg(CellRange::columnName(range.firstColumn))
                                       .arg(range.firstRow)
                                       .arg(CellRange::columnName(range.lastColumn))
                                       .arg(range.lastRow));
}

void XlsxWorkbook::setPrintTitleRows(int first, int last)
{
    // A first row below 1 removes the title rows. A last row before the first counts as the first:
    // 3 and 1 give $3:$3.
    setDefinedName("_xlnm.Print_Titles",
                   first > 0 ? sheetPrefix() + u"$%1:$%2"_s.arg(first).arg(std::max(first, last))
                             : QString());
}

std::optional<std::pair<int, int>> XlsxWorkbook::printTitleRows() const
{
    // Rows and columns may both be named: "'Лист1'!$A:$A,'Лист1'!$1:$2".
    static const QRegularExpression rows(u"^\\$?(\\d+):\\$?(\\d+)$"_s);
    // What follows the last exclamation mark is matched, so a comma inside a quoted sheet name
    // does no harm: 'A,B'!$1:$2 splits into 'A, which does not match, and B'!$1:$2, which yields
    // rows 1 and 2.
    for (const QString& part : definedName("_xlnm.Print_Titles").split(u',')) {
        const QRegularExpressionMatch m = rows.match(part.mid(part.lastIndexOf(u'!') + 1).trimmed());
        if (!m.hasMatch())
            continue;
        // Digits too many for an int make toInt() return 0, which the range test below turns away.
        const int first = m.captured(1).toInt();
        const int last = m.captured(2).toInt();
        if (first >= 1 && first <= last && last <= CellRange::MaxRow)
            return std::pair{first, last};
    }
    return std::nullopt;
}

// The title lives in the core properties part, which hangs on the package root and not on the
// workbook. A package without that part has an empty title.
QString XlsxWorkbook::title() const
{
    const QString part = relationshipTarget(QString(), u"/core-properties"_s);
    if (part.isEmpty() || !m_package.contains(part))
        return {};
    pugi::xml_document core;
    XmlPart::parse(core, m_package.part(part), part, shownName());
    return QString::fromUtf8(XmlPart::childNamed(core.document_element(), "title").text().get());
}

void XlsxWorkbook::setTitle(const QString& title)
{
    QString part = relationshipTarget(QString(), u"/core-properties"_s);
    pugi::xml_document core;
    if (part.isEmpty() || !m_package.contains(part)) {
        // A new part takes three entries: its XML, a relationship from the root and a content
        // type. The source is the root, so the part name serves unchanged as the relative target.
        part = u"docProps/core.xml"_s;
        XmlPart::parse(core, NewCoreProperties, part, shownName());
        addRelationship(QString(), QString::fromLatin1(CorePropertiesRelationship), part);
        setContentTypeOverride(part, CorePropertiesType);
    } else {
        XmlPart::parse(core, m_package.part(part), part, shownName());
    }
    pugi::xml_node root = core.document_element();
    pugi::xml_node element = XmlPart::childNamed(root, "title");
    // The element is named with the prefix the part uses for the Dublin Core namespace, since a
    // file is free to declare another than dc.
    if (!element)
        element = root.append_child((XmlPart::prefixFor(root, DublinCore, "dc") + "title").constData());
    element.text() = title.toUtf8().constData();
    m_package.setPart(part, XmlPart::serialize(core));
}

// Puts the changed parts into the package and writes it to path. Parts not modified keep the
// content they were read with, so what this class does not understand survives. Everything,
// including relationships and content types of newly added parts, must be in the package before
// write() at the end.
void XlsxWorkbook::save(const QString& path, const std::function<void(double)>& progress)
{
    // Set on every save, because loadParts() has turned a template into a plain workbook and
    // m_isTemplate alone decides which of the two is written.
    setContentTypeOverride(m_workbookPart, m_isTemplate ? MainTemplate : MainSheet);
    if (m_sheet.isModified()) {
        if (m_sheet.formulaRemoved() && m_package.contains(u"xl/calcChain.xml"_s)) {
            // The chain would name a cell that holds no formula any more, which the
            // spreadsheet reports as damage; it rebuilds the chain itself.
            m_package.removePart(u"xl/calcChain.xml"_s);
            // The relationship and the content type go with the part; left behind they would name
            // a part that no longer exists.
            removeRelationship(m_workbookPart, u"/calcChain"_s);
            removeContentTypeOverride(u"xl/calcChain.xml"_s);
        }
        if (m_sheet.hasFormulas()) {
            pugi::xml_document workbook;
            XmlPart::parse(workbook, m_package.part(m_workbookPart), m_workbookPart, shownName());
            pugi::xml_node book = workbook.child("workbook");
            // Values the program wrote may feed formulas: have them computed on opening.
            pugi::xml_node calc = XmlPart::insertOrdered(book, "calcPr", WorkbookOrder);
            if (!calc.attribute("fullCalcOnLoad"))
                calc.append_attribute("fullCalcOnLoad") = "1";
            m_package.setPart(m_workbookPart, XmlPart::serialize(workbook));
        }
        // When the sheet can hand over its part already compressed, that is moved in as it is;
        // otherwise its XML is serialized.
        if (std::optional<DeflatedPart> part = m_sheet.deflated())
            m_package.setPart(m_sheetPart, std::move(*part));
        else
            m_package.setPart(m_sheetPart, m_sheet.serialize());
    }
    if (m_styles.isModified()) {
        if (m_stylesPart.isEmpty() || !m_package.contains(m_stylesPart)) {
            // The target is relative to the workbook, so for "xl/workbook.xml" the part becomes
            // "xl/styles.xml". The member keeps the name, and a second save finds the part and
            // adds no second relationship.
            m_stylesPart = resolveTarget(m_workbookPart, u"styles.xml"_s);
            addRelationship(m_workbookPart, RelationshipBase + u"styles"_s, u"styles.xml"_s);
            setContentTypeOverride(m_stylesPart, StylesType);
        }
        m_package.setPart(m_stylesPart, m_styles.serialize());
    }
    // The count is tested too, so that a book without a single string does not gain a strings
    // part.
    if (m_strings.isModified() && m_strings.count() > 0) {
        if (m_stringsPart.isEmpty() || !m_package.contains(m_stringsPart)) {
            m_stringsPart = resolveTarget(m_workbookPart, u"sharedStrings.xml"_s);
            addRelationship(m_workbookPart, RelationshipBase + u"sharedStrings"_s, u"sharedStrings.xml"_s);
            setContentTypeOverride(m_stringsPart, StringsType);
        }
        m_package.setPart(m_stringsPart, m_strings.serialize());
    }
    m_package.write(path, progress);
}

// Fills %1 in the pattern with the lowest number that gives an unused name: beside image1.png and
// image2.png it returns image3.png. The extension is part of the comparison. The name is not
// reserved, so the caller has to store the part before asking for another by the same pattern.
QString XlsxWorkbook::freePartName(const QString& pattern) const
{
    QSet<QString> taken;
    for (const QString& name : m_package.names())
        taken.insert(name.toLower()); // part names are compared without case
    int n = 1;
    while (taken.contains(pattern.arg(n).toLower()))
        ++n;
    return pattern.arg(n);
}

// Parses the drawing that belongs to the sheet and sets partName. Returns false when there is none
// that can be used; both arguments may have been filled by then, so a caller that goes on must
// reset them.
bool XlsxWorkbook::loadDrawing(pugi::xml_document& drawing, QString& partName) const
{
    const QString id = m_sheet.drawingId();
    if (id.isEmpty())
        return false;
    partName = relationshipTarget(m_sheetPart, u"/drawing"_s, id);
    // A relationship may name any part, this sheet or the package's own lists among them.
    if (partName.isEmpty() || !m_package.contains(partName) || partName == m_sheetPart)
        return false;
    XmlPart::parse(drawing, m_package.part(partName), partName, shownName());
    const pugi::xml_node root = drawing.document_element();
    // The root is compared by its local name, as the prefix is up to the file.
    return root && std::strcmp(XmlPart::localName(root.name()), "wsDr") == 0;
}

// Adds an image to the package and anchors it to a cell of the sheet, creating the sheet's drawing
// if need be. The chain is sheet, drawing relationship, drawing part, image relationship, image
// part. Format and position are checked first, so a refused picture leaves the package unchanged.
// The position is one-based; offsets and size are in points.
void XlsxWorkbook::addPicture(const SheetPicture& picture)
{
    QString extension;
    QString imageType;
    // The format is told by the leading bytes of the data, because extension and content type must
    // agree with what the image really is.
    if (picture.image.startsWith("\x89PNG\r\n\x1a\n")) {
        extension = u"png"_s;
        imageType = u"image/png"_s;
    } else if (picture.image.startsWith("\xFF\xD8\xFF")) {
        extension = u"jpeg"_s;
        imageType = u"image/jpeg"_s;
    } else {
        throw DocumentError(
            u"Рисунок для книги \"%1\" не является изображением PNG или JPEG."_s.arg(shownName()));
    }
    if (picture.row < 1 || picture.row > CellRange::MaxRow || picture.column < 1 ||
        picture.column > CellRange::MaxColumn)
        throw DocumentError(
            u"Книга \"%1\": рисунок в строке %2, столбце %3 выходит за пределы листа (%4 строк, %5 столбцов)."_s
                .arg(shownName())
                .arg(picture.row)
                .arg(picture.column)
                .arg(CellRange::MaxRow)
                .arg(CellRange::MaxColumn));

    pugi::xml_document drawing;
    QString drawingPart;
    if (!loadDrawing(drawing, drawingPart)) {
        // loadDrawing() may have parsed a part that turned out to be no drawing; its content must
        // not stay in the document.
        drawing.reset();
        drawing.load_string(NewDrawing);
        drawingPart = freePartName(u"xl/drawings/drawing%1.xml"_s);
        // The sheet keeps the relationship id, not the part name; loadDrawing() follows that id on
        // the next call.
        m_sheet.setDrawingId(addRelationship(m_sheetPart, RelationshipBase + u"drawing"_s,
                                             relativeTarget(m_sheetPart, drawingPart)));
        setContentTypeOverride(drawingPart, DrawingType);
        // The drawing gets a relationship list of its own below, and that part takes its type from
        // the default for its extension.
        setContentTypeDefault(u"rels"_s, RelationshipsType);
    }
    const QString media = freePartName(u"xl/media/image%1."_s + extension);
    m_package.setPart(media, picture.image);
    setContentTypeDefault(extension, imageType);
    // This list can be written although a new drawing is not in the package yet, because
    // addRelationship() needs no more than the part's name. The drawing follows at the end, when
    // its XML is complete.
    const QString imageId =
        addRelationship(drawingPart, RelationshipBase + u"image"_s, relativeTarget(drawingPart, media));

    pugi::xml_node root = drawing.document_element();
    const QByteArray xdr = XmlPart::prefixFor(root, DrawingNamespace, "xdr");
    const QByteArray a = XmlPart::prefixFor(root, DrawingMainNamespace, "a");
    const QByteArray r = XmlPart::prefixFor(root, RelationshipNamespace, "r", true);
    const auto add = [](pugi::xml_node parent, const QByteArray& prefix, const char* name) {
        return parent.append_child((prefix + name).constData());
    };
    // Shape ids are unique within the drawing.
    int shapeId = 1;
    for (const pugi::xpath_node& n : drawing.select_nodes("//*[local-name()='cNvPr']"))
        shapeId = std::max(shapeId, n.node().attribute("id").as_int() + 1);

    // A negative size becomes 0, as extents may not be negative. pictures() passes over a picture
    // without width or height.
    const qint64 cx = emuOf(std::max(0.0, picture.width));
    const qint64 cy = emuOf(std::max(0.0, picture.height));
    pugi::xml_node anchor = add(root, xdr, "oneCellAnchor");
    pugi::xml_node from = add(anchor, xdr, "from");
    // Anchors count columns and rows from zero, the interface from one: column 2 is written as 1,
    // and pictures() adds the one back.
    setNumberText(add(from, xdr, "col"), picture.column - 1);
    setNumberText(add(from, xdr, "colOff"), emuOf(picture.offsetX));
    setNumberText(add(from, xdr, "row"), picture.row - 1);
    setNumberText(add(from, xdr, "rowOff"), emuOf(picture.offsetY));
    pugi::xml_node ext = add(anchor, xdr, "ext");
    ext.append_attribute("cx") = cx;
    ext.append_attribute("cy") = cy;

    pugi::xml_node pic = add(anchor, xdr, "pic");
    pugi::xml_node names = add(pic, xdr, "nvPicPr");
    pugi::xml_node shape = add(names, xdr, "cNvPr");
    shape.append_attribute("id") = shapeId;
    shape.append_attribute("name") = u"Рисунок %1"_s.arg(shapeId).toUtf8().constData();
    // Locks the proportions when the user resizes the picture by hand.
    add(add(names, xdr, "cNvPicPr"), a, "picLocks").append_attribute("noChangeAspect") = "1";
    pugi::xml_node fill = add(pic, xdr, "blipFill");
    add(fill, a, "blip").append_attribute((r + "embed").constData()) = imageId.toUtf8().constData();
    add(add(fill, a, "stretch"), a, "fillRect");
    pugi::xml_node properties = add(pic, xdr, "spPr");
    pugi::xml_node transform = add(properties, a, "xfrm");
    // The place on the sheet as a whole, which readers may take instead of the anchor.
    pugi::xml_node offset = add(transform, a, "off");
    // The distance from the sheet's corner is the width of the columns before the picture plus the
    // offset. For column 3 these are columns 1 and 2; for column 1 the range 1 to 0 holds no
    // column.
    offset.append_attribute("x") = emuOf(m_sheet.columnsPoints(1, picture.column - 1) + picture.offsetX);
    offset.append_attribute("y") = emuOf(m_sheet.rowsPoints(1, picture.row - 1) + picture.offsetY);
    pugi::xml_node size = add(transform, a, "ext");
    size.append_attribute("cx") = cx;
    size.append_attribute("cy") = cy;
    pugi::xml_node geometry = add(properties, a, "prstGeom");
    geometry.append_attribute("prst") = "rect";
    add(geometry, a, "avLst");
    // The schema requires this element at the end of an anchor, even when it has nothing to say.
    add(anchor, xdr, "clientData");
    m_package.setPart(drawingPart, XmlPart::serialize(drawing));
}

// Lists the raster pictures of the sheet with their cell, offsets and size in points, in the order
// of the drawing. The three kinds of anchor are all brought to the form addPicture() takes. An
// entry that cannot be placed or read is skipped, and the others are still returned.
QList<SheetPicture> XlsxWorkbook::pictures() const
{
    QList<SheetPicture> list;
    pugi::xml_document drawing;
    QString drawingPart;
    if (!loadDrawing(drawing, drawingPart))
        return list;
    const QHash<QString, QString> targets = relationships(drawingPart);

    // A marker's cell and offsets; false when the cell lies beyond the sheet.
    const auto marker = [](pugi::xml_node m, int& row, int& column, double& x, double& y) {
        // A marker without the element gives -1 and is refused, where the usual default of 0 would
        // place the picture in the first column or row.
        const qint64 c = XmlPart::childNamed(m, "col").text().as_llong(-1);
        const qint64 r = XmlPart::childNamed(m, "row").text().as_llong(-1);
        if (c < 0 || c >= CellRange::MaxColumn || r < 0 || r >= CellRange::MaxRow)
            return false;
        column = int(c) + 1;
        row = int(r) + 1;
        x = pointsOf(XmlPart::childNamed(m, "colOff"));
        y = pointsOf(XmlPart::childNamed(m, "rowOff"));
        return true;
    };
    for (pugi::xml_node anchor : drawing.document_element().children()) {
        const char* kind = XmlPart::localName(anchor.name());
        const pugi::xml_node pic = XmlPart::childNamed(anchor, "pic");
        if (!pic)
            continue; // shapes, charts and groups are no pictures
        SheetPicture p;
        if (std::strcmp(kind, "oneCellAnchor") == 0) {
            if (!marker(XmlPart::childNamed(anchor, "from"), p.row, p.column, p.offsetX, p.offsetY))
                continue;
            const pugi::xml_node ext = XmlPart::childNamed(anchor, "ext");
            p.width = double(ext.attribute("cx").as_llong()) / EmuPerPoint;
            p.height = double(ext.attribute("cy").as_llong()) / EmuPerPoint;
        } else if (std::strcmp(kind, "twoCellAnchor") == 0) {
            // The size follows from the columns and rows between the two markers. From column 2
            // with offset 5 to column 4 with offset 10, columns 2 and 3 of 50 points each give 100
            // - 5 + 10 = 105.
            int lastRow = 0;
            int lastColumn = 0;
            double lastX = 0;
            double lastY = 0;
            if (!marker(XmlPart::childNamed(anchor, "from"), p.row, p.column, p.offsetX, p.offsetY) ||
                !marker(XmlPart::childNamed(anchor, "to"), lastRow, lastColumn, lastX, lastY))
                continue;
            p.width = m_sheet.columnsPoints(p.column, lastColumn - 1) - p.offsetX + lastX;
            p.height = m_sheet.rowsPoints(p.row, lastRow - 1) - p.offsetY + lastY;
        } else if (std::strcmp(kind, "absoluteAnchor") == 0) {
            const pugi::xml_node pos = XmlPart::childNamed(anchor, "pos");
            const pugi::xml_node ext = XmlPart::childNamed(anchor, "ext");
            // This anchor has a distance from the sheet's corner and no cell. The loops below take
            // off whole columns and rows: with columns 50 points wide an x of 130 passes two of
            // them and leaves 30 as the offset into the next.
            double x = double(pos.attribute("x").as_llong()) / EmuPerPoint;
            double y = double(pos.attribute("y").as_llong()) / EmuPerPoint;
            // The cell under the corner: columns and rows passed one by one, within the sheet.
            for (double w = m_sheet.columnPoints(p.column);
                 x >= w && w > 0 && p.column < CellRange::MaxColumn; w = m_sheet.columnPoints(++p.column))
                x -= w;
            for (double h = m_sheet.rowPoints(p.row); y >= h && h > 0 && p.row < CellRange::MaxRow;
                 h = m_sheet.rowPoints(++p.row))
                y -= h;
            p.offsetX = x;
            p.offsetY = y;
            p.width = double(ext.attribute("cx").as_llong()) / EmuPerPoint;
            p.height = double(ext.attribute("cy").as_llong()) / EmuPerPoint;
        } else {
            continue;
        }
        // Written as a negated comparison so that a NaN size is dropped along with zero and
        // negative ones.
        if (!(p.width > 0) || !(p.height > 0))
            continue;
        // The image is named by a relationship id. Images linked from outside the package are
        // missing from targets, since relationships() leaves external entries out, and so give an
        // empty name.
        const pugi::xml_node blip = XmlPart::childNamed(XmlPart::childNamed(pic, "blipFill"), "blip");
        const QString image =
            targets.value(QString::fromUtf8(XmlPart::attributeNamed(blip, "embed").value()));
        if (image.isEmpty() || !m_package.contains(image))
            continue;
        try {
            p.image = m_package.part(image);
        } catch (const DocumentError&) {
            continue; // beyond the package's limits: not drawn, and the rest still is
        }
        // A relationship may name any part: only a picture the formats' own signatures
        // show to be one is drawn.
        QBuffer bytes(&p.image);
        // imageFormat() looks at the content and needs an open device. Other formats an installed
        // reader plugin may know, such as SVG, are not in the list and are passed over.
        bytes.open(QIODevice::ReadOnly);
        static const QList<QByteArray> Raster{"png", "jpeg", "gif", "bmp"};
        if (!Raster.contains(QImageReader::imageFormat(&bytes)))
            continue;
        list << p;
    }
    return list;
}

QDate XlsxWorkbook::epoch() const
{
    // Day zero of the two date systems. With 30 December 1899 serial 61 is 1 March 1900, as
    // spreadsheets count it, and 45292 is 1 January 2024. In the 1904 system the same day is 1462
    // less, 43830.
    return m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
}

double XlsxWorkbook::serialOf(const QDate& date) const
{
    // Straight from the calendar: a date has no time of day, even where midnight is skipped
    // by the clock change, and the time zone need not be consulted.
    return double(epoch().daysTo(date));
}

double XlsxWorkbook::serialOf(const QDateTime& moment) const
{
    // The time is a fraction of a day of 86400000 milliseconds: noon on 1 January 2024 is 45292.5
    // in the 1900 system. The clock time is taken as shown, with no conversion between time zones.
    return serialOf(moment.date()) + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime XlsxWorkbook::momentOf(double serial) const
{
    // floor() keeps the fraction from 0 up to 1 for negative serials as well. The fraction is
    // rounded to whole milliseconds because most times have no exact binary form; 0.75 gives
    // 64800000, which is 18:00.
    const double whole = std::floor(serial);
    const int msecs = int(std::round((serial - whole) * 86400000.0));
    return QDateTime(epoch().addDays(qint64(whole)), QTime(0, 0).addMSecs(msecs));
}

// Reads a cell as the type its t attribute states, or as a number when there is none of the known
// types. The result is invalid if the cell does not exist or holds no value. Formula cells give
// the result stored in the file; nothing is computed here.
QVariant XlsxWorkbook::cellValue(int row, int column) const
{
    const pugi::xml_node cell = m_sheet.findCell(row, column);
    if (!cell)
        return {};
    const QByteArray type = cell.attribute("t").value();
    const pugi::xml_node v = cell.child("v");
    // Comes before the test for v, because an inline string keeps its text in an is element and
    // has no v.
    if (type == "inlineStr")
        return XlsxSharedStrings::itemText(cell.child("is"));
    if (!v)
        return {};
    // The value is an index into the shared strings. An empty v gives -1, so it is not taken for
    // index 0, the first string.
    if (type == "s")
        return m_strings.at(v.text().as_int(-1));
    if (type == "str" || type == "e")
        return XmlPart::decodeEscapes(QString::fromUtf8(v.text().get()));
    if (type == "b")
        return v.text().as_bool();
    if (type == "d") {
        const QDateTime moment = QDateTime::fromString(QString::fromUtf8(v.text().get()), Qt::ISODate);
        // A moment at midnight is returned as a plain date, since the file has no separate way to
        // tell the two apart.
        return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
    }
    const double number = XmlPart::number(v.text());
    // Dates are stored as ordinary numbers and the cell's number format alone marks them: 45292 is
    // a QDate under a date format and 45292.0 under any other.
    if (m_styles.isDateFormat(XlsxSheet::cellStyle(cell))) {
        const QDateTime moment = momentOf(number);
        return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
    }
    return number;
}

// Gives the value as text by type and the user's locale, without regard to the cell's number
// format; shownText() is the one that applies it.
QString XlsxWorkbook::cellText(int row, int column) const
{
    const QVariant value = cellValue(row, column);
    switch (value.typeId()) {
    case QMetaType::Double:
        return DecimalText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? u"ИСТИНА"_s : u"ЛОЖЬ"_s;
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
    default:
        return value.toString();
    }
}

QString XlsxWorkbook::shownText(int row, int column) const
{
    const QVariant value = cellValue(row, column);
    // An invalid value also covers a missing cell, so the cell looked up next is known to exist.
    if (!value.isValid())
        return {};
    const pugi::xml_node cell = m_sheet.findCell(row, column);
    const CellFormat format = m_styles.format(XlsxSheet::cellStyle(cell));
    return NumberFormat::format(value, format.numFmtId, format.numberFormat);
}

std::optional<CellRange> XlsxWorkbook::printArea() const
{
    QString area = definedName("_xlnm.Print_Area");
    // An area made of several ranges, which commas separate, does not fit into one CellRange and
    // counts as none.
    if (area.isEmpty() || area.contains(u','))
        return std::nullopt;
    // 'Лист1'!$A$1:$D$20 becomes A1:D20. Text that CellRange::parse() refuses is treated as no
    // print area, not as an error of the book.
    area = area.mid(area.lastIndexOf(u'!') + 1).remove(u'$');
    try {
        return CellRange::parse(area);
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

CellFormat XlsxWorkbook::cellFormat(int row, int column) const
{
    const pugi::xml_node cell = m_sheet.findCell(row, column);
    // A cell that is not in the file has the format of its column.
    return m_styles.format(cell ? XlsxSheet::cellStyle(cell) : m_sheet.columnStyle(column));
}

void XlsxWorkbook::clear(int row, int column)
{
    // A cell that does not exist is already empty and is not created for this.
    if (pugi::xml_node cell = m_sheet.findCell(row, column))
        m_sheet.clearValue(cell);
}

// Stores the text in the shared strings and its index in the cell. The old value is cleared first,
// as t and v are appended and would otherwise stand there twice. An empty text leaves the cell
// without a value.
void XlsxWorkbook::setText(int row, int column, const QString& text)
{
    pugi::xml_node cell = m_sheet.ensureCell(row, column);
    m_sheet.clearValue(cell);
    if (text.isEmpty())
        return;
    cell.append_attribute("t") = "s";
    cell.append_child("v").text() = m_strings.add(text);
}

void XlsxWorkbook::setNumber(int row, int column, double value)
{
    pugi::xml_node cell = m_sheet.ensureCell(row, column);
    m_sheet.clearValue(cell);
    // Infinity and NaN cannot be written as a cell number, so the cell stays empty.
    if (!std::isfinite(value))
        return;
    cell.append_child("v").text() = numberText(value).constData();
}

void XlsxWorkbook::setDate(int row, int column, const QDate& date)
{
    if (!date.isValid()) {
        clear(row, column);
        return;
    }
    setSerial(row, column, serialOf(date), false);
}

void XlsxWorkbook::setDateTime(int row, int column, const QDateTime& moment)
{
    if (!moment.isValid()) {
        clear(row, column);
        return;
    }
    // A moment at midnight gets the date format without a time, matching cellValue(), which reads
    // it back as a date.
    setSerial(row, column, serialOf(moment), moment.time() != QTime(0, 0));
}

void XlsxWorkbook::setSerial(int row, int column, double serial, bool withTime)
{
    // setNumber() comes first because it creates the cell that findCell() then has to find. The
    // sheet is marked by hand afterwards, since setCellStyle() is static and cannot do it.
    setNumber(row, column, serial);
    pugi::xml_node cell = m_sheet.findCell(row, column);
    XlsxSheet::setCellStyle(cell, dateStyle(XlsxSheet::cellStyle(cell), withTime));
    m_sheet.markModified();
}

int XlsxWorkbook::dateStyle(int style, bool withTime)
{
    // A date format the cell already has is kept, even if it shows no time. Otherwise one is
    // derived that changes nothing but the number format; without it the serial would be shown,
    // and read back by cellValue(), as a plain number.
    if (m_styles.isDateFormat(style))
        return style;
    QString code = XlsxStyles::shortDateCode();
    if (withTime)
        code += u" hh:mm"_s;
    return m_styles.derive(style, {StyleChange::NumberFormat, code});
}

void XlsxWorkbook::setBoolean(int row, int column, bool value)
{
    pugi::xml_node cell = m_sheet.ensureCell(row, column);
    m_sheet.clearValue(cell);
    cell.append_attribute("t") = "b";
    cell.append_child("v").text() = value ? "1" : "0";
}

// Writes a value by its kind. setRowValues() has a faster way for new rows, so a change in how a
// kind is stored has to be made in both.
void XlsxWorkbook::setValue(int row, int column, const QVariant& value)
{
    switch (kindOf(value)) {
    case ValueKind::Empty:
        clear(row, column);
        return;
    case ValueKind::Boolean:
        setBoolean(row, column, value.toBool());
        return;
    case ValueKind::Number:
        setNumber(row, column, value.toDouble());
        return;
    case ValueKind::Date:
        setDate(row, column, value.toDate());
        return;
    case ValueKind::DateTime:
        setDateTime(row, column, value.toDateTime());
        return;
    case ValueKind::Text:
        setText(row, column, value.toString());
        return;
    }
}

// Writes values side by side from firstColumn. When the sheet can take the row as an append, the
// cells are collected and handed over as text in one go; otherwise, or when columns fall outside
// the sheet, each value goes through setValue(). Empty values make no cell in the appended row.
void XlsxWorkbook::setRowValues(int row, int firstColumn, const QVariantList& values)
{
    const qsizetype lastColumn = firstColumn + values.size() - 1;
    if (!m_sheet.canAppendRow(row) || firstColumn < 1 || lastColumn > CellRange::MaxColumn) {
        for (qsizetype i = 0; i < values.size(); ++i)
            setValue(row, firstColumn + int(i), values[i]);
        return;
    }
    // The cells setValue() would make in a new row, written as text.
    std::vector<XlsxSheet::TextCell> cells;
    cells.reserve(size_t(values.size()));
    // The buffer in the cell has a fixed size and qstrncpy() cuts what does not fit. What goes in
    // is short: a flag, a number or the index of a shared string, never the string itself.
    const auto setText = [](XlsxSheet::TextCell& cell, const QByteArray& text) {
        qstrncpy(cell.value, text.constData(), sizeof cell.value);
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        const ValueKind kind = kindOf(value);
        if (kind == ValueKind::Empty)
            continue;
        XlsxSheet::TextCell cell;
        cell.column = firstColumn + int(i);
        // The column's style is the starting point, from which dateStyle() derives the one for
        // dates.
        cell.style = m_sheet.columnStyle(cell.column);
        switch (kind) {
        case ValueKind::Empty:
            break;
        case ValueKind::Boolean:
            cell.type = 'b';
            setText(cell, value.toBool() ? "1" : "0");
            break;
        case ValueKind::Number:
            // A number that is not finite still makes a cell with its style and no value, as
            // setNumber() does; empty text below is treated likewise.
            if (const double number = value.toDouble(); std::isfinite(number))
                setText(cell, numberText(number));
            break;
        case ValueKind::Date: {
            const QDate date = value.toDate();
            // An invalid date makes no cell at all, just as setDate() creates none; continue moves
            // on to the next value and skips the push_back() below.
            if (!date.isValid())
                continue;
            setText(cell, numberText(serialOf(date)));
            cell.style = dateStyle(cell.style, false);
            break;
        }
        case ValueKind::DateTime: {
            const QDateTime moment = value.toDateTime();
            if (!moment.isValid())
                continue;
            setText(cell, numberText(serialOf(moment)));
            cell.style = dateStyle(cell.style, moment.time() != QTime(0, 0));
            break;
        }
        case ValueKind::Text:
            if (const QString text = value.toString(); !text.isEmpty()) {
                cell.type = 's';
                setText(cell, QByteArray::number(m_strings.add(text)));
            }
            break;
        }
        cells.push_back(cell);
    }
    // A row with no cells is not added to the sheet.
    if (!cells.empty())
        m_sheet.appendRow(row, cells);
}

void XlsxWorkbook::setStyleOf(pugi::xml_node cell, const StyleChange& change)
{
    XlsxSheet::setCellStyle(cell, m_styles.derive(XlsxSheet::cellStyle(cell), change));
    m_sheet.markModified();
}

// Applies one change of format to a range while keeping the rest of each cell's format. Whole
// columns are changed in their definitions and in the cells that exist, so a column of empty cells
// need not be written out. For smaller ranges each cell is created if missing, as it has to carry
// the format itself.
void XlsxWorkbook::applyStyle(const CellRange& range, const StyleChange& change)
{
    const auto restyle = [&](int style) { return m_styles.derive(style, change); };
    if (range.coversWholeColumns()) {
        m_sheet.restyleColumns(range.firstColumn, range.lastColumn, restyle);
        // The range is the whole sheet here; rows with a format of their own would otherwise keep
        // the old one.
        if (range.coversWholeRows())
            m_sheet.restyleFormattedRows(restyle);
        m_sheet.forEachCell(range, [&](int, int, pugi::xml_node cell) { setStyleOf(cell, change); });
        return;
    }
    // A block of cells mostly shares a few formats: derive each once.
    QHash<int, int> derived;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
            const pugi::xml_node cell = m_sheet.ensureCell(r, c);
            const int style = XlsxSheet::cellStyle(cell);
            // The cache maps an old style to the new one: a block of 1000 cells in three styles
            // calls derive() three times.
            auto known = derived.constFind(style);
            if (known == derived.constEnd())
                known = derived.insert(style, m_styles.derive(style, change));
            XlsxSheet::setCellStyle(cell, known.value());
            m_sheet.markModified();
        }
}

// Carries the look of a list's first row down to lastRow: the cell formats, a merge across columns
// and the print area. With B5:D5 merged and lastRow 8, rows 6 to 8 get the formats of B5 to D5 and
// are merged from B to D where nothing is in the way.
void XlsxWorkbook::continueList(int row, int column, int lastRow)
{
    int last = column;
    // A merge counts if it starts at this very cell and is one row high; without one the list is a
    // single column wide.
    for (const CellRange& m : m_sheet.mergedRanges())
        if (m.firstRow == row && m.firstColumn == column && m.rowCount() == 1)
            last = m.lastColumn;
    const auto styleOf = [this](int r, int c) {
        const pugi::xml_node cell = m_sheet.findCell(r, c);
        return cell ? XlsxSheet::cellStyle(cell) : m_sheet.columnStyle(c);
    };
    QList<int> styles;
    for (int c = column; c <= last; ++c)
        styles << styleOf(row, c);
    for (int r = row + 1; r <= lastRow; ++r) {
        bool free = true;
        for (int c = column; c <= last; ++c) {
            // A cell with the format of its column has none of its own.
            if (styleOf(r, c) == m_sheet.columnStyle(c))
                XlsxSheet::setCellStyle(m_sheet.ensureCell(r, c), styles.at(c - column));
            // The columns after the first must be empty, since a merged range shows its first cell
            // and would hide their values. The first column may hold the list's own entry.
            free = free && (c == column || cellValue(r, c).isNull());
        }
        if (last == column || !free)
            continue;
        const CellRange span{r, column, r, last};
        // Read anew for each row because merge() below changes the set. Merged ranges must not
        // overlap in a valid sheet, so a row that touches one, or is merged already, is left
        // alone.
        const QList<CellRange> merged = m_sheet.mergedRanges();
        if (std::none_of(merged.begin(), merged.end(),
                         [&](const CellRange& m) { return m.intersects(span); }))
            m_sheet.merge(span);
    }
    // The print area grows downwards only, and only if it holds the list's first cell: A1:D20 with
    // a list running to row 30 becomes A1:D30. An area of whole columns already reaches the last
    // row.
    if (const std::optional<CellRange> area = printArea();
        area && area->contains(row, column) && area->lastRow < lastRow && !area->coversWholeColumns()) {
        CellRange grown = *area;
        grown.lastRow = lastRow;
        setPrintArea(grown);
    }
    m_sheet.markModified();
}

} // namespace korvel
