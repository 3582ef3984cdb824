/*
 * Reports a media item's trim and crop, and edits them on request. editClip finds the item, lets
 * readClipChange turn the body into a complete change, stores it and answers with clipReport for
 * the item as it then stands. clipReport also serves the media library report, so a field added to
 * it shows up there as well.
 */
#include <algorithm>
#include <cmath>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

const QString clipExpected = QStringLiteral(
    "expected {\"media\": a library name or id, \"start\"?, \"end\"?, \"fade_in\"?, \"fade_out\"?, \"whole\"?, \"crop\"?}");

QJsonObject edgesReport(const CropEdges& c) {
    return QJsonObject{{"left", c.left}, {"top", c.top}, {"right", c.right}, {"bottom", c.bottom}};
}

}  // namespace

QJsonObject clipReport(const MediaItem& item) {
    QJsonObject o{{"name", item.name}, {"id", item.sha256.left(12)}};
    if (const auto& trim = item.trim) {
        QJsonObject t{{"start", trim->start}, {"fade_in", trim->fadeIn}, {"fade_out", trim->fadeOut}};
        if (trim->end) t.insert(QStringLiteral("end"), *trim->end);
        o.insert(QStringLiteral("trim"), t);
        if (item.duration) {
            // The end is capped by the item's length: with a duration of 60, a start of 10 and an
            // end of 90, it plays 60 - 10 = 50 seconds. A start beyond the end gives 0, not a
            // negative time.
            const double until = trim->end ? std::min(*item.duration, *trim->end) : *item.duration;
            o.insert(QStringLiteral("plays_seconds"), rounded(std::max(0.0, until - trim->start), 1));
        }
    }
    if (item.crop) o.insert(QStringLiteral("crop"), edgesReport(*item.crop));
    // These are edges on offer, not a crop in force.
    if (clipBarsOffered(item)) o.insert(QStringLiteral("black_bars"), edgesReport(item.bars->edges));
    return o;
}

QJsonObject editClip(ShowStore& store, const QJsonObject& body) {
    const QJsonValue media = body.value(QLatin1String("media"));
    if (!media.isString() || media.toString().isEmpty()) throw Failure(clipExpected);
    const std::optional<MediaItem> item = store.findMedia(media.toString());
    if (!item) throw Failure(QStringLiteral("There's no “") + media.toString() + QStringLiteral("” in the media library."));

    const ClipChange change = readClipChange(body, *item);
    // Every reading above may refuse; only now does the show change.
    store.setClip(change.trim, change.crop, change.setBarsAside, item->sha256);
    // Read from the store again so that the answer shows the change; the earlier copy serves only
    // if the item can't be found any more.
    return QJsonObject{{"media", clipReport(store.mediaItem(item->sha256).value_or(*item))}};
}

}  // namespace lumora::LumoraAPI
