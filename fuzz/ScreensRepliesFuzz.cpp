/*
 * Turns one input into a refusal and into a reply body, then checks what the readers make of both.
 * A refusal must keep its status and carry a short message free of control characters. A body that
 * fails to read must give a failure without a status and without a call for pairing.
 */
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "Check.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelRelease.h"

using namespace lumora;

// Every reader of the screens app's replies over arbitrary bytes: the first two bytes choose the
// status of a refusal, the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The modulo keeps the status within 100 to 599: bytes 1 and 145 make 401, so 501, while 1 and
    // 244 make 500, which wraps to 100.
    const int status = 100 + (data[0] << 8 | data[1]) % 500;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    const ScreensFailure refused = vistrel::refusal(status, body);
    FUZZ_CHECK(refused.status == status);
    FUZZ_CHECK(!refused.message.isEmpty() && refused.message.size() <= 300);
    for (const QChar c : refused.message) FUZZ_CHECK(c.category() != QChar::Other_Control);
    FUZZ_CHECK(vistrel::eventsFailure(status).status == (status == 101 ? 0 : status));

    vistrel::readHealthExtra(body);
    vistrel::readStringList(body, QStringLiteral("missingMedia"));
    // A body that reads well contributes a default ScreensFailure, so that default has to pass the
    // same checks.
    for (const auto& failure : {vistrel::readHealth(body).ok() ? ScreensFailure{} : vistrel::readHealth(body).failure(),
                                vistrel::readPairToken(body).ok() ? ScreensFailure{} : vistrel::readPairToken(body).failure(),
                                vistrel::readSamples(body).ok() ? ScreensFailure{} : vistrel::readSamples(body).failure()}) {
        FUZZ_CHECK(failure.status == 0 && !failure.needsPairing);
        FUZZ_CHECK(failure.message.size() <= 400);
    }
    if (const auto release = readVistrelRelease(body)) FUZZ_CHECK(release->url.isValid());
    return 0;
}
