// Show file text, read by the fast reader and by Qt's documents: both give the same show and
// losses, or the same error; whatever reads is written alike by the streaming writer and Qt.
#include <QByteArray>

#include "../tests/support/ShowFileReference.h"
#include "Check.h"
#include "model/ShowFile.h"

using namespace lumora;
using namespace lumora::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Outcome fast = withoutFreshIds(fastRead(bytes));
    const Outcome reference = withoutFreshIds(referenceRead(bytes));
    FUZZ_CHECK(fast == reference);
    if (fast.show) FUZZ_CHECK(writeShow(*fast.show) == referenceWrite(*fast.show));
    return 0;
}
