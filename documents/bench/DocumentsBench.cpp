// Timings of the documents: the main grid's export (rows x six columns, saved as .xlsx) and
// one receipt on issue filled from the delivered template. Run with the working directory
// anywhere; the template is read from the source tree.

#include "documents/DocumentGenerator.h"
#include "documents/MainTableExport.h"
#include "documents/OoxmlSpreadsheet.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace korvel;

namespace {

std::unique_ptr<QStandardItemModel> grid(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 6);
    for (int r = 0; r < rows; ++r) {
        const QVariantList values{
            qlonglong(r + 1),
            QLocale().toString(QDate(2020, 1, 1).addDays(r % 2000), QLocale::ShortFormat),
            u"Телевизор Рубин %1"_s.arg(r % 300),
            u"Клиент %1"_s.arg(r % 3000),
            u"Петров С.Н."_s,
            1500.0 + r % 100};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QStandardItem;
            item->setData(values[c], Qt::DisplayRole);
            model->setItem(r, c, item);
        }
    }
    return model;
}

void ExportMainTable(benchmark::State& state)
{
    const auto model = grid(int(state.range(0)));
    QTemporaryDir dir;
    MainTableExport exporter([&dir] { return std::make_unique<OoxmlSpreadsheet>(dir.path()); });
    exporter.setProcessEvents({});
    const QStringList titles{u"№"_s, u"Дата приема"_s, u"Аппарат"_s, u"Клиент"_s, u"Мастер"_s, u"Цена"_s};
    const QList<int> widths{50, 80, 210, 170, 110, 70};
    for (auto _ : state) {
        OoxmlSpreadsheet sheet(dir.path());
        sheet.addWorkbook();
        exporter.fill(sheet, *model, titles, widths, 1);
        sheet.saveAs(dir.filePath(u"export.xlsx"_s));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ExportMainTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void FillReceiptOnIssue(benchmark::State& state)
{
    QTemporaryDir program;
    QDir().mkpath(program.filePath(u"Documents"_s));
    QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/Sending.xltx"),
                program.filePath(u"Documents/Sending.xltx"_s));
    DocumentGenerator generator(program.path(), {});
    generator.setProcessEvents({});
    DocumentGenerator::Order order;
    order.attributes = [](int code) { return u"значение %1"_s.arg(code); };
    order.parts = [] { return QList<MacroExpander::Part>{{u"Блок питания"_s, 350.0}, {u"Кабель"_s, 20.5}}; };
    order.currencySuffix = u" руб."_s;
    for (auto _ : state) {
        OoxmlSpreadsheet sheet(program.filePath(u"Output"_s));
        sheet.openTemplate(generator.templatePath(DocumentGenerator::Sending));
        MacroExpander macros(sheet, order.attributes, order.parts, order.currencySuffix);
        generator.fill(sheet, macros);
        sheet.saveAs(program.filePath(u"filled.xlsx"_s));
    }
}
BENCHMARK(FillReceiptOnIssue)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
