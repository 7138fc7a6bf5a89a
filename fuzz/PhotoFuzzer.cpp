// A picture given to the desk: read as a photo of a device would be, whatever its bytes. The
// refusal of anything not a whole JPEG, PNG or WebP, or too large to decode, is the point.

#include "photos/PhotoImport.h"

#include <QString>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const korvel::ImportedPhoto photo = korvel::PhotoImport::fromBytes(input, u"fuzz"_s);
    // What is taken is within bounds, and always a JPEG.
    if (photo.ok() && (photo.size.width() > korvel::PhotoImport::MaxSide ||
                       photo.size.height() > korvel::PhotoImport::MaxSide ||
                       korvel::PhotoImport::formatOf(photo.picture) != "jpeg"))
        __builtin_trap();
    return 0;
}
