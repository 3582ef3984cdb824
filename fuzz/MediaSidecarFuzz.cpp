#include <QByteArray>

#include "Check.h"
#include "media/index/MediaTextProviders.h"

using namespace lumora;

// A sidecar from anywhere: read as JSON and as text, it never gives a text that says nothing, and
// an origin is always a bare lower-case site name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto json = GenericSidecarReader::fromJson(bytes, QStringLiteral("sidecar"))) {
        FUZZ_CHECK(!json->isEmpty());
        FUZZ_CHECK(json->provider == QLatin1String("sidecar"));
        if (json->origin) {
            FUZZ_CHECK(!json->origin->isEmpty());
            FUZZ_CHECK(*json->origin == json->origin->toLower());
            FUZZ_CHECK(!json->origin->startsWith(QLatin1String("www.")));
        }
        if (json->title) FUZZ_CHECK(!json->title->isEmpty());
    }
    const MediaProviderText text = GenericSidecarReader::fromText(bytes, QStringLiteral("sidecar"));
    FUZZ_CHECK(!text.origin);
    for (const QString& tag : text.tags) FUZZ_CHECK(!tag.isEmpty() && tag == tag.trimmed());
    return 0;
}
