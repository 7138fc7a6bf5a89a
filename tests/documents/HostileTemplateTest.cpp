// Templates are files anyone can replace in the program folder. A damaged or malicious one
// is refused with a message naming it, or, where it is harmless, filled in as usual; it never
// takes the memory or the time its size would suggest.

#include "core/Exception.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/XlsxWorkbook.h"
#include "documents/ZipPackage.h"
#include "tests/documents/WorkbookFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h, whose types it uses
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace korvel;
using korvel::test::scripted;
using korvel::test::WorkbookFixture;

namespace {

// A zip archive written by hand, so that an entry can hold any deflate stream.
class ZipWriter
{
public:
    // Method 0 keeps the bytes as they are, so one length serves as both sizes and the checksum is
    // computed here from the data itself.
    void addStored(const QString& name, const QByteArray& data)
    {
        add(name, 0, data,
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()))),
            quint32(data.size()));
    }
    // The stream must be raw deflate without a zlib header. The checksum and size describe the
    // inflated data and are written exactly as given, unchecked, so a test can make the directory
    // claim something else, such as 100 bytes for a much longer sheet.
    void addDeflated(const QString& name, const QByteArray& stream, quint32 crc, quint32 size)
    {
        add(name, 8, stream, crc, size);
    }
    // Puts the local entries first, then the central directory, then the end record that points
    // back to it. A failed open ends only this method, as QVERIFY merely returns; the test is
    // marked failed but its caller goes on.
    void write(const QString& path)
    {
        QByteArray out = m_local;
        // Taken before the directory is appended: the length of the local part is exactly where
        // the directory will begin.
        const quint32 directoryOffset = quint32(out.size());
        out += m_central;
        append32(out, 0x06054b50);
        append16(out, 0);
        append16(out, 0);
        // The count goes in twice, for this disk and for the whole archive; with a single disk
        // they are equal.
        append16(out, m_count);
        append16(out, m_count);
        append32(out, quint32(m_central.size()));
        append32(out, directoryOffset);
        append16(out, 0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(out);
    }

private:
    // Zip numbers are little-endian whatever the machine, so the low byte goes first: 0x0800
    // becomes 00 08.
    static void append16(QByteArray& out, quint32 v)
    {
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    // Low half first, to keep the whole number little-endian: 0x04034b50 becomes 50 4B 03 04, the
    // "PK" mark of a local entry.
    static void append32(QByteArray& out, quint32 v)
    {
        append16(out, v & 0xFFFF);
        append16(out, v >> 16);
    }
    // Records one entry in both places, with the same checksum and sizes, so the local header and
    // the directory never disagree with each other even when both are untrue.
    void add(const QString& name, quint16 method, const QByteArray& data, quint32 crc, quint32 size)
    {
        const QByteArray n = name.toUtf8();
        // Must be read before the local header is appended, since the directory has to point at
        // the start of that header.
        const quint32 offset = quint32(m_local.size());
        // The two headers share a run of fields from the version needed to the extra-field length.
        // The central one has one more version field in front, and comment length, disk,
        // attributes and offset behind.
        const auto header = [&](QByteArray& out, bool central) {
            append32(out, central ? 0x02014b50 : 0x04034b50);
            if (central)
                append16(out, 20);
            append16(out, 20);
            append16(out, 0x0800); // UTF-8 names
            append16(out, method);
            append16(out, 0);
            append16(out, 0x21); // 1980-01-01
            append32(out, crc);
            // The compressed size is the real one, so a reader can still find the next entry; only
            // the inflated size on the next line is the caller's claim.
            append32(out, quint32(data.size()));
            append32(out, size);
            append16(out, quint32(n.size()));
            append16(out, 0);
            if (central) {
                append16(out, 0);
                append16(out, 0);
                append16(out, 0);
                append32(out, 0);
                append32(out, offset);
            }
            out += n;
        };
        header(m_local, false);
        m_local += data;
        header(m_central, true);
        ++m_count;
    }

    // Local headers, each followed by its data; the offsets stored in the directory are positions
    // in this buffer, so nothing may be put in front of it.
    QByteArray m_local;
    QByteArray m_central;
    quint16 m_count = 0;
};

// A raw deflate stream of `megabytes` MiB of zero bytes, made of one flushed megabyte
// repeated: the flush resets the history, so the copies stand on their own.
QByteArray zeroStream(quint32 megabytes, quint32& crc)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    // Negative window bits ask for raw deflate, without the zlib header and trailer, which is the
    // form a zip entry holds.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // 64 KiB is ample for the output: a megabyte of zeros shrinks to roughly a kilobyte.
    QByteArray chunk(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(chunk.data());
    z.avail_out = uInt(chunk.size());
    // A full flush ends on a byte boundary and leaves the stream open, with no block marked as
    // final. Z_FINISH would mark one, and an inflater would stop after the first megabyte.
    deflate(&z, Z_FULL_FLUSH);
    // avail_out is what was left unused, so the difference is the length actually written.
    chunk.resize(chunk.size() - qsizetype(z.avail_out));
    deflateEnd(&z);

    QByteArray stream;
    stream.reserve(chunk.size() * megabytes + 2);
    const uLong megabyteCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(zeros.size()));
    uLong total = 0;
    for (quint32 i = 0; i < megabytes; ++i) {
        stream += chunk;
        // Derives the checksum of the joined data from the two checksums and the length of the
        // second piece, so gigabytes of zeros are never built or hashed. The starting value 0 is
        // the checksum of no data.
        total = crc32_combine(total, megabyteCrc, 1 << 20);
    }
    // The length is given because the second byte is zero and would otherwise end the string
    // early.
    stream += QByteArray("\x03\x00", 2); // the final, empty block
    crc = quint32(total);
    return stream;
}

// Compresses everything in a single call, which works because the output buffer is sized for the
// worst case with some bytes to spare; the unused tail is cut off afterwards.
QByteArray rawDeflate(const QByteArray& data)
{
    QByteArray out(qsizetype(compressBound(uLong(data.size()))) + 64, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    return out;
}

// The content is inserted as it stands, so callers pass finished markup, with any cols element
// ahead of sheetData.
QByteArray sheetWith(const QByteArray& inside)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
           inside + "</worksheet>";
}

// An inline string carries its text within the cell, so the sheet needs no entry in a shared
// string table. Neither argument is escaped; both must be free of markup characters.
QByteArray textCell(const char* reference, const char* text)
{
    return QByteArray(R"(<c r=")") + reference + R"(" t="inlineStr"><is><t>)" + text + "</t></is></c>";
}

// The highest memory use of the process so far, which never goes down. Tests therefore compare two
// readings: the difference is how far the peak rose in between, and it is zero if memory stayed
// under an earlier peak.
long peakMemoryKb()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
        return -1;
    return long(counters.PeakWorkingSetSize / 1024);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

// A generator wired to record what it reports. The callbacks hold a pointer to this object, so it
// must stay where it was constructed and not be copied or moved.
struct Generation
{
    // The factory keeps its own copy of the folder, because the reference passed in may be gone by
    // the time a spreadsheet is created.
    explicit Generation(const QString& programFolder)
        : generator(programFolder, [programFolder] {
              return std::make_unique<OoxmlSpreadsheet>(OoxmlSpreadsheet::defaultOutputFolder(programFolder));
          })
    {
        generator.setBusy([this](bool busy) { busyCalls << busy; });
        generator.setProgress([this](int percent, const QString&) { percents << percent; });
        // Does nothing by default; aLoneCellAtTheLastPlaceCostsOneStep puts a counter in its
        // place.
        generator.setProcessEvents([] {});
    }

    // Without arguments the order has no parts. The part name can be chosen so that a test can
    // pass one that looks like a template command.
    DocumentGenerator::Order order(int parts = 0, const QString& partName = u"деталь"_s) const
    {
        DocumentGenerator::Order o;
        // "154" is the value the tests look for in a cell that held [DocNum]; other codes give
        // different text, so a mix-up would show.
        o.attributes = [](int code) { return code == 21 ? u"154"_s : code == 0 ? u"7"_s : u"знач"_s; };
        o.parts = [parts, partName] {
            QList<MacroExpander::Part> list;
            // Each part costs 10.0, which a price cell is expected to show as "10".
            for (int i = 0; i < parts; ++i)
                list.append({partName, 10.0});
            return list;
        };
        o.currencySuffix = u" руб."_s;
        return o;
    }

    DocumentGenerator generator;
    QList<bool> busyCalls;
    QList<int> percents;
};

} // namespace

// All tests write their template to the same path in one temporary folder, so each has to plant
// its own before generating. Functions ending in _data supply the rows for the test of the same
// name.
class HostileTemplateTest : public QObject
{
    Q_OBJECT

private:
    QString templatePath() const { return m_program.filePath(u"Documents/Getting.xltx"_s); }

    // The fixture's template with the sheet replaced.
    void writeTemplateWithSheet(const QByteArray& sheet)
    {
        QDir().mkpath(m_program.filePath(u"Documents"_s));
        // The ordinary template is written first, mainly to obtain its parts; the same file is
        // then overwritten with the sheet exchanged.
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(templatePath());
        parts[u"xl/worksheets/sheet1.xml"_s] = sheet;
        WorkbookFixture::writeParts(templatePath(), parts);
    }

    // The fixture's parts stored, plus one entry of the caller's.
    void writeTemplateWithEntry(const QString& name, const QByteArray& stream, quint32 crc, quint32 size)
    {
        // The folder must exist before the fixture can create the file; mkpath also succeeds when
        // it is already there.
        QDir().mkpath(m_program.filePath(u"Documents"_s));
        const QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(templatePath());
        ZipWriter zip;
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            if (it.key() != name)
                zip.addStored(it.key(), it.value());
        // The fixture's own entry of this name was skipped above, so the archive holds the name
        // once, with the caller's stream.
        zip.addDeflated(name, stream, crc, size);
        zip.write(templatePath());
    }

    // Generation refuses the template with a DocumentError naming it; nothing is shown.
    QString refusal(Generation& g)
    {
        // Stays empty if nothing is thrown, and then the check for the path fails, so a template
        // that is accepted by mistake does not pass.
        QString message;
        try {
            g.generator.generate(DocumentGenerator::Getting, g.order());
        } catch (const DocumentError& e) {
            message = e.message();
        }
        // QVERIFY and QCOMPARE leave by a plain return, which a function returning QString does
        // not allow; the lambda gives them a void function to leave. After a failure here the
        // message is still returned and the caller's own checks run too.
        [&] {
            QVERIFY2(message.contains(QDir::toNativeSeparators(templatePath())), qPrintable(message));
            // The busy state must be released even though generation ended with an exception.
            QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
            QVERIFY(scripted().openedUrls.isEmpty());
            // init() removed this folder before the test, so its presence would mean that the
            // refused run had created it.
            QVERIFY(!QDir(m_program.filePath(u"Output"_s)).exists());
        }();
        return message;
    }

    QTemporaryDir m_program;

private slots:
    // Runs before every test and every data row. It clears the record of opened addresses and the
    // output, on which refusal() relies, but leaves the last template in place.
    void init()
    {
        scripted().clear();
        QDir(m_program.filePath(u"Output"_s)).removeRecursively();
    }

    void aHugeUnusedPartIsCopiedWithoutInflating()
    {
        quint32 crc = 0;
        const QByteArray bomb = zeroStream(3 * 1024, crc); // 3 GiB of zeros in about 3 MB
        QVERIFY(bomb.size() < 4 << 20);
        // The literal is unsigned because 3 GiB, 3221225472, is beyond a signed int but fits the
        // 32-bit size field.
        writeTemplateWithEntry(u"xl/media/zeros.bin"_s, bomb, crc, 3u << 30);

        // Read after the stream has been built, so the cost of making it is not charged to the
        // generator.
        const long before = peakMemoryKb();
        QElapsedTimer timer;
        timer.start();
        Generation g(m_program.path());
        const QString shown = g.generator.generate(DocumentGenerator::Getting, g.order());
        QVERIFY(QFileInfo::exists(shown));
        // Inflating the part would add about 3072 MB, so a limit of 200 MB tells the two cases
        // apart with plenty of room for ordinary work.
        QVERIFY2(peakMemoryKb() - before < 200L * 1024,
                 qPrintable(u"%1 MB more"_s.arg((peakMemoryKb() - before) / 1024)));
        QVERIFY(timer.elapsed() < 30000);

        // The part went into the document as it was, and is still refused when asked for.
        const ZipPackage document = ZipPackage::read(shown);
        QVERIFY(document.contains(u"xl/media/zeros.bin"_s));
        QVERIFY_THROWS_EXCEPTION(DocumentError, document.part(u"xl/media/zeros.bin"_s));
        XlsxWorkbook book;
        book.open(shown);
        QCOMPARE(book.cellText(1, 2), u"154"_s); // the fixture's "[DocNum]" in B1
    }

    // The same stream as in the unused part, but now in the sheet, which has to be read: here the
    // size must lead to refusal, before memory is spent on it.
    void aHugeSheetIsRefused()
    {
        quint32 crc = 0;
        const QByteArray bomb = zeroStream(3 * 1024, crc);
        writeTemplateWithEntry(u"xl/worksheets/sheet1.xml"_s, bomb, crc, 3u << 30);
        const long before = peakMemoryKb();
        Generation g(m_program.path());
        const QString message = refusal(g);
        QVERIFY2(message.contains(u"xl/worksheets/sheet1.xml"_s) && message.contains(u"больше 256 МБ"_s),
                 qPrintable(message));
        QVERIFY(peakMemoryKb() - before < 200L * 1024);
    }

    void aSheetCompressedBeyondReasonIsRefused()
    {
        // 20 MB, under the size cap, but blanks compress a thousandfold.
        const QByteArray sheet = sheetWith("<sheetData/>" + QByteArray(20 << 20, ' '));
        writeTemplateWithEntry(
            u"xl/worksheets/sheet1.xml"_s, rawDeflate(sheet),
            quint32(crc32(0, reinterpret_cast<const Bytef*>(sheet.constData()), uInt(sheet.size()))),
            quint32(sheet.size()));
        Generation g(m_program.path());
        const QString message = refusal(g);
        QVERIFY2(message.contains(u"сжата слишком сильно"_s), qPrintable(message));
    }

    // The sheet is over 6000 bytes, 1000 rows of six characters plus the wrapping, but the
    // directory says 100. The checksum is right for the full data, so only the length is untrue.
    void aPartLongerThanItsDirectorySaysIsRefused()
    {
        const QByteArray sheet =
            sheetWith("<sheetData>" + QByteArray("<row/>").repeated(1000) + "</sheetData>");
        writeTemplateWithEntry(
            u"xl/worksheets/sheet1.xml"_s, rawDeflate(sheet),
            quint32(crc32(0, reinterpret_cast<const Bytef*>(sheet.constData()), uInt(sheet.size()))), 100);
        Generation g(m_program.path());
        const QString message = refusal(g);
        QVERIFY2(message.contains(u"xl/worksheets/sheet1.xml"_s), qPrintable(message));
    }

    // The second column is text the refusal must contain: mostly the offending number or reference
    // itself, otherwise the word for columns that the message about bad column ranges uses.
    void placesBeyondTheSheetAreRefused_data()
    {
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<QString>("named");
        QTest::newRow("row 2147483647")
            << "<sheetData><row r=\"2147483647\">" + textCell("A2147483647", "x") + "</row></sheetData>"
            << u"2147483647"_s;
        // The last row is 1048576, so this is the nearest value that must fail.
        QTest::newRow("row one past the last")
            << QByteArray("<sheetData><row r=\"1048577\"/></sheetData>") << u"1048577"_s;
        // The number has to be refused as a whole; reading only the leading digit would quietly
        // accept row 7.
        QTest::newRow("row no number") << QByteArray("<sheetData><row r=\"7x\"/></sheetData>") << u"7x"_s;
        // A row without a number comes right after the one before it: 1048576 + 1 = 1048577, which
        // the file never spells out but the message must.
        QTest::newRow("row implied past the last")
            << QByteArray("<sheetData><row r=\"1048576\"/><row/></sheetData>") << u"1048577"_s;
        // The row agrees with its parent, leaving the column as the only error. Twenty letters in
        // base 26 exceed even 64 bits, so the column cannot simply be computed and compared with
        // the limit afterwards.
        QTest::newRow("twenty column letters")
            << "<sheetData><row r=\"1048575\">" + textCell("AAAAAAAAAAAAAAAAAAAA1048575", "x") +
                   "</row></sheetData>"
            << u"AAAAAAAAAAAAAAAAAAAA1048575"_s;
        // Read into 32 bits, the row would wrap round to 1048575.
        QTest::newRow("row digits past 32 bits")
            << "<sheetData><row r=\"1048575\">" + textCell("A4296015871", "x") + "</row></sheetData>"
            << u"A4296015871"_s;
        // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column; XFE is 16385.
        QTest::newRow("column one past XFD")
            << "<sheetData><row r=\"1\">" + textCell("XFE1", "x") + "</row></sheetData>" << u"XFE1"_s;
        // The second cell has no reference and so takes the column after XFD, 16385, which the
        // message gives as a number.
        QTest::newRow("column implied past XFD")
            << "<sheetData><row r=\"1\">" + textCell("XFD1", "x") +
                   "<c t=\"inlineStr\"><is><t>y</t></is></c>" + "</row></sheetData>"
            << u"16385"_s;
        QTest::newRow("col without min")
            << QByteArray(R"(<cols><col max="3" width="5"/></cols><sheetData/>)") << u"столбцов"_s;
        QTest::newRow("col min past max")
            << QByteArray(R"(<cols><col min="4" max="3" width="5"/></cols><sheetData/>)") << u"столбцов"_s;
        QTest::newRow("col past XFD")
            << QByteArray(R"(<cols><col min="1" max="16385" width="5"/></cols><sheetData/>)") << u"16385"_s;
        // Each range is valid alone, but column 3 belongs to both.
        QTest::newRow("cols overlapping")
            << QByteArray(R"(<cols><col min="1" max="3"/><col min="3" max="4"/></cols><sheetData/>)")
            << u"столбцов"_s;
    }
    void placesBeyondTheSheetAreRefused()
    {
        QFETCH(QByteArray, inside);
        QFETCH(QString, named);
        writeTemplateWithSheet(sheetWith(inside));
        Generation g(m_program.path());
        QElapsedTimer timer;
        timer.start();
        const QString message = refusal(g);
        QVERIFY2(message.contains(named), qPrintable(message));
        // A generous limit for a slow machine, yet one that stepping through two billion rows
        // would be likely to break.
        QVERIFY(timer.elapsed() < 10000);
    }

    // Two filled cells at opposite corners of the sheet. The work must follow the number of cells
    // present, not the billions of places between them.
    void aLoneCellAtTheLastPlaceCostsOneStep()
    {
        writeTemplateWithSheet(sheetWith("<sheetData><row r=\"1\">" + textCell("A1", "[DocNum]") +
                                         "</row><row r=\"1048576\">" + textCell("XFD1048576", "[DocNum]") +
                                         "</row></sheetData>"));
        int expansions = 0;
        Generation g(m_program.path());
        g.generator.setProcessEvents([&expansions] { ++expansions; });
        QElapsedTimer timer;
        timer.start();
        const QString shown = g.generator.generate(DocumentGenerator::Getting, g.order());
        QVERIFY(timer.elapsed() < 10000);
        // One call for each of the two cells; a call for every row would give over a million.
        QCOMPARE(expansions, 2);
        // The exact list also shows that no progress is reported for the empty rows in between.
        QCOMPARE(g.percents, (QList<int>{0, 0, 100, 0, 0}));
        XlsxWorkbook book;
        book.open(shown);
        QCOMPARE(book.cellText(1, 1), u"154"_s);
        QCOMPARE(book.cellText(CellRange::MaxRow, CellRange::MaxColumn), u"154"_s);
    }

    // The command sits in A1, and the other columns give the text expected afterwards in A2 and
    // A3: "[DocNum]" where the row was skipped, "154" where it was filled in.
    void skipCountsAreKeptWithinTheSheet_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("row2");
        QTest::addColumn<QString>("row3");
        // From row 1 this skip leads to 2147483647, and one further step would overflow an int;
        // the next case overflows on the first addition. Both must simply skip the rest of the
        // sheet.
        QTest::newRow("near the largest int")
            << u"[SkipStrings]=2147483646"_s << u"[DocNum]"_s << u"[DocNum]"_s;
        QTest::newRow("largest int") << u"[SkipStrings]=2147483647"_s << u"[DocNum]"_s << u"[DocNum]"_s;
        QTest::newRow("one") << u"[SkipStrings]=1"_s << u"[DocNum]"_s << u"154"_s;
        QTest::newRow("negative skips nothing") << u"[SkipStrings]=-5"_s << u"154"_s << u"154"_s;
        QTest::newRow("smallest int") << u"[SkipStrings]=-2147483648"_s << u"154"_s << u"154"_s;
    }
    void skipCountsAreKeptWithinTheSheet()
    {
        QFETCH(QString, command);
        QFETCH(QString, row2);
        QFETCH(QString, row3);
        writeTemplateWithSheet(
            sheetWith("<sheetData><row r=\"1\">" + textCell("A1", command.toUtf8().constData()) +
                      "</row><row r=\"2\">" + textCell("A2", "[DocNum]") + "</row><row r=\"3\">" +
                      textCell("A3", "[DocNum]") + "</row></sheetData>"));
        Generation g(m_program.path());
        QElapsedTimer timer;
        timer.start();
        const QString shown = g.generator.generate(DocumentGenerator::Getting, g.order());
        QVERIFY(timer.elapsed() < 10000);
        XlsxWorkbook book;
        book.open(shown);
        // The command itself does not remain in the finished document, even when its count is
        // absurd.
        QCOMPARE(book.cellText(1, 1), QString());
        QCOMPARE(book.cellText(2, 1), row2);
        QCOMPARE(book.cellText(3, 1), row3);
        // A skip far past the end must not push the reported percentage out of its range.
        QVERIFY(
            std::all_of(g.percents.cbegin(), g.percents.cend(), [](int p) { return p >= 0 && p <= 100; }));
    }

    void partsNamedLikeAListAreNotExpandedAgain()
    {
        // Each part written would start the list again a row further down, to the last row.
        writeTemplateWithSheet(sheetWith("<sheetData><row r=\"1\">" + textCell("A1", "[DropDownDetailList]") +
                                         textCell("B1", "[DropDownDetailPrice]") +
                                         "</row><row r=\"1048576\">" + textCell("A1048576", "конец") +
                                         "</row></sheetData>"));
        Generation g(m_program.path());
        QElapsedTimer timer;
        timer.start();
        // A thousand parts, each bearing the name of the list command, so every name written looks
        // like the start of a new list.
        const QString shown =
            g.generator.generate(DocumentGenerator::Getting, g.order(1000, u"[DropDownDetailList]"_s));
        QVERIFY(timer.elapsed() < 20000);
        XlsxWorkbook book;
        book.open(shown);
        // The name stays as literal text in the last row of the list.
        QCOMPARE(book.cellText(1000, 1), u"[DropDownDetailList]"_s);
        QCOMPARE(book.cellText(1000, 2), u"10"_s);
        // The row after the thousandth part is empty, so the list was written once and ended
        // there.
        QCOMPARE(book.cellText(1001, 1), QString());
        // The text in the last row has neither been overwritten by the list nor moved.
        QCOMPARE(book.cellText(1048576, 1), u"конец"_s);
    }

    // Three parts starting at row 1048575 would need rows up to 1048577, one more than there are.
    // refusal() cannot be used, because its order has no parts and the list would be empty.
    void aListCannotRunPastTheLastRow()
    {
        writeTemplateWithSheet(sheetWith("<sheetData><row r=\"1048575\">" +
                                         textCell("C1048575", "[DropDownDetailList]") +
                                         "</row></sheetData>"));
        Generation g(m_program.path());
        QString message;
        try {
            g.generator.generate(DocumentGenerator::Getting, g.order(3));
        } catch (const DocumentError& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(u"выходит за пределы листа"_s) &&
                     message.contains(QDir::toNativeSeparators(templatePath())),
                 qPrintable(message));
        QVERIFY(scripted().openedUrls.isEmpty());
        QCOMPARE(g.busyCalls, (QList<bool>{true, false}));
    }

    // A drawing's relationships may name anything. What is not an image in the package is
    // not drawn, nothing outside the package is read, and a barcode still goes onto the sheet.
    void picturesThatPointAnywhereAreLeftOut_data()
    {
        // Names the relationships part to replace; the second column becomes its entire content,
        // so the fixture's own relationships in that part are gone.
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("relationship");
        const QByteArray image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
        const QByteArray drawing =
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
        const QString drawingRels = u"xl/drawings/_rels/drawing1.xml.rels"_s;
        const QString sheetRels = u"xl/worksheets/_rels/sheet1.xml.rels"_s;
        // Without a mode the attribute is left out, which means a target inside the package.
        const auto rel = [](const QByteArray& id, const QByteArray& type, const QByteArray& target,
                            const QByteArray& mode = {}) {
            return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"" +
                   (mode.isEmpty() ? QByteArray() : " TargetMode=\"" + mode + "\"") + "/>";
        };
        // The drawing lies two folders deep, so four steps up lead beyond the root of the package.
        QTest::newRow("image above the package")
            << drawingRels << rel("rId1", image, "../../../../etc/passwd");
        QTest::newRow("image at an absolute path") << drawingRels << rel("rId1", image, "/etc/passwd");
        QTest::newRow("image outside, linked")
            << drawingRels << rel("rId1", image, "file:///etc/passwd", "External");
        QTest::newRow("image missing") << drawingRels << rel("rId1", image, "../media/none.png");
        // The target exists in the package but is XML, so being present is not enough to count as
        // an image.
        QTest::newRow("image is the drawing itself") << drawingRels << rel("rId1", image, "drawing1.xml");
        QTest::newRow("drawing above the package")
            << sheetRels << rel("rId2", drawing, "../../../../tmp/drawing.xml");
        QTest::newRow("drawing is the sheet") << sheetRels << rel("rId2", drawing, "sheet1.xml");
        // This resolves to a part at the package root that is well-formed XML but not a drawing.
        QTest::newRow("drawing is the content types")
            << sheetRels << rel("rId2", drawing, "../../[Content_Types].xml");
        // Leaves the sheet's relationships empty, so its reference to a drawing leads nowhere.
        QTest::newRow("drawing not named") << sheetRels << QByteArray();
    }
    void picturesThatPointAnywhereAreLeftOut()
    {
        QFETCH(QString, part);
        QFETCH(QByteArray, relationship);
        QDir().mkpath(m_program.filePath(u"Documents"_s));
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(templatePath());
        parts[part] =
            R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
            relationship + "</Relationships>";
        WorkbookFixture::writeParts(templatePath(), parts);

        XlsxWorkbook book;
        book.open(templatePath());
        QVERIFY(book.pictures().isEmpty());
        SheetPicture barcode;
        barcode.row = 2;
        barcode.column = 2;
        barcode.width = 80;
        barcode.height = 30;
        // Only the signature is that of a real PNG; the rest is filler, compared byte for byte
        // after reloading.
        barcode.image = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest of the picture";
        book.addPicture(barcode);
        const QString saved = m_program.filePath(u"pictures.xlsx"_s);
        book.save(saved);

        XlsxWorkbook back;
        back.open(saved);
        const QList<SheetPicture> pictures = back.pictures();
        // Only the barcode comes back: the broken picture neither reappears on saving nor prevents
        // the new one.
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0].row, 2);
        QCOMPARE(pictures[0].column, 2);
        QCOMPARE(pictures[0].image, barcode.image);
        // The template's own parts stay as they were.
        const ZipPackage package = ZipPackage::read(saved);
        // A sheet may hold one drawing element, so the barcode must not bring a second beside the
        // one already there.
        QCOMPARE(package.part(u"xl/worksheets/sheet1.xml"_s).count("<drawing "), 1);
        QCOMPARE(package.part(u"xl/media/image1.png"_s), WorkbookFixture::pictureBytes());
    }

    void aDrawingThatIsNoXmlIsRefused()
    {
        QDir().mkpath(m_program.filePath(u"Documents"_s));
        QMap<QString, QByteArray> parts = WorkbookFixture::writeTemplate(templatePath());
        parts[u"xl/drawings/drawing1.xml"_s] = "<xdr:wsDr><unclosed";
        WorkbookFixture::writeParts(templatePath(), parts);
        XlsxWorkbook book;
        book.open(templatePath());
        // The first round reads the pictures, the second adds one to the same workbook. Both must
        // be refused, so a failed read may not leave the workbook looking as if it simply had no
        // drawing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Declared inside the loop, so the message of the first round cannot satisfy the
            // checks of the second.
            QString message;
            try {
                if (attempt == 0)
                    book.pictures();
                else
                    book.addPicture({2, 2, 0, 0, 10, 10, QByteArray("\x89PNG\r\n\x1a\n", 8)});
            } catch (const DocumentError& e) {
                message = e.message();
            }
            QVERIFY2(message.contains(u"xl/drawings/drawing1.xml"_s) &&
                         message.contains(QDir::toNativeSeparators(templatePath())),
                     qPrintable(message));
        }
    }

    // An oversized image is dropped while the workbook stays usable, unlike an oversized sheet,
    // without which there is no document to fill in.
    void aHugeImageIsLeftOutWithoutInflating()
    {
        quint32 crc = 0;
        const QByteArray bomb = zeroStream(3 * 1024, crc);
        writeTemplateWithEntry(u"xl/media/image1.png"_s, bomb, crc, 3u << 30);
        const long before = peakMemoryKb();
        XlsxWorkbook book;
        book.open(templatePath());
        QVERIFY(book.pictures().isEmpty());
        QVERIFY(peakMemoryKb() - before < 200L * 1024);
    }
};

KORVEL_TEST_MAIN(HostileTemplateTest)
#include "HostileTemplateTest.moc"
