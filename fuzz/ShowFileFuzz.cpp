// Show file text, read by the show reader (fixture states straight from the parser, or read ahead
// of it), through a whole document, and by Qt's documents: all give the same show and losses, or
// the same error; whatever reads is written alike by the streaming writer and Qt.
#include <QByteArray>

#include "../tests/support/ShowFileReference.h"
#include "Check.h"
#include "model/show/ShowFile.h"

using namespace lumora;
using namespace lumora::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome fast = withoutFreshIds(fastRead(bytes));
    const Outcome reference = withoutFreshIds(referenceRead(bytes));
    FUZZ_CHECK(fast == reference);
    Outcome document;
    try {
        ShowRead read = readShowThroughDocument(bytes);
        document = {std::move(read.show), std::move(read.dropped), {}};
    } catch (const JsonError& e) {
        document.error = QString::fromUtf8(e.what());
    }
    FUZZ_CHECK(fast == withoutFreshIds(std::move(document)));
    // States read ahead of the parse, in chunks that cut them anywhere, on the caller's thread.
    FUZZ_CHECK(fast == withoutFreshIds(fastRead(bytes, {5, 1, 0})));
    if (fast.show) FUZZ_CHECK(writeShow(*fast.show) == referenceWrite(*fast.show));
    return 0;
}
