#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "control/LumoraAPI.h"

using namespace lumora;

namespace {

// A 10 s video with black bars found in it, and a picture.
MediaItem clipVideo() {
    MediaItem v;
    v.sha256 = QString(64, QLatin1Char('a'));
    v.name = "Waves";
    v.kind = MediaItem::Kind::video;
    v.duration = 10;
    v.bars = FoundBars{CropEdges{0, 0.1, 0, 0.1}, v.sha256, false};
    return v;
}

MediaItem clipPicture() {
    MediaItem p;
    p.sha256 = QString(64, QLatin1Char('b'));
    p.name = "Cross";
    return p;
}

void checkCrop(const std::optional<CropEdges>& crop) {
    if (!crop) return;
    for (double e : {crop->left, crop->top, crop->right, crop->bottom}) FUZZ_CHECK(std::isfinite(e) && e >= 0 && e <= 0.5);
    FUZZ_CHECK(crop->left + crop->right <= 0.9 + 1e-9);
    FUZZ_CHECK(crop->top + crop->bottom <= 0.9 + 1e-9);
}

}  // namespace

// POST /media and POST /look bodies: the clip reading and the media step's test never crash, and a
// clip change they accept is always one the screens can play.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document.isObject()) return 0;
    const QJsonObject body = document.object();
    const auto entries = LumoraAPI::screensEntries(body);
    if (LumoraAPI::needsMediaStep(body)) FUZZ_CHECK(entries && !entries->empty());
    for (const MediaItem& item : {clipVideo(), clipPicture()}) {
        try {
            const LumoraAPI::ClipChange change = LumoraAPI::readClipChange(body, item);
            checkCrop(change.crop);
            if (item.kind == MediaItem::Kind::image) {
                FUZZ_CHECK(!change.trim);
                continue;
            }
            FUZZ_CHECK(change.trim);
            FUZZ_CHECK(std::isfinite(change.trim->start) && change.trim->start >= 0);
            if (change.trim->end) FUZZ_CHECK(*change.trim->end >= change.trim->start + 0.1 - 1e-9);
            FUZZ_CHECK(change.trim->fadeIn >= 0 && change.trim->fadeOut >= 0);
        } catch (const LumoraAPI::Failure& refusal) {
            FUZZ_CHECK(!refusal.message.isEmpty());
        }
    }
    return 0;
}
