#pragma once

// Prints a counter document on one of the desk's counter printers: ESC/POS and ZPL printers
// get the program's own dots (a roll receipt with a cut after each copy, a label with its
// copies), a print queue gets the document through Qt's printing. Raw printers are written
// to off the window's thread, so a printer that hangs never freezes the desk.

#include "counterprint/CounterPrinterSetup.h"
#include "counterprint/MonoRaster.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace korvel {

class CounterDocument;

class CounterPrinter
{
public:
    explicit CounterPrinter(CounterPrinterSetup setup, int timeoutMs = 5000);

    const CounterPrinterSetup& setup() const { return m_setup; }
    // The document drawn for this printer: a roll as long as its content, or a label.
    MonoRaster raster(const CounterDocument& document) const;
    // What a raw printer is sent for copies of the drawing.
    QByteArray bytes(const MonoRaster& raster, int copies) const;
    // Sends copies; the future's text is empty on success, else the message for the desk.
    // A print queue is printed on the calling thread, which must be the window's.
    QFuture<QString> print(const CounterDocument& document, int copies) const;
    // The drawing as a PDF of the paper's width and the content's length; throws FileError.
    static void writePdf(const MonoRaster& raster, int dpi, const QString& path, const QString& title);

private:
    QString printToQueue(const CounterDocument& document, int copies) const;

    CounterPrinterSetup m_setup;
    int m_timeoutMs;
};

} // namespace korvel
