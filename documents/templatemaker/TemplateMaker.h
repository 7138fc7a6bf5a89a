#pragma once

// The four document templates of the workshop, written with the program's own workbook
// layer so they can be remade after a change: the receipt on acceptance, the receipt on
// issue, the warning to a client who is late to collect, and the notice that an order is
// ready. Each prints at full size on A4 (a long list of parts goes on over further pages),
// the texts of a client or the workshop wrapping over as many lines as they need.

#include <QString>

namespace korvel {

class TemplateMaker
{
public:
    // Writes Getting.xltx, Sending.xltx, Attention.xltx and Success.xltx into folder, and the
    // counter printers' templates (CounterTemplateMaker).
    static void makeAll(const QString& folder);

    static void makeGetting(const QString& path);
    static void makeSending(const QString& path);
    static void makeAttention(const QString& path);
    static void makeSuccess(const QString& path);
};

} // namespace korvel
