#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "model/show/ShowFile.h"

using namespace lumora;

namespace {

// Two backdrop canvases (one with areas), one without, an input, a picture and a video, a group.
ShowFile screensShow() {
    ShowFile show;
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Main wall";
    wall.backdrop = true;
    ScreenArea left;
    left.id = "left";
    left.name = "Left";
    wall.areas = {left};
    ScreenCanvas side = wall;
    side.id = "side";
    side.name = "Side";
    side.areas.clear();
    ScreenCanvas led = side;
    led.id = "led";
    led.backdrop = false;
    show.screens.canvases = {wall, side, led};
    show.screens.inputs = {ScreenInput{"cam1", "Camera", {}}};
    MediaItem still;
    still.sha256 = QString(64, QLatin1Char('a'));
    still.name = "Still";
    MediaItem clip = still;
    clip.sha256 = QString(64, QLatin1Char('b'));
    clip.name = "Clip";
    clip.kind = MediaItem::Kind::video;
    show.media = {still, clip};
    show.groups = {FixtureGroup{QUuid::createUuid(), "Choir", {}, std::nullopt}};
    Backdrop shown;
    shown.canvas = "side";
    shown.media.kind = ScreenMedia::Kind::video;
    shown.media.asset = clip.sha256;
    show.live.backdrops = {shown};
    return show;
}

}  // namespace

// Any JSON object as one screens entry: it reads as a change with a phrase naming its target, or
// is refused with a sentence; a change's backdrop keeps every number within its limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ShowFile show = screensShow();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject()) return 0;
    try {
        const LumoraAPI::BackdropChange change = LumoraAPI::parseBackdrop(doc.object(), show);
        FUZZ_CHECK(!change.said.isEmpty());
        FUZZ_CHECK(change.target.canvas == "wall" || change.target.canvas == "side");
        if (change.backdrop) {
            const Backdrop& b = *change.backdrop;
            FUZZ_CHECK(b.opacity >= 0 && b.opacity <= 1);
            FUZZ_CHECK(b.target() == change.target);
            if (b.follow) FUZZ_CHECK(b.follow->amount >= 0 && b.follow->amount <= 1);
            for (const ScreenEffect& e : b.effects) {
                FUZZ_CHECK(std::isfinite(e.amount));
                if (e.beats) FUZZ_CHECK(*e.beats >= 0.25);
            }
        }
    } catch (const LumoraAPI::Failure& f) {
        FUZZ_CHECK(!f.message.isEmpty());
        FUZZ_CHECK(f.message.endsWith('.'));
    }
    return 0;
}
