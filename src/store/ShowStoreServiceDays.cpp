/*
 * Decides when scenes that were copied into presets may be cleared, and clears or restores them.
 * trackServiceDay counts recalls into a day record until a day that went well has closed;
 * goodServiceDay answers the same question at a given time without storing anything.
 * clearMirrorCopies then removes the copies for which mirrorCopyKeepReason finds no objection and
 * remembers them with their positions. putBackMirrorCopies uses that memory once to undo the
 * clearing, and keepMirrorCopies ends the offer for good.
 */
#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QTimeZone>

#include "model/scenes/SceneAdoption.h"
#include "model/scenes/SceneNames.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {

// A good day closes two hours after its last cue, or at the next midnight.
constexpr double dayClosesAfter = 7200;

// Triggers with another kind of action give a null pointer here and are passed over.
bool recalledByTrigger(const ShowFile& show, const QUuid& sceneID) {
    return std::ranges::any_of(show.midiTriggers, [&](const MidiTrigger& t) {
        const auto* recall = std::get_if<MidiTrigger::Action::Scene>(&t.action.value);
        return recall && recall->id == sceneID;
    });
}

}  // namespace

// Finds the start of the local day, in the set time zone or else the system's. Days are compared
// by this value, so the same zone must apply to both sides.
Date ShowStore::startOfServiceDay(Date at) const {
    const QTimeZone zone = serviceZoneID_.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(serviceZoneID_);
    // A time that is not finite counts as 0, and the rest is clamped to 1e11 seconds either way.
    // In milliseconds that is 1e14, which fits a qint64, so the cast below cannot overflow.
    const double unix = std::isfinite(at.seconds) ? std::clamp(at.seconds + Date::unixAt2001, -1e11, 1e11) : 0;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(unix * 1000)), zone);
    const QDateTime midnight = local.date().startOfDay(zone);
    return Date{double(midnight.toMSecsSinceEpoch()) / 1000 - Date::unixAt2001};
}

// A single recall that was not followed spoils the day. Otherwise at least half the list, rounded
// up, must have come up, and no fewer than 3 scenes: a list of 4 needs 3, a list of 7 needs 4, a
// list of 10 needs 5.
bool ShowStore::wentWell(const ServiceDay& day) {
    if (day.unfollowed != 0) return false;
    int64_t needed = int64_t(std::ceil(double(day.listCount) * 0.5));
    if (needed < 4) needed = 3;
    return int64_t(day.scenes.size()) >= needed;
}

// Called for a recall, it either closes a good day or adds to the current one. It does nothing
// without a list or copies, once the copies are to be kept, or once a good day has been found, so
// the first good day stands.
void ShowStore::trackServiceDay(const SharedScene* scene, bool following, Date at) {
    if (!orvaneList_ || orvaneList_->scenes.empty()) return;
    const std::optional<MirrorCopies>& stored = show().mirrorCopies;
    if (!stored || stored->kept || stored->goodDay || stored->scenes.empty()) return;
    MirrorCopies copies = *stored;
    const Date today = startOfServiceDay(at);
    // A day is closed by the first recall after it, and that recall is not counted. With a last
    // cue at 11:00, one at 12:59 still adds to the day and one at 13:00 closes it. A day that did
    // not go well stays open until midnight.
    if (copies.day && wentWell(*copies.day) &&
        (at.seconds - copies.day->last.seconds >= dayClosesAfter || today > copies.day->start)) {
        copies.goodDay = copies.day->start;
        qCInfo(lcStoreControl, "a service went well on Orvane's list: offering to clear %lld copied scenes",
               qlonglong(copies.scenes.size()));
    } else {
        // Continues the record when it began at the same midnight; otherwise a new day starts from
        // zero and the old counts are dropped.
        ServiceDay day = copies.day && copies.day->start == today ? *copies.day : ServiceDay{today, 0, 0, {}, 0, at};
        ++day.recalls;
        if (!following) ++day.unfollowed;
        // Scenes are counted once however often they are recalled, since wentWell compares their
        // number with the list. A recall without a scene still raises the recall count.
        if (scene && std::ranges::find(day.scenes, scene->id) == day.scenes.end()) day.scenes.push_back(scene->id);
        // The size of the list at the latest recall is the one the day is judged by.
        day.listCount = int64_t(orvaneList_->scenes.size());
        day.last = at;
        copies.day = day;
    }
    changeShow([&](ShowFile& show) { show.mirrorCopies = copies; });
    scheduleSave();
}

// A stored good day comes first. If there is none, the open day is tested with the same closing
// rule, so the answer turns positive as time passes, without waiting for another recall.
std::optional<Date> ShowStore::goodServiceDay(Date now) const {
    const std::optional<MirrorCopies>& copies = show().mirrorCopies;
    if (!copies) return std::nullopt;
    if (copies->goodDay) return copies->goodDay;
    if (!copies->day || !wentWell(*copies->day)) return std::nullopt;
    if (now.seconds - copies->day->last.seconds >= dayClosesAfter || startOfServiceDay(now) > copies->day->start)
        return copies->day->start;
    return std::nullopt;
}

// Ids whose scene is no longer found are skipped, so the result can be shorter than the stored
// list.
std::vector<const VazarIcene*> ShowStore::mirrorCopyScenes() const {
    std::vector<const VazarIcene*> out;
    if (!show().mirrorCopies) return out;
    for (const QUuid& id : show().mirrorCopies->scenes)
        if (const VazarIcene* s = scene(id)) out.push_back(s);
    return out;
}

// Returns the first reason that applies, in the order tested, as words for the user. No value
// means that the scene may be cleared. The tests cover what its preset cannot hold and what still
// refers to the scene.
std::optional<QString> ShowStore::mirrorCopyKeepReason(const VazarIcene& s) const {
    if (s.lineage) return QStringLiteral("it’s the look for Orvane’s “") + s.name + QStringLiteral("” now");
    if (s.parentID) return QStringLiteral("it’s a sub-scene now");
    const LightPreset* copy = nullptr;
    for (const LightPreset& p : show().presets)
        if (p.madeFromSceneID == s.id) {
            copy = &p;
            break;
        }
    if (!copy) return QStringLiteral("the preset made from it is gone");
    // The scene goes only when the preset shows exactly what it showed.
    const std::optional<LookState> sceneFull = sceneLook(s.id);
    const std::optional<LookState> presetFull = presetLook(copy->id);
    // Two missing looks count as equal; one missing look counts as a difference.
    const bool same = (!sceneFull && !presetFull) ||
                      (sceneFull && presetFull && sceneFull->states == presetFull->states &&
                       sceneFull->effects == presetFull->effects && sceneFull->backdrops == presetFull->backdrops);
    if (!same) return QStringLiteral("it’s changed since it was copied, or “") + copy->name + QStringLiteral("” has");
    if (s.haze) return QStringLiteral("it sets the haze, which a preset can’t");
    if (s.bpm) return QStringLiteral("it has a tempo of its own, which a preset can’t");
    if (!s.moveInBlack) return QStringLiteral("it doesn't move in black, which a preset can’t say");
    if (!subScenes(s.id).empty()) return QStringLiteral("it has sub-scenes");
    if (recalledByTrigger(show(), s.id)) return QStringLiteral("a MIDI trigger recalls it");
    if (show().beat.programChangesRecallScenes) return QStringLiteral("program changes recall scenes by their place in the list");
    if (orvaneList_)
        for (const SharedScene& shared : orvaneList_->scenes) {
            const OrvaneLook look = orvaneLook(shared);
            // The scene pointer is read only after the kind has been found to be linked.
            if (look.kind == OrvaneLook::Kind::linked && look.scene->id == s.id)
                return QStringLiteral("it answers Orvane’s “") + shared.name + QStringLiteral("”");
        }
    const std::vector<const VazarIcene*> looks = orvaneLookScenes();
    for (const QString& link : s.links) {
        const QString wanted = SceneNames::normalized(link);
        // Both sides must be in normalized form to match. The scenes from orvaneLookScenes must
        // have a lineage, because it is read here without a test.
        if (std::ranges::none_of(looks, [&](const VazarIcene* l) { return l->lineage->name == wanted; }))
            return QStringLiteral("it’s linked to “") + link + QStringLiteral("”, which has no look of its own yet");
    }
    if (show().activeSceneID == s.id) return QStringLiteral("it’s on stage");
    if (blindSceneID_ == s.id) return QStringLiteral("it’s open in Blind");
    if (lastCue_ && lastCue_->matchedID == s.id) return QStringLiteral("Orvane’s last scene brought it up");
    return std::nullopt;
}

std::vector<const VazarIcene*> ShowStore::mirrorCopiesFreeToClear() const {
    std::vector<const VazarIcene*> free;
    for (const VazarIcene* s : mirrorCopyScenes())
        if (!mirrorCopyKeepReason(*s)) free.push_back(s);
    return free;
}

// Needs a list with scenes, copies not marked as kept, and a good day; the copies are then
// filtered one by one.
std::vector<const VazarIcene*> ShowStore::clearableMirrorCopies(Date now) const {
    if (!orvaneList_ || orvaneList_->scenes.empty()) return {};
    if (!show().mirrorCopies || show().mirrorCopies->kept || !goodServiceDay(now)) return {};
    return mirrorCopiesFreeToClear();
}

std::vector<VazarIcene> ShowStore::clearMirrorCopies(Date now) {
    std::vector<VazarIcene> clearable;
    // Whole scenes are copied, because the pointers do not survive the erasing below.
    for (const VazarIcene* s : clearableMirrorCopies(now)) clearable.push_back(*s);
    if (clearable.empty() || !show().mirrorCopies) return {};
    const MirrorCopies before = *show().mirrorCopies;
    std::set<QUuid> ids;
    for (const VazarIcene& s : clearable) ids.insert(s.id);
    // Worked out before the change and stored with it, so a good day that was found by time alone
    // is not lost.
    const std::optional<Date> good = goodServiceDay(now);
    CopiesCleared cleared;
    const std::vector<VazarIcene>& scenes = show().scenes;
    // Indexes are those of the full list before anything is erased, in ascending order; putting
    // back relies on that.
    for (size_t i = 0; i < scenes.size(); ++i)
        if (ids.contains(scenes[i].id)) cleared.removed.push_back({int64_t(i), scenes[i]});
    cleared.before = before;
    cleared.at = now;
    changeShow([&](ShowFile& show) {
        std::erase_if(show.scenes, [&](const VazarIcene& s) { return ids.contains(s.id); });
        if (show.mirrorCopies) {
            std::erase_if(show.mirrorCopies->scenes, [&](const QUuid& id) { return ids.contains(id); });
            if (!show.mirrorCopies->goodDay) show.mirrorCopies->goodDay = good;
        }
    });
    // Read before cleared is moved away, since the log line still needs it.
    const qlonglong count = qlonglong(cleared.removed.size());
    setCopiesCleared(std::move(cleared));
    scheduleSave();
    QStringList names;
    for (const VazarIcene& s : clearable) names << loggable(s.name);
    qCInfo(lcStoreShow, "cleared %lld scenes copied into presets on the first mirror: %s", count,
           qUtf8Printable(names.join(QStringLiteral(", "))));
    return clearable;
}

void ShowStore::putBackMirrorCopies() {
    if (!copiesCleared_) return;
    // A copy, because setCopiesCleared empties the member while the log below still reads the
    // count.
    const CopiesCleared cleared = *copiesCleared_;
    changeShow([&](ShowFile& show) {
        std::vector<CopiesCleared::Removed> removed = cleared.removed;
        // Inserting from the lowest index up gives the old positions back. If B and D went from A
        // B C D, B goes in at 1 and D at 3. Upwards order matters: D at 3 would not fit into A C.
        std::ranges::stable_sort(removed, {}, &CopiesCleared::Removed::index);
        for (const CopiesCleared::Removed& r : removed) {
            // A scene already in the show again is not inserted twice. The clamp below covers a
            // list that has become shorter since.
            if (std::ranges::any_of(show.scenes, [&](const VazarIcene& s) { return s.id == r.scene.id; })) continue;
            const size_t at = size_t(std::clamp<int64_t>(r.index, 0, int64_t(show.scenes.size())));
            show.scenes.insert(show.scenes.begin() + std::ptrdiff_t(at), r.scene);
        }
        // The record returns as it was before the clearing, with its ids and day.
        show.mirrorCopies = cleared.before;
    });
    setCopiesCleared(std::nullopt);
    scheduleSave();
    qCInfo(lcStoreShow, "put back %lld copied scenes", qlonglong(cleared.removed.size()));
}

void ShowStore::keepMirrorCopies() {
    if (!show().mirrorCopies) return;
    // This flag stops both the tracking and the clearing; the copied scenes themselves stay as
    // they are.
    changeShow([](ShowFile& show) { show.mirrorCopies->kept = true; });
    scheduleSave();
}

}  // namespace lumora
