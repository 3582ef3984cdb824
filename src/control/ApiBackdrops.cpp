/*
 * Builds the JSON that reports the live look's backdrops and the media library. backdropsReport
 * resolves the following backdrops once and hands the result to backdropReport for each backdrop
 * it lists: the stored backdrop gives kind, opacity, effects and follow settings, while the
 * resolved one gives the colors, media or input. mediaReport likewise gathers the uses of all
 * media once and passes each item its own list. mediaItemReport then merges in the clip fields
 * that clipReport makes.
 */
#include <algorithm>
#include <cmath>


#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "model/json/Json.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

// Alpha isn't passed on: only red, green and blue reach the hex text.
QString reportedHex(const ScreenColor& c) { return RGB{c.r, c.g, c.b}.hex(); }

template <class E, size_t N>
QString reportedName(E value, const std::array<json::EnumName<E>, N>& names) {
    return json::enumToJson(value, names).toString();
}

}  // namespace

QJsonObject backdropReport(const Backdrop& backdrop, const LookState& resolved, const ShowStore& store,
                           const std::map<QString, QString>& groupNames) {
    QJsonObject o{{"canvas", backdrop.canvas}};
    // The kind comes from the backdrop as stored, not as resolved. Image and video both read as
    // "media", and a kind without a case of its own reads as "color".
    switch (backdrop.media.kind) {
    case ScreenMedia::Kind::gradient: o.insert("kind", "gradient"); break;
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video: o.insert("kind", "media"); break;
    case ScreenMedia::Kind::input: o.insert("kind", "input"); break;
    default: o.insert("kind", "color"); break;
    }
    if (backdrop.area) o.insert("area", *backdrop.area);
    // Matched by target. A backdrop that the resolved list lacks falls back to its own media, so
    // the report still has values to show.
    const Backdrop* shownBackdrop = Backdrop::find(resolved.backdrops, backdrop.target());
    const ScreenMedia& shown = shownBackdrop ? shownBackdrop->media : backdrop.media;
    switch (shown.kind) {
    case ScreenMedia::Kind::color: o.insert("color", reportedHex(shown.color.value_or(ScreenColor{0, 0, 0, 1}))); break;
    case ScreenMedia::Kind::gradient: {
        QJsonArray colors;
        for (const ScreenColor& c : shown.colors.value_or(std::vector<ScreenColor>{})) colors.append(reportedHex(c));
        o.insert("colors", colors);
        o.insert("angle", shown.angle.value_or(0));
        break;
    }
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video:
        if (shown.asset) {
            // When the store has no item for the asset, the asset text itself is reported in place
            // of a name.
            const std::optional<MediaItem> item = store.mediaOrHeld(*shown.asset);
            o.insert("media", item ? item->name : *shown.asset);
            if (store.heldMedia(*shown.asset)) o.insert("waiting", "A newer version is waiting until this is off air");
        } else {
            o.insert("media", QString());
        }
        if (shown.playback) o.insert("playback", reportedName(*shown.playback, screenPlaybackNames));
        break;
    case ScreenMedia::Kind::input: o.insert("input", shown.input.value_or(QString())); break;
    default: break;
    }
    // Sent only below 1, so a report without opacity means full opacity.
    if (backdrop.opacity < 1) o.insert("opacity", rounded(backdrop.opacity, 2));
    if (!backdrop.effects.empty()) {
        QJsonArray effects;
        for (const ScreenEffect& e : backdrop.effects) {
            QJsonObject effect{{"kind", reportedName(e.kind, screenEffectKindNames)}, {"amount", rounded(e.amount, 2)}};
            if (e.color) effect.insert("color", reportedHex(*e.color));
            if (e.beats) effect.insert("beats", *e.beats);
            effects.append(effect);
        }
        o.insert("effects", effects);
    }
    if (const auto& follow = backdrop.follow) {
        QJsonObject f{{"mode", reportedName(follow->mode, backdropFollowModeNames)}};
        // A group whose id has no entry in the map is left out, while the follow mode is still
        // reported.
        if (follow->group) {
            const auto name = groupNames.find(follow->group->toString());
            if (name != groupNames.end()) f.insert("group", name->second);
        }
        if (follow->mode == BackdropFollow::Mode::tint) f.insert("amount", follow->amount);
        o.insert("follows_vazari", f);
    }
    return o;
}

QJsonArray backdropsReport(const ShowStore& store) {
    const LookState& live = store.show().live;
    const LookState resolved = store.resolveFollowingBackdrops(live);
    std::map<QString, QString> groupNames;
    // try_emplace keeps the first name should two groups share an id.
    for (const FixtureGroup& g : store.show().groups) groupNames.try_emplace(g.id.toString(), g.name);
    QJsonArray list;
    for (const Backdrop& b : live.backdrops) {
        // A canvas that starts with "output:" is listed only when its backdrop has an area.
        if (!b.area && b.canvas.startsWith(QLatin1String("output:"))) continue;
        list.append(backdropReport(b, resolved, store, groupNames));
    }
    return list;
}

QJsonObject mediaItemReport(const MediaItem& item, const ShowStore& store, const QStringList& uses) {
    // The id is the first 12 characters of the hash, the same cut that clipReport makes, so both
    // reports name an item alike.
    QJsonObject o{{"name", item.name},
                  {"kind", reportedName(item.kind, mediaItemKindNames)},
                  {"id", item.sha256.left(12)},
                  {"size_px", QJsonArray{double(item.width), double(item.height)}}};
    if (item.duration) o.insert("seconds", rounded(*item.duration, 1));
    if (!uses.isEmpty()) o.insert("used_in", QJsonArray::fromStringList(uses));
    if (item.origin) o.insert("stored", store.hotState(item).label());
    if (const std::optional<QString> updated = item.updatedText(Date::now())) o.insert("updated", *updated);
    if (const std::optional<QString> waiting = store.heldNotice(item)) o.insert("waiting", *waiting);
    const QJsonObject clip = clipReport(item);
    // name and id are set already and skipped. The remaining clip fields, such as trim, crop and
    // black_bars, are merged in, and one with the key of an earlier field would replace it.
    for (auto it = clip.begin(); it != clip.end(); ++it)
        if (it.key() != QLatin1String("name") && it.key() != QLatin1String("id")) o.insert(it.key(), it.value());
    return o;
}

QJsonArray mediaReport(const ShowStore& store) {
    // Each look's backdrops are worked out once for the whole list.
    const std::map<QString, QStringList> uses = store.allMediaUses();
    QJsonArray list;
    for (const MediaItem& item : store.show().media) {
        // Uses are keyed by the full hash, not the short id. An item without an entry gets an
        // empty list and therefore no used_in.
        const auto found = uses.find(item.sha256);
        list.append(mediaItemReport(item, store, found == uses.end() ? QStringList() : found->second));
    }
    return list;
}

}  // namespace lumora::LumoraAPI
