#pragma once

// One document on its way to a counter printer, while the desk goes on working. When the
// printer fails, the desk is told why and asked to print again; declined, it is offered to
// keep the document as a PDF in the output folder, so nothing is lost.

#include "counterprint/CounterPrinter.h"

#include <QFutureWatcher>
#include <QObject>
#include <memory>

namespace korvel {

class CounterDocument;

class CounterPrintJob : public QObject
{
    Q_OBJECT

public:
    static constexpr const char16_t* Caption = u"Печать на принтере";

    // Starts at once; the job deletes itself after finished().
    CounterPrintJob(std::shared_ptr<const CounterDocument> document, CounterPrinter printer, int copies,
                    QString outputFolder, QObject* parent = nullptr);

signals:
    // printed: the printer took the document; pdf: the file it was kept in instead, if any.
    void finished(bool printed, const QString& pdf);

private:
    void send();
    void sent();

    std::shared_ptr<const CounterDocument> m_document;
    CounterPrinter m_printer;
    int m_copies;
    QString m_outputFolder;
    QFutureWatcher<QString> m_watcher;
};

} // namespace korvel
