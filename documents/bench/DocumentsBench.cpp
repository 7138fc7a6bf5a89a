// Timings of the documents: the main grid's export (rows x six columns, saved as .xlsx) beside
// libxlsxwriter writing the same cells, the export as the program runs it (status bar
// progress), the firm and type lists, and one receipt on issue filled from the delivered
// template, then drawn into a PDF by the program beside LibreOffice converting the same file
// (wall time, as most of LibreOffice's work is in a process of its own). Run with the working directory
// anywhere; the template is read from the source tree. The ratios at the end compare CPU times taken in this
// one run, each the least of three repetitions, as other work on the machine only ever adds to a time.
// At the end a table of the archive's exports at 100,000 rows (--orders=N for another size;
// --table-only for the table alone), after a document command timed from the menu to the preview
// (--document-command for that alone).

#include "app/StatusPanel.h"
#include "data/Database.h"
#include "data/Interaction.h"
#include "data/OrderSummaryCode.h"
#include "data/Schema.h"
#include "documents/DocumentGenerator.h"
#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"
#include "documents/ReferenceListExport.h"
#include "documents/SheetRenderer.h"
#include "documents/bench/DocumentCommand.h"
#include "documents/bench/ExportTable.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

const QStringList Titles{u"№"_s, u"Дата приема"_s, u"Аппарат"_s, u"Клиент"_s, u"Мастер"_s, u"Цена"_s};
const QList<int> Widths{50, 80, 210, 170, 110, 70};
const QList<ColumnType> Types{ColumnType::Key,  ColumnType::Date, ColumnType::Text,
                              ColumnType::Text, ColumnType::Text, ColumnType::Real};

// Texts repeat as in a real register (300 devices, 3000 clients), or every row's are its own.
std::unique_ptr<QStandardItemModel> grid(int rows, bool distinct)
{
    // The model is built at its full size of rows by six, so setItem below only fills places that
    // exist and never has to grow the model.
    auto model = std::make_unique<QStandardItemModel>(rows, 6);
    for (int r = 0; r < rows; ++r) {
        // In the repeating grid row 3000 gets device 0 and client 0 again, the same texts as row
        // 0. With distinct set, these two columns never repeat, while the master's name is the
        // same throughout and the dates still come round after 2000 rows.
        const int device = distinct ? r : r % 300;
        const int client = distinct ? r : r % 3000;
        // The order here has to follow Titles. The date is stored as text in the default locale's
        // short format, so main sets the Russian locale before the benchmarks run. The price is a
        // double from 1500 to 1599.
        const QVariantList values{
            qlonglong(r + 1),
            QLocale().toString(QDate(2020, 1, 1).addDays(r % 2000), QLocale::ShortFormat),
            u"Телевизор Рубин %1"_s.arg(device),
            u"Клиент %1"_s.arg(client),
            u"Петров С.Н."_s,
            1500.0 + r % 100};
        for (int c = 0; c < 6; ++c) {
            // setItem hands the item to the model, which deletes it, so nothing here frees it.
            auto* item = new QStandardItem;
            item->setData(values[c], Qt::DisplayRole);
            model->setItem(r, c, item);
        }
    }
    return model;
}

// The desktop opener stays shut: the lists are shown by saving them.
class Quiet final : public Interaction
{
public:
    void showInfo(const QString&, const QString&, bool) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    bool openUrl(const QUrl&) override { return true; }
    bool hasApplicationFor(const QString&) override { return true; }
    bool canAttachToMail() override { return true; }
    bool sendMail(const QString&, const QString&, const QString&, const QString&) override { return true; }
    // A preview draws its pages as it would on showing.
    int runDialog(QDialog& dialog) override
    {
        if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
            preview->updatePreview();
        return 0;
    }
};

// The status bar of the main window, shown offscreen, as the progress goes to it.
struct StatusBar
{
    // The panel is shown and its pending events are handled here, before the timed loop, so that
    // the cost of its first appearance is not counted as the export's.
    StatusBar()
    {
        panel.resize(800, 22);
        panel.show();
        QApplication::processEvents();
    }
    ProgressReport progress()
    {
        // The callback holds a pointer to this object, so the StatusBar has to stay in place and
        // outlive whatever the callback was given to.
        return [this](int percent, const QString& caption) {
            ++reports;
            panel.setProgress(percent, caption);
        };
    }
    StatusPanel panel;
    // Counts reports over all the iterations of one run; the benchmarks divide it by the
    // iterations to show reports per export.
    long long reports = 0;
};

void exportGrid(benchmark::State& state, bool distinct, bool statusBar)
{
    const auto model = grid(int(state.range(0)), distinct);
    QTemporaryDir dir;
    MainTableExport exporter([&dir] { return std::make_unique<OoxmlSpreadsheet>(dir.path()); });
    StatusBar bar;
    if (statusBar)
        exporter.setProgress(bar.progress());
    else
        exporter.setProcessEvents({});
    for (auto _ : state) {
        OoxmlSpreadsheet sheet(dir.path());
        sheet.addWorkbook();
        exporter.fill(sheet, *model, Titles, Widths, Types, 1);
        sheet.saveAs(dir.filePath(u"export.xlsx"_s));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (statusBar)
        state.counters["reports"] = double(bar.reports) / double(state.iterations());
}

// Each combination of flags has a function of its own, as the benchmark is named after its
// function and main finds the results by those names.
void ExportMainTable(benchmark::State& state)
{
    exportGrid(state, false, false);
}
// The argument is the number of rows and becomes part of the name, as in ExportMainTable/10000. If
// it changes here but not in main, the lookup finds nothing and the ratio is left out without a
// message.
BENCHMARK(ExportMainTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void ExportMainTableWithStatusBar(benchmark::State& state)
{
    exportGrid(state, false, true);
}
BENCHMARK(ExportMainTableWithStatusBar)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void ExportDistinctTexts(benchmark::State& state)
{
    exportGrid(state, true, false);
}
// Two sizes, so that main can check the growth: four times the rows should take no more than four
// times the time.
BENCHMARK(ExportDistinctTexts)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The same sheet written by libxlsxwriter: the title rows merged, the grey header, the column
// widths, Tahoma 8 throughout, the data left aligned with dates in the short date format. It
// reads the grid through the same typing of values, so only the writing differs.
void writeWithLibxlsxwriter(const QAbstractItemModel& model, const QByteArray& path,
                            bool constantMemory = false)
{
    // Constant memory writes each row as the next is begun: rows in order, top to bottom.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Лист1");
    const auto tahoma = [book](double size) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, size);
        return f;
    };
    lxw_format* title = tahoma(8);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format* subtitle = tahoma(6);
    format_set_align(subtitle, LXW_ALIGN_CENTER);
    format_set_align(subtitle, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* header = tahoma(8);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_font_color(header, LXW_COLOR_WHITE);
    format_set_bg_color(header, 0x808080);
    lxw_format* data = tahoma(8);
    format_set_align(data, LXW_ALIGN_LEFT);
    lxw_format* date = tahoma(8);
    format_set_align(date, LXW_ALIGN_LEFT);
    format_set_num_format(date, "dd.mm.yyyy");

    double total = 0;
    for (int w : Widths)
        total += w;
    for (int c = 0; c < 6; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), Widths[c] * 81.5 / total, tahoma(8));
    worksheet_merge_range(sheet, 0, 0, 0, 5, MainTableExport::title(1).toUtf8().constData(), title);
    worksheet_merge_range(sheet, 1, 0, 1, 5, "генерировано программой Корвель 2", subtitle);
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 4, lxw_col_t(c), Titles[c].toUtf8().constData(), header);
    for (int r = 0; r < model.rowCount(); ++r) {
        const lxw_row_t row = lxw_row_t(5 + r);
        for (int c = 0; c < 6; ++c) {
            const QVariant value = MainTableExport::cellValue(model, r, c, Types.value(c));
            switch (value.typeId()) {
            case QMetaType::QDate: {
                const QDate d = value.toDate();
                lxw_datetime moment{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &moment, date);
                break;
            }
            case QMetaType::QString:
                worksheet_write_string(sheet, row, lxw_col_t(c), value.toString().toUtf8().constData(), data);
                break;
            default:
                worksheet_write_number(sheet, row, lxw_col_t(c), value.toDouble(), data);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        std::fprintf(stderr, "libxlsxwriter could not write %s\n", path.constData());
}

void LibxlsxwriterSameCells(benchmark::State& state)
{
    const auto model = grid(int(state.range(0)), false);
    QTemporaryDir dir;
    // libxlsxwriter takes a C string, so the path is encoded for the file system once, outside the
    // loop.
    const QByteArray path = QFile::encodeName(dir.filePath(u"export.xlsx"_s));
    for (auto _ : state)
        writeWithLibxlsxwriter(*model, path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Only the 10000 row case is run, the size that main sets against ExportMainTable.
BENCHMARK(LibxlsxwriterSameCells)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void LibxlsxwriterDistinctTexts(benchmark::State& state)
{
    const auto model = grid(int(state.range(0)), true);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"export.xlsx"_s));
    for (auto _ : state)
        writeWithLibxlsxwriter(*model, path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The sizes match ExportDistinctTexts; main compares the two at 40000 rows.
BENCHMARK(LibxlsxwriterDistinctTexts)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A register whose firm book holds firms in twenty categories, and as many device types.
struct ReferenceRegister
{
    explicit ReferenceRegister(int firms)
    {
        // The database is a real file in a temporary folder, so the exports read through SQLite as
        // they would from a register on disk.
        db = Database::openSqlite(dir.filePath(u"korvel2.dat"_s));
        Schema::create(*db);
        // One transaction covers all the rows, as SQLite would otherwise commit each insert by
        // itself. For 5000 firms that is 20 categories, 5000 firms and 5000 types, 10020 inserts.
        db->transaction([this, firms] {
            QList<qint64> categories;
            for (int i = 0; i < 20; ++i)
                categories << db->append(u"Categories"_s, {u"Категория %1"_s.arg(i)});
            for (int i = 0; i < firms; ++i) {
                // The ids returned by append link firms to categories in turn: firm 45 goes to
                // category 5, and 5000 firms make 250 in each.
                db->append(u"Firms"_s, {categories[i % 20], u"Фирма %1"_s.arg(i)});
                db->append(u"Types"_s, {u"Тип устройства %1"_s.arg(i)});
            }
        });
    }
    // The folder is declared before the database, so it is destroyed after it: the file is closed
    // before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

// The shared body of the list benchmarks. The register is filled once before the loop, and unlike
// exportGrid the loop adds no workbook and saves nothing itself, but passes a bare sheet to the
// export.
void exportReference(benchmark::State& state, bool firms, bool statusBar)
{
    const ReferenceRegister reg(int(state.range(0)));
    QTemporaryDir out;
    StatusBar bar;
    // Without the status bar the export gets an empty callback. With it, the callback points at
    // bar, which is declared first and so outlives it.
    const ProgressReport progress = statusBar ? bar.progress() : ProgressReport();
    for (auto _ : state) {
        OoxmlSpreadsheet sheet(out.path());
        if (firms)
            ReferenceListExport::exportFirms(sheet, *reg.db, progress);
        else
            ReferenceListExport::exportTypes(sheet, *reg.db, progress);
    }
    if (statusBar)
        state.counters["reports"] = double(bar.reports) / double(state.iterations());
}

void ExportFirms(benchmark::State& state)
{
    exportReference(state, true, false);
}
BENCHMARK(ExportFirms)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void ExportFirmsWithStatusBar(benchmark::State& state)
{
    exportReference(state, true, true);
}
// The argument has to equal that of ExportFirms, since main divides the two results at 5000.
BENCHMARK(ExportFirmsWithStatusBar)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void ExportTypes(benchmark::State& state)
{
    exportReference(state, false, false);
}
BENCHMARK(ExportTypes)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(3);

void ExportTypesWithStatusBar(benchmark::State& state)
{
    exportReference(state, false, true);
}
BENCHMARK(ExportTypesWithStatusBar)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The receipt number (attribute 21) is digits, as the register keeps it: it goes into
// the receipts' barcode.
QString orderAttribute(int code)
{
    return code == OrderSummaryCode::ReceiptNumber ? u"154"_s : u"значение %1"_s.arg(code);
}

void FillReceiptOnIssue(benchmark::State& state)
{
    QTemporaryDir program;
    // QFile::copy does not create folders, so Documents has to exist before the template is copied
    // into it.
    QDir().mkpath(program.filePath(u"Documents"_s));
    // The source folder is joined to the path as string literals at compile time, so
    // KORVEL_SOURCE_DIR has to be defined by the build as a quoted literal.
    QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/Sending.xltx"),
                program.filePath(u"Documents/Sending.xltx"_s));
    DocumentGenerator generator(program.path(), {});
    generator.setProcessEvents({});
    DocumentGenerator::Order order;
    order.attributes = orderAttribute;
    order.parts = [] { return QList<MacroExpander::Part>{{u"Блок питания"_s, 350.0}, {u"Кабель"_s, 20.5}}; };
    order.currencySuffix = u" руб."_s;
    for (auto _ : state) {
        // The template is opened afresh each time, as filling replaces its macros. The time
        // therefore covers reading, filling and saving. The expander works on this one sheet, so
        // it is made anew with it.
        OoxmlSpreadsheet sheet(program.filePath(u"Output"_s));
        sheet.openTemplate(generator.templatePath(DocumentGenerator::Sending));
        MacroExpander macros(sheet, order.attributes, order.parts, order.currencySuffix);
        generator.fill(sheet, macros);
        sheet.saveAs(program.filePath(u"filled.xlsx"_s));
    }
}
BENCHMARK(FillReceiptOnIssue)->Unit(benchmark::kMillisecond);

// Each document filled as above, saved once, in a folder that lives for the run.
QString filledDocument(int tag)
{
    // Both PDF benchmarks share this folder and map, so they convert the very same file. The
    // folder is removed when the statics are destroyed at exit.
    static QTemporaryDir program;
    static std::map<int, QString> paths;
    // Later repetitions, and the other converter, get the path of the file already made; only the
    // first call for a tag fills anything.
    if (const auto it = paths.find(tag); it != paths.end())
        return it->second;
    QDir().mkpath(program.filePath(u"Documents"_s));
    DocumentGenerator generator(program.path(), {});
    generator.setProcessEvents({});
    // Only the file name is taken from the generator's path. The template is copied under that
    // name into the temporary Documents, and openTemplate asks for the path again once the copy is
    // there.
    const QString name = QFileInfo(generator.templatePath(tag)).fileName();
    QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/") + name,
                program.filePath(u"Documents/"_s + name));
    OoxmlSpreadsheet sheet(program.filePath(u"Output"_s));
    sheet.openTemplate(generator.templatePath(tag));
    MacroExpander macros(
        sheet, orderAttribute,
        [] {
            return QList<MacroExpander::Part>{{u"Блок питания"_s, 350.0}, {u"Кабель"_s, 20.5}};
        },
        u" руб."_s);
    generator.fill(sheet, macros);
    const QString file = program.filePath(QString::number(tag) + u".xlsx"_s);
    sheet.saveAs(file);
    // The path is remembered only after saving, so a cached entry always stands for a document
    // that has been through saveAs.
    return paths[tag] = file;
}

// From the saved file to the PDF, as the program makes one: read, lay out, draw, write.
// The argument is the document's tag.
void DocumentToPdf(benchmark::State& state)
{
    // Called before the loop, so filling the document is not part of the measured time.
    const QString file = filledDocument(int(state.range(0)));
    const QString pdf = QFileInfo(file).absoluteDir().filePath(u"ours.pdf"_s);
    for (auto _ : state) {
        // A new workbook on each pass keeps the reading of the file within the time, as
        // LibreOffice also has to read it.
        XlsxWorkbook book;
        book.open(file);
        SheetRenderer(book).writePdf(pdf);
    }
}
// The tags 1 to 4 are the four documents that main lists. Real time is used because the result
// stands beside a process whose CPU time is not ours.
BENCHMARK(DocumentToPdf)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

void LibreOfficeDocumentToPdf(benchmark::State& state)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        state.SkipWithError("soffice is not on PATH");
        return;
    }
    const QString file = filledDocument(int(state.range(0)));
    const QDir folder = QFileInfo(file).absoluteDir();
    const QStringList arguments{u"-env:UserInstallation="_s +
                                    QUrl::fromLocalFile(folder.filePath(u"lo-profile"_s)).toString(),
                                u"--headless"_s,
                                u"--convert-to"_s,
                                u"pdf"_s,
                                u"--outdir"_s,
                                folder.filePath(u"lo"_s),
                                file};
    const auto convert = [&] {
        QProcess lo;
        lo.start(soffice, arguments);
        return lo.waitForFinished(180000) && lo.exitCode() == 0;
    };
    // The first start makes LibreOffice's profile; a desk converts with one made long ago.
    if (!convert()) {
        state.SkipWithError("LibreOffice did not convert the document");
        return;
    }
    for (auto _ : state)
        if (!convert())
            state.SkipWithError("LibreOffice did not convert the document");
}
// The main grid's export drawn into a PDF: layout and drawing of many pages.
void ExportToPdf(benchmark::State& state)
{
    const auto model = grid(int(state.range(0)), false);
    QTemporaryDir dir;
    MainTableExport exporter([&dir] { return std::make_unique<OoxmlSpreadsheet>(dir.path()); });
    exporter.setProcessEvents({});
    OoxmlSpreadsheet sheet(dir.path());
    sheet.addWorkbook();
    exporter.fill(sheet, *model, Titles, Widths, Types, 1);
    int pages = 0;
    for (auto _ : state) {
        const SheetRenderer renderer(sheet.workbook());
        renderer.writePdf(dir.filePath(u"export.pdf"_s));
        pages = int(renderer.layout().pages().size());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(ExportToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One iteration per repetition, as every conversion starts a whole process. The three repetitions
// still give the reporter a least value to keep.
BENCHMARK(LibreOfficeDocumentToPdf)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

// The console report, keeping each run's CPU time for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The base class prints the usual table; without this call the console would show only the
        // closing summary.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repetitions also bring summary rows such as mean and standard deviation. Let in
            // here, a small deviation would pass for the fastest time.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            // By function and argument, without the repetitions' suffix.
            std::string name = run.run_name.function_name;
            // Gives keys such as ExportMainTable/10000. The full name would also carry parts like
            // repeats:3 or real_time, and the lookups in main would miss.
            if (!run.run_name.args.empty())
                name += '/' + run.run_name.args;
            // The time is per iteration in the benchmark's own unit, so ratios hold only between
            // benchmarks with the same unit; all here use milliseconds. Repetitions of 52, 48 and
            // 50 leave 48.
            const auto [it, added] = m_cpu.emplace(name, run.GetAdjustedCPUTime());
            if (!added)
                it->second = std::min(it->second, run.GetAdjustedCPUTime());
            // Real times in milliseconds, whatever unit the benchmark reports in.
            const double ms = run.real_accumulated_time * 1000 / double(std::max<int64_t>(1, run.iterations));
            // The accumulated time is in seconds for the whole run, so 0.5 s over 10 iterations is
            // kept as 50 ms.
            const auto [real, first] = m_real.emplace(name, ms);
            if (!first)
                real->second = std::min(real->second, ms);
        }
    }

    // Prints nothing if either side has no result, as when a filter on the command line left it
    // out. With 30 ms against 24 the ratio is 1.25, which meets a goal of 1.5 but not one of 1.2.
    void printRatio(const char* what, const std::string& ours, const std::string& against, double goal) const
    {
        const auto a = m_cpu.find(ours);
        const auto b = m_cpu.find(against);
        if (a == m_cpu.end() || b == m_cpu.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        std::printf("%-58s %6.2fx  (goal <= %.1fx: %s)\n", what, ratio, goal,
                    ratio <= goal ? "met" : "NOT met");
    }

    // Two wall times side by side, ours against a goal in milliseconds.
    void printTimes(const char* what, const std::string& ours, const std::string& against,
                    double goalMs) const
    {
        // Our time is required, the other is optional: without LibreOffice the line ends after the
        // goal. The goal applies to our time alone; 50 ms against 2000 would read 40x ours.
        const auto a = m_real.find(ours);
        const auto b = m_real.find(against);
        if (a == m_real.end())
            return;
        std::printf("%-40s %8.1f ms (goal <= %.0f ms: %s)", what, a->second, goalMs,
                    a->second <= goalMs ? "met" : "NOT met");
        if (b != m_real.end() && a->second > 0)
            std::printf(", LibreOffice %8.1f ms, %.0fx ours", b->second, b->second / a->second);
        std::printf("\n");
    }

private:
    // Both maps hold the least value seen for each key, CPU time in the benchmark's unit and wall
    // time in milliseconds.
    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_real;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    setInteraction(std::make_unique<Quiet>());
    // Our own options are taken out before the benchmark library reads the rest.
    int orders = 100000;
    bool tableOnly = false;
    bool commandOnly = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--orders="))
            orders = std::max(1, arg.mid(9).toInt());
        else if (arg == "--table-only")
            tableOnly = true;
        else if (arg == "--document-command")
            commandOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    const auto printTable = [orders] {
        ExportTable::print(orders, [](const QAbstractItemModel& model, const QByteArray& path) {
            writeWithLibxlsxwriter(model, path, true);
        });
    };
    if (commandOnly) {
        DocumentCommand::print(5);
        return 0;
    }
    if (tableOnly) {
        printTable();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios of CPU time in this run:\n");
    reporter.printRatio("export 10000 rows / libxlsxwriter", "ExportMainTable/10000",
                        "LibxlsxwriterSameCells/10000", 1.5);
    reporter.printRatio("export 40000 distinct / 10000 distinct", "ExportDistinctTexts/40000",
                        "ExportDistinctTexts/10000", 4.0);
    reporter.printRatio("export 40000 distinct / libxlsxwriter 40000 distinct", "ExportDistinctTexts/40000",
                        "LibxlsxwriterDistinctTexts/40000", 1.5);
    reporter.printRatio("export with the status bar / bare export", "ExportMainTableWithStatusBar/10000",
                        "ExportMainTable/10000", 1.2);
    reporter.printRatio("firm list with the status bar / bare", "ExportFirmsWithStatusBar/5000",
                        "ExportFirms/5000", 1.2);
    reporter.printRatio("type list with the status bar / bare", "ExportTypesWithStatusBar/5000",
                        "ExportTypes/5000", 1.2);
    std::printf("\nWall times in this run, the least of the repetitions:\n");
    reporter.printTimes("receipt on acceptance to PDF", "DocumentToPdf/1", "LibreOfficeDocumentToPdf/1", 100);
    reporter.printTimes("receipt on issue to PDF", "DocumentToPdf/2", "LibreOfficeDocumentToPdf/2", 100);
    reporter.printTimes("warning of a late collection to PDF", "DocumentToPdf/3",
                        "LibreOfficeDocumentToPdf/3", 100);
    reporter.printTimes("notice of readiness to PDF", "DocumentToPdf/4", "LibreOfficeDocumentToPdf/4", 100);
    DocumentCommand::print(5);
    printTable();
    benchmark::Shutdown();
    return 0;
}
