/*
 * Patches font names in a PDF held in memory. The last startxref leads to the cross-reference
 * table, whose offsets cut the file into objects; the new names are worked out across all of them,
 * written in, and the pieces are joined again under a recomputed table. A layout that fails a
 * check returns the input as it came, so the checks in tagged() stand before the first change. The
 * helpers find keys by plain text search and do not parse the dictionaries.
 */
#include "documents/PdfSubsetNames.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return isSpace(c) || std::strchr("()<>[]{}/%", c) != nullptr;
}

qsizetype skipSpace(const QByteArray& bytes, qsizetype i)
{
    while (i < bytes.size() && isSpace(bytes[i]))
        ++i;
    return i;
}

qsizetype skipDigits(const QByteArray& bytes, qsizetype i)
{
    while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9')
        ++i;
    return i;
}

// The name given for key in a dictionary's text, and where its slash stands; empty for none.
QByteArray nameAfter(const QByteArray& dict, const char* key, qsizetype* at = nullptr)
{
    // A key whose value is not a name, such as a reference, counts as not found, and *at then
    // keeps its old value.
    qsizetype i = dict.indexOf(key);
    if (i < 0)
        return {};
    i = skipSpace(dict, i + qsizetype(std::strlen(key)));
    if (i >= dict.size() || dict[i] != '/')
        return {};
    qsizetype end = i + 1;
    while (end < dict.size() && !isDelimiter(dict[end]))
        ++end;
    if (at)
        *at = i;
    return dict.mid(i + 1, end - i - 1);
}

// The object number of the reference given for key (the first of an array); -1 for none.
int referenceAfter(const QByteArray& dict, const char* key)
{
    qsizetype i = dict.indexOf(key);
    if (i < 0)
        return -1;
    i = skipSpace(dict, i + qsizetype(std::strlen(key)));
    if (i < dict.size() && dict[i] == '[')
        i = skipSpace(dict, i + 1);
    // Only the object number is read: "/DescendantFonts [12 0 R]" gives 12.
    const qsizetype end = skipDigits(dict, i);
    return end > i ? dict.mid(i, end - i).toInt() : -1;
}

// "ABCDEF+Name": six capital letters and a plus.
bool isSubsetName(const QByteArray& name)
{
    // Eight is six letters, the plus and at least one character of the font's own name; the size
    // test also keeps name[6] in range.
    if (name.size() < 8 || name[6] != '+')
        return false;
    return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

struct Object
{
    int number = 0;
    qint64 offset = 0;
    QByteArray bytes; // up to the next object or the table
};

} // namespace

QByteArray PdfSubsetNames::tagged(const QByteArray& pdf)
{
    // The table: "xref", one section "0 N", N entries of 20 bytes, then the trailer.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return pdf;
    const qsizetype xrefDigits = skipSpace(pdf, startxref + 9);
    const qint64 xref = pdf.mid(xrefDigits, skipDigits(pdf, xrefDigits) - xrefDigits).toLongLong();
    // A missing or unreadable number converts to 0 and is turned away here as well.
    if (xref <= 0 || xref >= startxref || pdf.mid(xref, 4) != "xref")
        return pdf;
    qsizetype p = skipSpace(pdf, xref + 4);
    qsizetype q = skipDigits(pdf, p);
    // The section must start at object 0, since below the entry at position n is taken for object
    // n.
    if (pdf.mid(p, q - p) != "0")
        return pdf;
    p = skipSpace(pdf, q);
    q = skipDigits(pdf, p);
    const int count = pdf.mid(p, q - p).toInt();
    const qsizetype entries = skipSpace(pdf, q);
    const qsizetype trailer = entries + qsizetype(count) * 20;
    // Each entry has 20 bytes, so five entries put the trailer 100 bytes after the first. This
    // bound also guarantees that the reads below get whole entries.
    if (count <= 0 || trailer > startxref || pdf.mid(skipSpace(pdf, trailer), 7) != "trailer")
        return pdf;

    QList<Object> objects;
    for (int n = 0; n < count; ++n) {
        const QByteArray entry = pdf.mid(entries + qsizetype(n) * 20, 20);
        // Ten digits, a space, five digits and a space put the type letter at index 17. Free
        // entries ("f") have no object and are skipped.
        if (entry[17] == 'n')
            objects.append({n, entry.left(10).toLongLong(), {}});
    }
    // An object's length is not stored, so it is taken to run up to the next offset, which needs
    // file order. byNumber is filled after the sort because it holds positions in this list.
    std::sort(objects.begin(), objects.end(),
              [](const Object& a, const Object& b) { return a.offset < b.offset; });
    QHash<int, qsizetype> byNumber;
    for (qsizetype k = 0; k < objects.size(); ++k) {
        Object& o = objects[k];
        const qint64 end = k + 1 < objects.size() ? objects[k + 1].offset : xref;
        // Catches two entries with the same offset and an object placed at or after the table.
        if (o.offset <= 0 || end <= o.offset)
            return pdf;
        o.bytes = pdf.mid(o.offset, end - o.offset);
        if (!o.bytes.startsWith(QByteArray::number(o.number) + " 0 obj"))
            return pdf;
        byNumber.insert(o.number, k);
    }
    // The dictionary of an object: what comes before its stream, if it has one.
    const auto dictOf = [&](int number) -> QByteArray {
        const auto it = byNumber.constFind(number);
        if (it == byNumber.constEnd())
            return {};
        const QByteArray& bytes = objects[it.value()].bytes;
        const qsizetype stream = bytes.indexOf("stream");
        return stream < 0 ? bytes : bytes.left(stream);
    };
    // The subset's name for a CID font whose descriptor names it so.
    const auto descendantName = [&](int number) -> QByteArray {
        const QByteArray dict = dictOf(number);
        const QByteArray base = nameAfter(dict, "/BaseFont");
        // A missing descriptor gives -1, for which dictOf() returns empty text, so the name comes
        // out empty without a special case.
        const QByteArray named = nameAfter(dictOf(referenceAfter(dict, "/FontDescriptor")), "/FontName");
        // mid(7) drops the tag and plus: "QHBAAA+DejaVuSans" matches a base of "DejaVuSans". A
        // base already tagged does not match, so it is not tagged twice.
        return isSubsetName(named) && named.mid(7) == base ? named : QByteArray();
    };

    // Every name found before any is changed: a font's name is checked against its
    // descendant's.
    QHash<int, QByteArray> names;
    for (const Object& o : objects) {
        const QByteArray dict = dictOf(o.number);
        // The second test is needed because "/Type /Font" is also the beginning of "/Type
        // /FontDescriptor".
        if (!dict.contains("/Type /Font") || dict.contains("/Type /FontDescriptor"))
            continue;
        // A composite font has no descriptor of its own to go by and takes the name through its
        // descendant; other fonts are looked up directly.
        const int descendant = referenceAfter(dict, "/DescendantFonts");
        const QByteArray name = descendantName(descendant >= 0 ? descendant : o.number);
        if (!name.isEmpty() && nameAfter(dict, "/BaseFont") == name.mid(7))
            names.insert(o.number, name);
    }
    bool changed = false;
    for (Object& o : objects) {
        const auto name = names.constFind(o.number);
        if (name == names.constEnd())
            continue;
        qsizetype at = 0;
        const QByteArray base = nameAfter(dictOf(o.number), "/BaseFont", &at);
        // dictOf() returns the start of the object's bytes, so a position in it is valid in
        // o.bytes too. at is the slash, hence the 1.
        o.bytes.replace(at + 1, base.size(), name.value());
        changed = true;
    }
    if (!changed)
        return pdf;

    QByteArray out = pdf.left(objects.first().offset);
    QHash<int, qint64> offsets;
    for (const Object& o : objects) {
        // Taken before the append, so it is where the object begins in the new file.
        offsets.insert(o.number, out.size());
        out += o.bytes;
    }
    const qint64 newXref = out.size();
    out += "xref\n0 " + QByteArray::number(count) + '\n';
    // The table goes by object number while the objects were written in file order. Only the ten
    // offset digits are replaced, zero-padded, so entries stay 20 bytes long and free ones are
    // copied as they are.
    for (int n = 0; n < count; ++n) {
        QByteArray entry = pdf.mid(entries + qsizetype(n) * 20, 20);
        if (const auto it = offsets.constFind(n); it != offsets.constEnd())
            entry.replace(0, 10, QByteArray::number(it.value()).rightJustified(10, '0'));
        out += entry;
    }
    // The trailer can be copied unchanged because the number of objects and their numbering are
    // the same.
    out += pdf.mid(trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

} // namespace korvel
