/*
 * Moves a printer's description between the settings and memory and derives from it the head width
 * and the texts shown to the desk. read() and write() share keysOf(), so a role uses the same keys
 * both ways. Limits are applied while reading; write() stores the fields as they are.
 */
#include "counterprint/CounterPrinterSetup.h"

#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

struct Keys
{
    const IntKey& kind;
    const StringKey& device;
    const StringKey& host;
    const IntKey& port;
    const StringKey& queue;
    const IntKey& width;
    const IntKey& dpi;
};

// The values follow the member order of Keys. Several members share a type, so swapping device and
// host would compile and mix up the settings.
Keys keysOf(CounterPrinterSetup::Role role)
{
    if (role == CounterPrinterSetup::Label)
        return {keys::LabelPrinterKind, keys::LabelPrinterDevice, keys::LabelPrinterHost,
                keys::LabelPrinterPort, keys::LabelPrinterQueue,  keys::LabelPaperWidth,
                keys::LabelPrinterDpi};
    return {keys::ReceiptPrinterKind, keys::ReceiptPrinterDevice, keys::ReceiptPrinterHost,
            keys::ReceiptPrinterPort, keys::ReceiptPrinterQueue,  keys::ReceiptPaperWidth,
            keys::ReceiptPrinterDpi};
}

} // namespace

CounterPrinterSetup CounterPrinterSetup::read(const Settings& settings, Role role)
{
    const Keys k = keysOf(role);
    CounterPrinterSetup s;
    s.role = role;
    const int kind = settings.get(k.kind);
    // A number outside the known kinds, such as 9, becomes None. A kind added after ZplNetwork
    // needs this bound moved.
    s.kind = kind >= None && kind <= ZplNetwork ? Kind(kind) : None;
    s.device = settings.get(k.device);
    s.host = settings.get(k.host);
    s.port = settings.get(k.port);
    s.queue = settings.get(k.queue);
    // The lower limit of 20 also keeps a roll's printable width above zero in headDots(), which
    // subtracts 10.
    s.widthMm = std::clamp(settings.get(k.width), 20, 120);
    s.dpi = std::clamp(settings.get(k.dpi), 100, 1200);
    return s;
}

void CounterPrinterSetup::write(Settings& settings) const
{
    const Keys k = keysOf(role);
    settings.set(k.kind, int(kind));
    settings.set(k.device, device);
    settings.set(k.host, host);
    settings.set(k.port, port);
    settings.set(k.queue, queue);
    settings.set(k.width, widthMm);
    settings.set(k.dpi, dpi);
}

int CounterPrinterSetup::headDots() const
{
    // A roll's head leaves about 5 mm at each edge; a label printer prints the label across.
    const double mm = role == Receipt ? (widthMm >= 70 ? 72.0 : widthMm - 10.0) : double(widthMm);
    // At 203 dpi an 80 mm roll prints 72 mm: 575.4 rounds to 575, and (575 + 4) / 8 * 8 gives 576.
    // A 58 mm roll prints 48 mm, which gives 384.
    const int dots = int(std::lround(mm / 25.4 * dpi));
    return (dots + 4) / 8 * 8; // whole bytes of a raster row
}

QString CounterPrinterSetup::where() const
{
    switch (kind) {
    case None:
        break;
    case Queue:
        return u"очередь печати \"%1\""_s.arg(queue);
    case EscPosDevice:
    case ZplDevice:
        return u"принтер на %1"_s.arg(device);
    case EscPosNetwork:
    case ZplNetwork:
        return u"принтер %1:%2"_s.arg(host).arg(port);
    }
    return u"принтер не выбран"_s;
}

QString CounterPrinterSetup::kindName(Kind kind)
{
    switch (kind) {
    case None:
        break;
    case Queue:
        return u"Очередь печати системы"_s;
    case EscPosDevice:
        return u"ESC/POS, устройство (USB, COM)"_s;
    case EscPosNetwork:
        return u"ESC/POS, сеть (порт 9100)"_s;
    case ZplDevice:
        return u"ZPL, устройство (USB, COM)"_s;
    case ZplNetwork:
        return u"ZPL, сеть (порт 9100)"_s;
    }
    return u"Нет"_s;
}

} // namespace korvel
