// What the reader process writes for a drawn page: a line, then the pixels. Whatever it writes, the
// console takes a page no larger than 3200 on a side whose pixels it was sent, or calls it unreadable.
#include <cstdint>
#include <variant>

#include <QByteArray>

#include "Check.h"
#include "fixtures/chart/PdfPageOutput.h"

using namespace lumora::ChartImporter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const PageRead read = pageFromReaderOutput(bytes);
    if (const auto* page = std::get_if<DrawnPdfPage>(&read)) {
        FUZZ_CHECK(!page->image.isNull() && page->pageCount >= 1);
        FUZZ_CHECK(page->image.width() <= kMaxPagePixels && page->image.height() <= kMaxPagePixels);
        FUZZ_CHECK(qsizetype(page->image.width()) * page->image.height() * 4 < bytes.size());
    }
    return 0;
}
