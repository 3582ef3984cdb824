// The controller app's list, live state and timing as its request bodies carry them: reading never
// crashes, what reads is written and read back the same, and the timeline over it answers.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "model/scenes/MirroredTimeline.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedSceneLive.h"
#include "model/scenes/SharedShowTiming.h"

using namespace lumora;

namespace {

// Turns a refusal thrown as a std::exception into nullopt, so one unreadable section doesn't keep
// the others from being read. Anything thrown that isn't a std::exception still escapes and ends
// the run.
template <class Read>
auto readOrNone(const QJsonValue& v, Read read) -> std::optional<decltype(read(v))> {
    try {
        return read(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject()) return 0;
    const QJsonObject body = doc.object();
    // A body without "list" is read as the list itself, so both the wrapped and the bare form
    // reach the reader.
    const QJsonValue listValue = body.contains(QLatin1String("list")) ? body.value(QLatin1String("list")) : QJsonValue(body);
    const auto list = readOrNone(listValue, [](const QJsonValue& v) { return sharedSceneListFromJson(v); });
    // A missing key gives an undefined value, which the reader has to take or refuse like any
    // other.
    const auto live = readOrNone(body.value(QLatin1String("live")), [](const QJsonValue& v) { return sharedSceneLiveFromJson(v); });
    const auto timing = readOrNone(body.value(QLatin1String("timing")), [](const QJsonValue& v) { return sharedShowTimingFromJson(v); });
    // Compares values, not text, since the input may be spelled differently from what toJson
    // writes. The second read is outside readOrNone on purpose: a throw on the writer's own output
    // must surface.
    if (list) FUZZ_CHECK(sharedSceneListFromJson(toJson(*list)) == *list);
    if (live) FUZZ_CHECK(sharedSceneLiveFromJson(toJson(*live)) == *live);
    if (timing) FUZZ_CHECK(sharedShowTimingFromJson(toJson(*timing)) == *timing);
    if (!list) return 0;

    const MirroredTimeline timeline(*list, timing, live);
    // A fixed moment instead of the clock, so an input gives the same result on each run.
    const Date now = ShowTimeline::fromUnix(1'765'000'000);
    const ShowTimeline::Slots placed = timeline.timeSlots(now);
    for (const auto& [id, slot] : placed) (void)slot.timeText();
    const std::vector<ShowTimeline::Entry> entries = timeline.entries();
    (void)ShowTimeline::rowNumbers(entries);
    for (const SharedScene& s : list->scenes) {
        if (const auto left = timeline.secondsUntilStart(s.id, now)) (void)ShowTimeline::countdownText(now, *left);
        (void)s.partNamed(s.name);
    }
    if (const auto liveTiming = timeline.liveTiming()) (void)liveTiming->progress(now);
    return 0;
}
