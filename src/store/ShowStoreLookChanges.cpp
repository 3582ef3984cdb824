/*
 * Records each look change with what is needed to undo it or to take it from Blind to the stage.
 * setBackdropInBlind makes a change in Blind, takeLiveStep repeats it on the live look, and
 * undoLookChange puts it back. Each asks its refusal method first, which gives a text for the
 * operator, or nullopt when the step may go ahead. Only the latest change, or the latest paste,
 * can be undone; a live change carries the Blind change it came from, so undoing it makes that one
 * the latest again.
 */
#include <algorithm>

#include "model/screens/ScreenMedia.h"
#include "store/FadeBounds.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

const QString lockedShort = QStringLiteral("Lumora is locked.");
// Dates count from 1 January 2001; the store's clock from 1970.
constexpr double unixAt2001 = 978307200;

template <class T, class V>
const T* as(const V& v) {
    return std::get_if<T>(&v);
}

// Exact comparison without tolerance: the smallest difference in one channel counts as a changed
// colour.
bool sameColor(const RGB& a, const RGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

// The scene wins when both ids are set; nullopt means Blind belongs to neither a scene nor a
// preset. The refusals compare this value to tell whether Blind still has the same owner.
std::optional<QUuid> ShowStore::blindOwnerID() const {
    if (blindSceneID_) return blindSceneID_;
    return blindPresetID_;
}

LookChange ShowStore::newChange(LookChange::Place place, QString message) const {
    LookChange change;
    change.id = QUuid::createUuid();
    change.place = place;
    change.message = std::move(message);
    // Moves the 1970 count to the 2001 one: a clock reading of 978307260 is stored as 60.
    change.at = Date{unixNow() - unixAt2001};
    return change;
}

// Falls back to the raw id wherever no name is found, so a refusal or message can still name a
// canvas, output or area that has left the layout.
QString ShowStore::targetTitle(const BackdropTarget& target) const {
    const ScreenLayout& layout = show().screens;
    QString title = target.canvas;
    const ScreenCanvas* canvas = nullptr;
    for (const ScreenCanvas& c : layout.canvases)
        if (c.id == target.canvas) {
            canvas = &c;
            title = c.name;
            break;
        }
    if (!canvas && target.canvas.startsWith(QLatin1String("output:"))) {
        // The prefix is seven characters long, so "output:left" is looked up as "left".
        const QString id = target.canvas.mid(7);
        for (const ScreenOutput& o : layout.outputs)
            if (o.id == id) {
                title = o.name;
                break;
            }
    }
    if (target.area) {
        const ScreenArea* area = canvas ? canvas->area(*target.area) : nullptr;
        title += QStringLiteral(" · ") + (area ? area->name : *target.area);
    }
    return title;
}

std::optional<QString> ShowStore::backdropRefusal(const std::optional<BackdropTarget>& target) const {
    if (locked_) return QStringLiteral("Lumora is locked: unlock it to change the look.");
    if (!target) return QStringLiteral("There’s no screen for a backdrop yet: add one in Edit Layout ▸ Screens.");
    if (isKnownTarget(*target)) return std::nullopt;
    return targetTitle(*target) + QStringLiteral(" doesn’t take a backdrop.");
}

// The order of the checks matters: the later ones dereference the live step, the undo record and
// the Blind look, which the earlier ones have found to be there.
std::optional<QString> ShowStore::liveStepRefusal(const LookChange& change) const {
    if (locked_) return lockedShort;
    const auto* undo = as<LookChange::UndoBlind>(change.undo);
    if (!change.liveStep || !as<LookChange::Blind>(change.place) || !undo)
        return QStringLiteral("It has no live step.");
    if (!blind_ || blindOwnerID() != undo->owner)
        return QStringLiteral("It isn’t in Blind any more (applied or discarded there).");
    if (!lastLookChange_ || lastLookChange_->id != change.id)
        return QStringLiteral("Something else has changed since: take Blind live with Apply.");
    if (const auto* colors = as<LookChange::ColorsStep>(*change.liveStep)) {
        // Only the colours this step set are compared, so a light whose other attributes have
        // moved since can still go live. A light that has no state in Blind any more refuses the
        // whole step.
        for (const auto& [id, rgb] : colors->colors) {
            const auto found = blind_->states.find(id);
            if (found == blind_->states.end() || !sameColor(found->second.color, rgb))
                return QStringLiteral("The lights' colours in Blind have changed since.");
        }
    } else if (const auto* media = as<LookChange::MediaStep>(*change.liveStep)) {
        const Backdrop* shown = Backdrop::find(blind_->backdrops, media->target);
        if (!shown || shown->media.asset != std::optional(media->sha256))
            return QStringLiteral("Blind shows something else there now.");
    }
    return std::nullopt;
}

// A change must be the latest one or the latest paste, and what it touched must still be as the
// change left it. For live looks, scenes, presets and pastes that means equality with the stored
// "after".
std::optional<QString> ShowStore::undoRefusal(const LookChange& change) const {
    if (locked_) return lockedShort;
    const bool latest = (lastLookChange_ && lastLookChange_->id == change.id) || (lastPaste_ && lastPaste_->id == change.id);
    if (!latest) return QStringLiteral("Something else has changed since, so it can’t be put back from here.");
    bool possible = false;
    if (const auto* u = as<LookChange::UndoBlind>(change.undo)) {
        // The Blind look itself isn't compared here, only its owner: undoLookChange copes with
        // later edits by putting back just the pieces this change touched.
        possible = blind_.has_value() && blindOwnerID() == u->owner;
    } else if (const auto* u = as<LookChange::UndoLive>(change.undo)) {
        possible = show().live == u->after;
    } else if (const auto* u = as<LookChange::UndoScene>(change.undo)) {
        const VazarIcene* now = scene(u->after.id);
        possible = now && *now == u->after;
    } else if (const auto* u = as<LookChange::UndoPreset>(change.undo)) {
        const auto& presets = show().presets;
        const auto now = std::find_if(presets.begin(), presets.end(), [&](const LightPreset& p) { return p.id == u->after.id; });
        possible = now != presets.end() && *now == u->after;
    } else if (const auto* u = as<LookChange::UndoLook>(change.undo)) {
        possible = blind_.has_value() == u->blind && currentLook() == u->after;
    }
    if (possible) return std::nullopt;
    return QStringLiteral("It can’t be put back now: what it changed has changed since.");
}

std::optional<LookChange> ShowStore::setBackdropInBlind(const MediaItem& item, const BackdropTarget& target) {
    if (backdropRefusal(target)) return std::nullopt;
    const bool entered = !blind_;
    if (entered) enterBlind();
    std::optional<Backdrop> before;
    // Read after Blind has opened, so currentLook() is the Blind look, and before putMedia
    // replaces the backdrop. It stays empty when the target had none, and the undo then puts back
    // that absence.
    if (const Backdrop* now = Backdrop::find(currentLook().backdrops, target)) before = *now;
    putMedia(item, target);
    if (!blind_) return std::nullopt;

    LookChange change = newChange(LookChange::Blind{},
                                  QStringLiteral("Set in Blind — take it live when ready (“%1” on the %2).")
                                      .arg(item.name, targetTitle(target)));
    change.undo = LookChange::UndoBlind{entered, *blind_, blindOwnerID(), target, before, {}};
    change.liveStep = LookChange::MediaStep{item.sha256, target, item.name};
    setLastLookChange(change);
    return change;
}

std::optional<LookChange> ShowStore::takeLiveStep(const LookChange& change) {
    if (liveStepRefusal(change)) return std::nullopt;
    // Taken before anything is edited, since Blind may be closed further down and the undo has to
    // bring it back as it was.
    const BlindMemo memo = blindMemo();
    QString snapshot;
    QString message;
    // While forcedLive_ is set, editsBlind() is false, so an edit made through setLook lands in
    // the live look although Blind is still open. The earlier value is put back afterwards, in
    // case live was already forced.
    const auto liveEdit = [&](const auto& edit) {
        const bool wasForced = forcedLive_;
        setForcedLive(true);
        edit();
        setForcedLive(wasForced);
    };
    if (const auto* colors = as<LookChange::ColorsStep>(*change.liveStep)) {
        snapshot = pushSnapshot();
        std::set<QUuid> ids;
        for (const auto& [id, rgb] : colors->colors) ids.insert(id);
        liveEdit([&] { setColorsFromMap(ids, colors->colors); });
        message = QStringLiteral("Set live: the lights coloured from “%1”.").arg(colors->source);
    } else {
        const auto& step = std::get<LookChange::MediaStep>(*change.liveStep);
        const auto& media = show().media;
        const auto item = std::find_if(media.begin(), media.end(), [&](const MediaItem& m) { return m.sha256 == step.sha256; });
        // Checked before the snapshot is pushed, so a step that can't run leaves no snapshot
        // behind.
        if (item == media.end() || !isKnownTarget(step.target)) return std::nullopt;
        // A copy, so the edit doesn't depend on an entry in the show's media list while it changes
        // the show.
        const MediaItem shown = *item;
        snapshot = pushSnapshot();
        liveEdit([&] { putMedia(shown, step.target); });
        message = QStringLiteral("Set live: “%1” on the %2.").arg(step.name, targetTitle(step.target));
    }
    // Blind opened for this change alone, with nothing else done in it since, closes again.
    if (const auto* undo = as<LookChange::UndoBlind>(change.undo); undo && undo->entered && blind_ && *blind_ == undo->after)
        discardBlind();

    LookChange live = newChange(LookChange::Live{}, message);
    // The live look is stored as it stands after the edit: undoRefusal compares against it, so any
    // later change of the live look blocks this undo.
    live.undo = LookChange::UndoLive{snapshot, memo, show().live};
    live.earlier = {change};
    setLastLookChange(live);
    return live;
}

void ShowStore::undoLookChange(const LookChange& change) {
    if (undoRefusal(change)) return;
    if (const auto* u = as<LookChange::UndoLive>(change.undo)) {
        // Only what the change itself made: the haze, the active scene and the rest stay as they
        // are now, since the check above compares only the look.
        restoreSnapshotLook(u->snapshot, fades::liveFade(liveFadeSeconds_));
        restoreBlind(u->blind);
    } else if (const auto* u = as<LookChange::UndoScene>(change.undo)) {
        changeShow([&](ShowFile& show) {
            for (VazarIcene& s : show.scenes)
                if (s.id == u->before.id) {
                    s = u->before;
                    break;
                }
        });
        scheduleSave();
    } else if (const auto* u = as<LookChange::UndoPreset>(change.undo)) {
        changeShow([&](ShowFile& show) {
            for (LightPreset& p : show.presets)
                if (p.id == u->before.id) {
                    p = u->before;
                    break;
                }
        });
        scheduleSave();
    } else if (const auto* u = as<LookChange::UndoLook>(change.undo)) {
        setLook(u->before);
        lookChanged(false, true, false);
        setLastPaste(std::nullopt);
        return;
    } else if (const auto* u = as<LookChange::UndoBlind>(change.undo)) {
        // Blind closes only if this change opened it and nothing was edited since. If a light was
        // moved after the backdrop was set, Blind stays open, keeps the light's move and loses
        // only the backdrop.
        if (u->entered && blind_ && *blind_ == u->after) {
            discardBlind();
        } else {
            LookState look = currentLook();
            if (u->backdrop) Backdrop::setting(look.backdrops, u->before, *u->backdrop);
            for (const auto& [id, earlier] : u->states) {
                // A light without an entry gets its resting state first, so taking back its colour
                // doesn't leave the other attributes at bare defaults.
                const auto [entry, added] = look.states.try_emplace(id);
                if (added) entry->second = state(id);
                edits::takeBackColor(entry->second, earlier);
            }
            setLook(std::move(look));
            lookChanged(false, true, false);
        }
    }
    // Say Blind change B was taken live as L: undoing L makes B the latest, so it can be undone or
    // taken live again. Undoing B, which has nothing earlier, leaves no latest change.
    setLastLookChange(change.earlier.empty() ? std::nullopt : std::optional(change.earlier.front()));
}

}  // namespace lumora
