#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaLibraryHoldings.h"
#include "model/json/Json.h"

using namespace lumora;

// A sidecar or a stored description from anywhere: it reads or fails with a JsonError, and what
// reads writes back to the same record; read as a holding, it names only a file beside it.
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
    static QTemporaryDir folder;
    static const bool media = QFile(folder.filePath("Loop.mp4")).open(QIODevice::WriteOnly);
    (void)media;
    QFile sidecar(folder.filePath("Loop.mp4.json"));
    if (sidecar.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        sidecar.write(bytes);
        sidecar.close();
        if (const auto holding = MediaLibraryHolding::fromSidecar(sidecar.fileName())) {
            FUZZ_CHECK(QFileInfo(holding->file).absolutePath() == QFileInfo(sidecar.fileName()).absolutePath());
            FUZZ_CHECK(!holding->provider.isEmpty());
            for (const QString& key : holding->keys()) FUZZ_CHECK(key.contains(QLatin1Char(':')));
        }
    }
    return 0;
}
