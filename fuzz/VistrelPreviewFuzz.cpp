#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "Check.h"
#include "screens/VistrelPeerValues.h"

using namespace lumora;

// An output picture's bytes as the screens app sends them: a picture comes out only within the
// side limit, never empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto image = vistrel::decodePreviewJPEG(bytes)) {
        FUZZ_CHECK(!image->isNull());
        FUZZ_CHECK(image->width() <= vistrel::largestPreviewSide && image->height() <= vistrel::largestPreviewSide);
    }
    return 0;
}
