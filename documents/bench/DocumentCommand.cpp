/*
 * Measures how long a document command takes, for each document and for preview and PDF output.
 * print() prepares a temporary program folder with the templates and a shown window with a filled
 * grid, then calls run() repeatedly and prints one row per document and output. run() wires a
 * fresh generator to the window, the status panel and the paint counter, which all runs share, and
 * returns the times and counts of one command.
 */
#include "documents/bench/DocumentCommand.h"

#include "app/DocumentOutput.h"
#include "app/StatusPanel.h"
#include "data/OrderSummaryCode.h"
#include "documents/DocumentGenerator.h"
#include "documents/OoxmlSpreadsheet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// Paints of the grid: a repaint of the whole window shows there.
class PaintCounter final : public QObject
{
public:
    // Counts and passes the event on, so the grid is still painted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

struct Split
{
    // Higher than a real run takes, so the first run measured becomes the best so far.
    double total = 1e9;
    double fill = 0;   // menu to the filled workbook handed to the output
    double output = 0; // the output: layout, drawing, the PDF written
    int paints = 0;
    int reports = 0;
};

QString attribute(int code)
{
    return code == OrderSummaryCode::ReceiptNumber ? u"154"_s : u"значение %1"_s.arg(code);
}

// Building the generator is left out of the time, as the clock starts just before generate(). The
// lambdas refer to locals of this call, so the generator must not outlive it.
Split run(int tag, int way, QMainWindow& window, StatusPanel& panel, PaintCounter& counter,
          const QString& program)
{
    QElapsedTimer clock;
    double filled = 0;
    int reports = 0;
    DocumentGenerator generator(program, [&] {
        auto sheet = std::make_unique<OoxmlSpreadsheet>(program + u"/Output"_s);
        sheet->setPresenter([&](OoxmlSpreadsheet& filledSheet) {
            // Taken before the output starts, which is what splits the time: reached at 18 ms in a
            // command of 42 ms, it gives fill 18 and output 24. If the presenter is not reached,
            // filled stays 0.
            filled = double(clock.nsecsElapsed()) / 1e6;
            return DocumentOutput(way, &window, [] { return QStringList{u"printer"_s}; })
                .present(filledSheet);
        });
        return sheet;
    });
    generator.setProgress([&](int percent, const QString& caption) {
        ++reports;
        panel.setProgress(percent, caption);
    });
    generator.setBusy([&window](bool busy) { window.setEnabled(!busy); });
    DocumentGenerator::Order order;
    order.attributes = attribute;
    order.parts = [] { return QList<MacroExpander::Part>{{u"Блок питания"_s, 350.0}, {u"Кабель"_s, 20.5}}; };
    order.currencySuffix = u" руб."_s;
    // Reset right before the clock starts, so paints made since the previous command are not
    // counted.
    counter.paints = 0;
    clock.start();
    generator.generate(tag, order);
    Split split;
    split.total = double(clock.nsecsElapsed()) / 1e6;
    split.fill = filled;
    split.output = split.total - filled;
    split.paints = counter.paints;
    split.reports = reports;
    return split;
}

} // namespace

void DocumentCommand::print(int runs)
{
    // The folder and the template copies in it are deleted when this object goes.
    QTemporaryDir program;
    QDir().mkpath(program.filePath(u"Documents"_s));
    for (const char16_t* name : {u"Getting.xltx", u"Sending.xltx", u"Attention.xltx", u"Success.xltx"})
        QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR "/Documents/") + QString::fromUtf16(name),
                    program.filePath(u"Documents/"_s + QString::fromUtf16(name)));

    QMainWindow window;
    auto* grid = new QTableWidget(300, 12);
    for (int r = 0; r < 300; ++r)
        for (int c = 0; c < 12; ++c)
            grid->setItem(r, c, new QTableWidgetItem(u"ячейка %1:%2"_s.arg(r).arg(c)));
    window.setCentralWidget(grid);
    auto* panel = new StatusPanel;
    window.statusBar()->addWidget(panel, 1);
    window.resize(1280, 900);
    window.show();
    // Lets the window's first painting happen before the filter is installed, so it stays out of
    // the count.
    QApplication::processEvents();
    PaintCounter counter;
    // An item view paints on its viewport, so a filter on the grid itself would miss these events.
    grid->viewport()->installEventFilter(&counter);

    std::printf("\nA document command from the menu to the preview's pages (or the PDF saved), "
                "the least of %d runs,\nin a window of a 300-row grid; goal <= 50 ms:\n",
                runs);
    std::printf("%-8s %9s %9s %9s %9s %7s %8s  %-8s %s\n", "output", "first ms", "least ms", "fill ms",
                "output ms", "grid", "reports", "goal", "document");
    // Steps through the document codes by number, which relies on their being consecutive from
    // Getting to Success.
    for (int tag = DocumentGenerator::Getting; tag <= DocumentGenerator::Success; ++tag) {
        for (const auto& [way, wayName] : {std::pair{int(DocumentOutput::Preview), "preview"},
                                           std::pair{int(DocumentOutput::Pdf), "pdf"}}) {
            Split best;
            double first = 0;
            for (int i = 0; i < runs; ++i) {
                const Split split = run(tag, way, window, *panel, counter, program.path());
                // Handles what the command left queued, outside the measured time, so it does not
                // burden the next run.
                QApplication::processEvents();
                if (i == 0)
                    first = split.total;
                // The whole split is taken from one run, so fill and output add up to the total
                // shown.
                if (split.total < best.total)
                    best = split;
            }
            // The goal is judged by the first run, not the least: totals of 61, 44 and 47 ms print
            // first 61.0, least 44.0 and "NOT met".
            std::printf("%-8s %9.1f %9.1f %9.1f %9.1f %7d %8d  %-8s %s\n", wayName, first, best.total,
                        best.fill, best.output, best.paints, best.reports, first <= 50 ? "met" : "NOT met",
                        DocumentGenerator::title(tag).toUtf8().constData());
        }
    }
    std::printf("(first: the run's first command of that document, fonts and template not yet met; fill and\n"
                "output split the least run; grid: the grid's paints during the command, a whole-window\n"
                "repaint each)\n");
}

} // namespace korvel
