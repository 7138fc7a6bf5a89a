/*
 * Prints one table of export costs for a generated grid of the given number of rows: time, longest
 * stall, peak and kept memory, and progress reports. The steps share one workbook and depend on
 * their order: it is filled, saved as xlsx, drawn into a PDF and only then let go, and LibreOffice
 * converts the saved file at the end. The timed work goes through measure, which runs it inside
 * the event loop beside a short timer, while the memory figures come from Linux's /proc. The
 * caller's libxlsxwriter function writes the same cells for comparison.
 */
#include "documents/bench/ExportTable.h"

#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/SheetRenderer.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

const QStringList Titles{u"№"_s, u"Дата приема"_s, u"Аппарат"_s, u"Клиент"_s, u"Мастер"_s, u"Цена"_s};
const QList<int> Widths{50, 80, 210, 170, 110, 70};
const QList<ColumnType> Types{ColumnType::Key,  ColumnType::Date, ColumnType::Text,
                              ColumnType::Text, ColumnType::Text, ColumnType::Real};

// The grid's cells made as they are asked for, texts repeating as in a real register: a
// model that held a million rows of items would itself outweigh what is measured.
class GeneratedGrid final : public QAbstractTableModel
{
public:
    explicit GeneratedGrid(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }
    // A value follows from the row number and the default locale alone, so nothing is stored. Row
    // 3300, for instance, gives number 3301, the date 1300 days after 1 January 2020 as text,
    // device 0, client 300 and price 1500.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
        case 0:
            return qlonglong(r + 1);
        case 1:
            return QLocale().toString(QDate(2020, 1, 1).addDays(r % 2000), QLocale::ShortFormat);
        case 2:
            return u"Телевизор Рубин %1"_s.arg(r % 300);
        case 3:
            return u"Клиент %1"_s.arg(r % 3000);
        case 4:
            return u"Петров С.Н."_s;
        default:
            return 1500.0 + r % 100;
        }
    }

private:
    int m_rows;
};

// The resident set in MiB: now, or at its peak since the last reset.
double residentMiB(const char* field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The field is named with its colon. From "VmRSS: 204800 kB" the name, the blanks and the unit
    // are taken off, and 204800 / 1024 gives 200 MiB. A missing field gives 0, as does a file that
    // cannot be opened.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the present resident set, so that the next
// peak read is not one left by an earlier step.
void resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Figure
{
    double ms = 0;
    double longestMs = 0;
    double peakMiB = 0; // above the resident set before
    double keptMiB = 0; // still resident after
    long long reports = 0;
};

// The work runs from a single shot inside the loop below, so tick can fire whenever the work
// handles events. The longest gap between ticks is the stall: work of 300 ms that handles events
// only at 100 and 250 ms has gaps of about 100, 150 and 50, and 150 is reported. Work that handles
// none stalls for its whole length.
Figure measure(const std::function<void()>& work)
{
    const double before = residentMiB("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    Figure f;
    bool done = false;
    qint64 begun = 0;
    QTimer::singleShot(0, [&] {
        begun = clock.nsecsElapsed();
        work();
        f.ms = double(clock.nsecsElapsed() - begun) / 1e6;
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // No tick closes the stretch from the last one to the end, so it is compared here.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    f.longestMs = double(longest) / 1e6;
    f.peakMiB = residentMiB("VmHWM:") - before;
    return f;
}

void line(const char* what, const Figure& f)
{
    std::printf("| %-46s | %10.0f | %8.1f | %8.0f | %8.0f | %8lld |\n", what, f.ms, f.longestMs, f.peakMiB,
                f.keptMiB, f.reports);
}

} // namespace

void ExportTable::print(int rows, const Yardstick& libxlsxwriter)
{
    const GeneratedGrid model(rows);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(u"export.xlsx"_s);
    std::printf("\nThe archive's exports at %d rows (ms; MiB of resident memory):\n", rows);
    std::printf("| %-46s | %10s | %8s | %8s | %8s | %8s |\n", "what", "time", "stall", "peak", "kept",
                "progress");

    // One counter serves the fill, the save and the PDF; std::exchange zeroes it after each, or a
    // line would include the reports of the step before.
    long long reports = 0;
    MainTableExport exporter([&dir] { return std::make_unique<OoxmlSpreadsheet>(dir.path()); });
    exporter.setProgress([&reports](int, const QString&) { ++reports; });
    auto sheet = std::make_unique<OoxmlSpreadsheet>(dir.path());
    // The kept figures are all taken against this one base and so carry over from step to step,
    // while a peak is set against the memory just before its own step.
    const double base = residentMiB("VmRSS:");
    Figure fill = measure([&] {
        sheet->addWorkbook();
        exporter.fill(*sheet, model, Titles, Widths, Types, 4); // the archive
    });
    fill.reports = std::exchange(reports, 0);
    fill.keptMiB = residentMiB("VmRSS:") - base;
    line("xlsx: the workbook filled", fill);
    sheet->setWriteProgress(exporter.fileProgress());
    Figure save = measure([&] { sheet->saveAs(xlsx); });
    save.reports = std::exchange(reports, 0);
    save.keptMiB = residentMiB("VmRSS:") - base;
    line("xlsx: the file written", save);
    // The layout of every page comes first, then the pages are drawn and the file is written.
    double layoutMs = 0;
    Figure pdf = measure([&] {
        QElapsedTimer clock;
        clock.start();
        const SheetRenderer renderer(sheet->workbook());
        layoutMs = double(clock.nsecsElapsed()) / 1e6;
        renderer.writePdf(dir.filePath(u"export.pdf"_s), exporter.fileProgress());
    });
    pdf.reports = std::exchange(reports, 0);
    pdf.keptMiB = residentMiB("VmRSS:") - base;
    line("PDF: laid out and drawn from the workbook", pdf);
    std::printf("| %-46s | %10.0f | %8s | %8s | %8s | %8s |\n", "  of which the layout of all pages",
                layoutMs, "", "", "", "");
    // The renderer drew from this workbook, so it cannot be let go any sooner.
    sheet.reset();
    Figure after;
    after.keptMiB = residentMiB("VmRSS:") - base;
    line("kept once the workbook is let go", after);

    const QString yardstickFile = dir.filePath(u"yardstick.xlsx"_s);
    const Figure constant = measure([&] { libxlsxwriter(model, QFile::encodeName(yardstickFile)); });
    line("libxlsxwriter, constant memory: the same cells", constant);

    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        std::printf("| %-46s |\n", "LibreOffice: soffice is not on PATH");
        return;
    }
    auto convert = [&](const QString& file) {
        QProcess p;
        p.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(dir.filePath(u"lo"_s)).toString(),
                          u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s,
                          dir.filePath(u"lo-out"_s), file});
        p.waitForFinished(-1);
    };
    // The first start makes LibreOffice's profile; a desk converts with one made long ago.
    const QString small = dir.filePath(u"small.xlsx"_s);
    libxlsxwriter(GeneratedGrid(10), QFile::encodeName(small));
    convert(small);
    Figure lo = measure([&] { convert(xlsx); });
    rusage children{};
    // measure sees only this process, so the peak is replaced by that of the children. ru_maxrss
    // is in KiB on Linux and belongs to the largest child waited for, not to their sum; the small
    // conversion above counts among them.
    getrusage(RUSAGE_CHILDREN, &children);
    lo.peakMiB = double(children.ru_maxrss) / 1024;
    lo.longestMs = 0; // another process: the window is not its to keep
    line("LibreOffice converting the xlsx to PDF", lo);
}

} // namespace korvel
