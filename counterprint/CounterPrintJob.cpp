/*
 * Sends one document to its printer and, after a failure, asks the desk whether to try again. The
 * constructor queues send(), the finished future leads to sent(), and a yes there goes back to
 * send(), so the loop ends on success or a refusal. Each end emits finished() and then schedules
 * the job's deletion.
 */
#include "counterprint/CounterPrintJob.h"

#include "core/Exception.h"
#include "counterprint/CounterDocument.h"
#include "data/Interaction.h"
#include "documents/OoxmlSpreadsheet.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace korvel {

CounterPrintJob::CounterPrintJob(std::shared_ptr<const CounterDocument> document, CounterPrinter printer,
                                 int copies, QString outputFolder, QObject* parent)
    : QObject(parent), m_document(std::move(document)), m_printer(std::move(printer)), m_copies(copies),
      m_outputFolder(std::move(outputFolder))
{
    connect(&m_watcher, &QFutureWatcher<QString>::finished, this, &CounterPrintJob::sent);
    // After the caller has connected to finished().
    QTimer::singleShot(0, this, &CounterPrintJob::send);
}

void CounterPrintJob::send()
{
    m_watcher.setFuture(m_printer.print(*m_document, m_copies));
}

void CounterPrintJob::sent()
{
    // The future has finished, so result() returns without waiting; an empty text means success.
    const QString message = m_watcher.result();
    if (message.isEmpty()) {
        emit finished(true, QString());
        deleteLater();
        return;
    }
    const QString caption = QString::fromUtf16(Caption);
    if (AskYesNo(
            u"Не удалось напечатать \"%1\".\n\n%2\n\nНапечатать еще раз?"_s.arg(m_document->name(), message),
            caption)) {
        send();
        return;
    }
    QString pdf;
    if (AskYesNo(u"Сохранить документ \"%1\" в PDF, чтобы напечатать его позже?"_s.arg(m_document->name()),
                 caption)) {
        try {
            OoxmlSpreadsheet out(m_outputFolder);
            out.setDocumentName(m_document->name());
            const MonoRaster drawn = m_printer.raster(*m_document);
            const int dpi = m_printer.setup().dpi;
            const QString name = m_document->name();
            // pdf gets the path only once writeOutput() has returned, so a failed write leaves it
            // empty and finished() names no file.
            pdf = out.writeOutput(
                u".pdf"_s, [&](const QString& path) { CounterPrinter::writePdf(drawn, dpi, path, name); });
            OpenSavedFile(pdf, caption);
        } catch (const Exception& e) {
            ShowInfo(e.message(), caption, true);
        }
    }
    emit finished(false, pdf);
    // Deferred, since this runs inside a signal of m_watcher, which the job owns.
    deleteLater();
}

} // namespace korvel
