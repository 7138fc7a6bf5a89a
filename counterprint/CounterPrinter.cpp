/*
 * Turns a document into output by one of two routes chosen in print(). Raw printers get a raster
 * encoded by bytes() and sent from a pool thread; a system queue is drawn through QPrinter on the
 * calling thread and its result is wrapped in a finished future. Either way the caller gets a
 * future whose text is empty on success. writePdf() stands apart and takes a raster already drawn.
 */
#include "counterprint/CounterPrinter.h"

#include "core/Exception.h"
#include "counterprint/CounterDocument.h"
#include "counterprint/EscPosEncoder.h"
#include "counterprint/PrinterTransport.h"
#include "counterprint/ZplEncoder.h"
#include "documents/SheetRenderer.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

// The drawing on a page of its own size, as the printer's dots.
void paintRaster(QPainter& painter, const MonoRaster& raster, const QRectF& page)
{
    painter.drawImage(page, raster.toImage());
}

// A future that holds its text already (QtFuture's helper for it changed between Qt 6.4
// and 6.6).
QFuture<QString> ready(const QString& text)
{
    // The result must be added before finish(), as later ones are dropped. A watcher given this
    // finished future still emits finished().
    QPromise<QString> promise;
    promise.start();
    promise.addResult(text);
    promise.finish();
    return promise.future();
}

} // namespace

CounterPrinter::CounterPrinter(CounterPrinterSetup setup, int timeoutMs)
    : m_setup(std::move(setup)), m_timeoutMs(timeoutMs)
{}

MonoRaster CounterPrinter::raster(const CounterDocument& document) const
{
    return m_setup.role == CounterPrinterSetup::Label ? document.label(m_setup.dpi, m_setup.headDots())
                                                      : document.roll(m_setup.dpi, m_setup.headDots());
}

QByteArray CounterPrinter::bytes(const MonoRaster& raster, int copies) const
{
    // 0 copies become 1 and 250 become 99. The ZPL encoder is handed the count, while the ESC/POS
    // one gets a list with the drawing repeated for each copy.
    copies = std::clamp(copies, 1, 99);
    if (m_setup.isZpl())
        return ZplEncoder::label(raster, copies);
    return EscPosEncoder::receipts(QList<MonoRaster>(copies, raster));
}

QFuture<QString> CounterPrinter::print(const CounterDocument& document, int copies) const
{
    if (m_setup.kind == CounterPrinterSetup::None)
        return ready(u"Принтер не выбран в настройках рабочего места."_s);
    if (m_setup.kind == CounterPrinterSetup::Queue)
        return ready(printToQueue(document, copies));
    // Drawn and encoded here, before the task starts; the lambda copies what it needs, so it
    // touches neither this object nor the document, which may be gone before a slow printer is
    // done.
    const QByteArray data = bytes(raster(document), copies);
    const CounterPrinterSetup setup = m_setup;
    const int timeout = m_timeoutMs;
    return QtConcurrent::run([setup, data, timeout] {
        // Filled in just for ESC/POS over the network; ZPL over the network is sent with the check
        // as constructed, and a device gets none.
        PrinterStatusCheck check;
        if (setup.kind == CounterPrinterSetup::EscPosNetwork) {
            check.query = EscPosEncoder::statusQuery();
            check.answerBytes = EscPosEncoder::StatusAnswerBytes;
            check.problem = &EscPosEncoder::statusProblem;
        }
        return setup.isNetwork()
                   ? PrinterTransport::sendToSocket(setup.host, setup.port, data, timeout, check)
                   : PrinterTransport::sendToDevice(setup.device, data, timeout);
    });
}

QString CounterPrinter::printToQueue(const CounterDocument& document, int copies) const
{
    if (m_setup.queue.isEmpty() || QPrinterInfo::printerInfo(m_setup.queue).isNull())
        return u"Очередь печати \"%1\" не найдена в системе. Выберите принтер в настройках рабочего места."_s
            .arg(m_setup.queue);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_setup.queue);
    printer.setCopyCount(std::clamp(copies, 1, 99));
    printer.setDocName(document.name());
    // Coordinates start at the paper's edge, which fits the full page rectangle used for the
    // drawing below.
    printer.setFullPage(true);
    try {
        if (m_setup.role == CounterPrinterSetup::Label) {
            // A label keeps its texts as texts: the renderer draws it on the label's paper.
            SheetRenderer(document.sheet().workbook()).render(printer);
        } else {
            const MonoRaster raster = this->raster(document);
            // Dots to millimetres: 576 dots at 203 dpi give 576 * 25.4 / 203, about 72.1 mm.
            // ExactMatch keeps Qt from replacing the size with a similar standard one.
            const QSizeF size(raster.width() * 25.4 / m_setup.dpi, raster.height() * 25.4 / m_setup.dpi);
            printer.setPageSize(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            printer.setPageMargins(QMarginsF());
            QPainter painter;
            if (!painter.begin(&printer))
                return u"Очередь печати \"%1\" не принимает задание."_s.arg(m_setup.queue);
            paintRaster(painter, raster,
                        QRectF(QPointF(), printer.pageLayout().fullRectPixels(printer.resolution()).size()));
            // Closes the print job, so the state read below comes after it.
            painter.end();
        }
    } catch (const Exception& e) {
        return u"Очередь печати \"%1\": %2"_s.arg(m_setup.queue, e.message());
    }
    if (printer.printerState() == QPrinter::Error)
        return u"Очередь печати \"%1\" не приняла задание."_s.arg(m_setup.queue);
    return {};
}

void CounterPrinter::writePdf(const MonoRaster& raster, int dpi, const QString& path, const QString& title)
{
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    // dpi must be the one the raster was drawn with; page units then match its dots closely and
    // the paper size comes out true.
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QSizeF(raster.width() * 25.4 / dpi, raster.height() * 25.4 / dpi),
                              QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF());
    QPainter painter;
    if (!painter.begin(&pdf))
        throw FileError(u"Не удалось записать файл %1"_s.arg(path));
    paintRaster(painter, raster, QRectF(0, 0, pdf.width(), pdf.height()));
    painter.end();
}

} // namespace korvel
