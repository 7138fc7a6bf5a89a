#pragma once

// One of the desk's two counter printers as the settings describe it: how it is reached
// (a print queue, a device file, the network), what it speaks (ESC/POS, ZPL), its paper's
// width and its resolution.

#include <QString>

namespace korvel {

class Settings;

struct CounterPrinterSetup
{
    enum Kind
    {
        None = 0,
        Queue = 1,
        EscPosDevice = 2,
        EscPosNetwork = 3,
        ZplDevice = 4,
        ZplNetwork = 5,
    };
    enum Role
    {
        Receipt,
        Label,
    };

    Role role = Receipt;
    Kind kind = None;
    QString device;
    QString host;
    int port = 9100;
    QString queue;
    int widthMm = 80;
    int dpi = 203;

    static CounterPrinterSetup read(const Settings& settings, Role role);
    void write(Settings& settings) const;

    bool isSet() const { return kind != None; }
    bool isNetwork() const { return kind == EscPosNetwork || kind == ZplNetwork; }
    bool isZpl() const { return kind == ZplDevice || kind == ZplNetwork; }
    // The dots the head prints across: a roll's printable width (48 mm of 58, 72 of 80), a
    // label's whole width.
    int headDots() const;
    // "принтер 192.168.1.50:9100", "очередь печати Label" ...
    QString where() const;
    // The kinds' names for a list, in their order.
    static QString kindName(Kind kind);
};

} // namespace korvel
