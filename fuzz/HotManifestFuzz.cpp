#include <QByteArray>
#include <QRegularExpression>

#include "Check.h"
#include "media/copies/MediaHotRecords.h"

using namespace lumora;

// HotMedia.json as found on disk: it reads to a manifest whose every copy file name stays inside
// the cache folder (the key is the entry's own 64-digit hash, the extension [a-z0-9]{0,16}), and
// what reads writes out to a file that reads back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MediaHotManifest manifest = decodeMediaHotManifest(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{64}\\.[a-z0-9]{0,16}$"));
    for (const auto& [key, entry] : manifest.entries) {
        FUZZ_CHECK(key == entry.sha256);
        FUZZ_CHECK(name.match(entry.fileName()).hasMatch());
        FUZZ_CHECK(entry.bytes >= 0);
    }
    for (const auto& [key, update] : manifest.updates) FUZZ_CHECK(key == update.old);
    FUZZ_CHECK(decodeMediaHotManifest(encodeMediaHotManifest(manifest)) == manifest);
    for (const auto& [key, update] : manifest.updates) mediaHotUpdateChain(manifest, key);
    return 0;
}
