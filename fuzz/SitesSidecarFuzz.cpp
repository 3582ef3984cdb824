#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "model/json/Json.h"

using namespace lumora;

// A sidecar or a stored description from anywhere: it reads or fails with a JsonError, and what
// reads writes back to the same record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const MediaDownloadSidecar sidecar = MediaDownloadSidecar::decode(bytes);
        FUZZ_CHECK(MediaDownloadSidecar::decode(sidecar.jsonData()) == sidecar);
    } catch (const JsonError&) {
    }
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    try {
        const MediaDownloadDetails details = mediaDownloadDetailsFromJson(doc.object());
        FUZZ_CHECK(!details.readBy.isNull());
    } catch (const JsonError&) {
    }
    return 0;
}
