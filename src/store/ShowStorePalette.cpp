/*
 * Colours a look from a palette and finds the palette's colours in the first place. Fixtures that
 * take colour are sorted into units, the colours are dealt out over the units, and the result is
 * written to a stored scene, a stored preset, Blind or the live look, together with a change
 * record that holds what undo needs. The colours come from a backdrop's own settings or from its
 * media, where indexed colours are used at once and files are analysed in the background
 * otherwise. Loading from media goes through the shared palette source, which can be exchanged
 * while an analysis is running.
 */
#include <algorithm>
#include <tuple>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "model/core/Numbers.h"
#include "model/screens/LumoraPalette.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// A fixture the look says nothing about is judged by its resting state. An intensity of exactly
// 0.01 still counts as dark.
bool litIn(const LookState& look, const PatchedFixture& f) {
    const auto s = look.states.find(f.id);
    return (s != look.states.end() ? s->second.intensity : f.restingState().intensity) > 0.01;
}

// Units come from the show's groups first, in their order, then from the remaining fixtures by
// kind. No fixture is in two units and no unit is empty, which the reading of front() below relies
// on.
std::vector<PaletteUnit> unitsOf(const ShowFile& show, const LookState& look) {
    // Only fixtures that can take a colour join a unit: held ones too, as they come back later.
    std::set<QUuid> capable;
    for (const LumoraPalette::Light& light : LumoraPalette::vazari(show.fixtures, show.profiles, true))
        capable.insert(light.id);
    // If two fixtures share an id, the first one patched is kept.
    std::map<QUuid, const PatchedFixture*> byID;
    for (const PatchedFixture& f : show.fixtures) byID.try_emplace(f.id, &f);
    // By number, an id with no fixture last; equal numbers by the id's upper-case text.
    const auto inOrder = [&](std::vector<QUuid>& ids) {
        const auto key = [&](const QUuid& id) {
            const auto f = byID.find(id);
            return std::tuple(f == byID.end(), f == byID.end() ? 0 : f->second->number,
                              id.toString(QUuid::WithoutBraces).toUpper());
        };
        std::stable_sort(ids.begin(), ids.end(), [&](const QUuid& a, const QUuid& b) { return key(a) < key(b); });
    };
    // One lit fixture makes the whole unit lit. An id without a patched fixture has no resting
    // state, so only its state in the look can count.
    const auto lit = [&](const std::vector<QUuid>& ids) {
        return std::any_of(ids.begin(), ids.end(), [&](const QUuid& id) {
            const auto f = byID.find(id);
            if (f != byID.end()) return litIn(look, *f->second);
            const auto s = look.states.find(id);
            return s != look.states.end() && s->second.intensity > 0.01;
        });
    };
    std::set<QUuid> taken;
    std::vector<PaletteUnit> units;
    for (const FixtureGroup& group : show.groups) {
        PaletteUnit unit{group.name, {}, false};
        // A fixture in several groups goes to the first of them. `taken` is filled after this
        // loop, so an id listed twice in the same group has to be caught by the search in the unit
        // itself.
        for (const QUuid& id : group.fixtureIDs)
            if (capable.contains(id) && !taken.contains(id) &&
                std::find(unit.fixtureIDs.begin(), unit.fixtureIDs.end(), id) == unit.fixtureIDs.end())
                unit.fixtureIDs.push_back(id);
        // A group whose fixtures are all taken or cannot take colour gives no unit, so it does not
        // use up a colour.
        if (unit.fixtureIDs.empty()) continue;
        taken.insert(unit.fixtureIDs.begin(), unit.fixtureIDs.end());
        inOrder(unit.fixtureIDs);
        unit.lit = lit(unit.fixtureIDs);
        units.push_back(std::move(unit));
    }
    // The rest by profile and mode, named after the profile's model.
    std::vector<std::pair<std::pair<QString, QString>, PaletteUnit>> kinds;
    for (const PatchedFixture& f : show.fixtures) {
        // The insert both tests and marks the fixture, so a repeated id is passed over here as
        // well.
        if (!capable.contains(f.id) || !taken.insert(f.id).second) continue;
        const std::pair key{f.profileID, f.mode};
        auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == key; });
        if (kind == kinds.end()) {
            const auto p = show.profiles.find(f.profileID);
            // Without a profile the unit is named after the first fixture found of that kind.
            kinds.push_back({key, PaletteUnit{p != show.profiles.end() ? p->second.model : f.name, {}, false}});
            kind = kinds.end() - 1;
        }
        kind->second.fixtureIDs.push_back(f.id);
    }
    std::vector<PaletteUnit> byKind;
    for (auto& [key, unit] : kinds) {
        inOrder(unit.fixtureIDs);
        unit.lit = lit(unit.fixtureIDs);
        byKind.push_back(std::move(unit));
    }
    // The ids are already in order, so the first one has the unit's lowest number. A unit whose
    // first id has no fixture sorts last.
    const auto firstNumber = [&](const PaletteUnit& u) {
        const auto f = byID.find(u.fixtureIDs.front());
        return std::pair(f == byID.end(), f == byID.end() ? 0 : f->second->number);
    };
    std::stable_sort(byKind.begin(), byKind.end(), [&](const PaletteUnit& a, const PaletteUnit& b) {
        if (firstNumber(a) != firstNumber(b)) return firstNumber(a) < firstNumber(b);
        return a.name < b.name;
    });
    for (PaletteUnit& u : byKind) units.push_back(std::move(u));
    return units;
}

// The look with each fixture of the map given its colour, from its state there, else its resting
// state, else the dark default.
LookState coloured(LookState look, const std::map<QUuid, RGB>& colors, const std::vector<PatchedFixture>& patch) {
    for (const auto& [id, rgb] : colors) {
        auto entry = look.states.find(id);
        if (entry == look.states.end()) {
            const auto f = std::ranges::find(patch, id, &PatchedFixture::id);
            entry = look.states.emplace(id, f != patch.end() ? f->restingState() : FixtureState{}).first;
        }
        edits::setPaletteColor(entry->second, rgb);
    }
    return look;
}

// Up to three names are written out. With four, the text is the first two and “and 2 more”.
QString unitList(const std::vector<PaletteAssignment>& assignments) {
    QStringList names;
    for (const PaletteAssignment& a : assignments) names << a.unit.name;
    if (names.size() >= 4)
        return names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" and %1 more").arg(names.size() - 2);
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Deals the colours out over the units without changing anything. A scene or preset target is
// judged by its stored look, and an unknown one gives an empty list; otherwise the current look
// counts. No colours also gives an empty list, which keeps the modulo below from dividing by zero.
std::vector<PaletteAssignment> ShowStore::paletteUnits(const std::vector<RGB>& colors, const PaletteTarget& target) const {
    if (colors.empty()) return {};
    std::optional<LookState> stored;
    if (const auto* s = std::get_if<PaletteTarget::Scene>(&target.value)) {
        stored = sceneLook(s->id);
        if (!stored) return {};
    } else if (const auto* p = std::get_if<PaletteTarget::Preset>(&target.value)) {
        stored = presetLook(p->id);
        if (!stored) return {};
    }
    std::vector<PaletteUnit> units = unitsOf(show(), stored ? *stored : currentLook());
    // Lit units come first and larger ones before smaller, so the first colours land where most of
    // the light is. Equal units keep the order they were built in.
    std::stable_sort(units.begin(), units.end(), [](const PaletteUnit& a, const PaletteUnit& b) {
        if (a.lit != b.lit) return a.lit;
        return a.fixtureIDs.size() > b.fixtureIDs.size();
    });
    std::vector<PaletteAssignment> assignments;
    assignments.reserve(units.size());
    // Colours start over when there are more units than colours: five units and three colours get
    // 0, 1, 2, 0, 1.
    for (size_t k = 0; k < units.size(); ++k) assignments.push_back({std::move(units[k]), colors[k % colors.size()]});
    return assignments;
}

// Gives the change it made, or nothing if the store is locked, no unit takes a colour or the
// target cannot be found. Scenes and presets are rewritten in the show and saved; for any other
// target the colours go to Blind if it is on, else live. Each successful path also records the
// change as the last one.
std::optional<LookChange> ShowStore::applyPalette(const std::vector<RGB>& colors, const QString& source,
                                                  const PaletteTarget& target) {
    if (locked_) return std::nullopt;
    const std::vector<PaletteAssignment> assignments = paletteUnits(colors, target);
    if (assignments.empty()) return std::nullopt;
    std::map<QUuid, RGB> colorMap;
    for (const PaletteAssignment& a : assignments)
        for (const QUuid& id : a.unit.fixtureIDs) colorMap.try_emplace(id, a.color);
    const QString units = unitList(assignments);
    std::set<QUuid> ids;
    for (const auto& [id, rgb] : colorMap) ids.insert(id);

    if (const auto* s = std::get_if<PaletteTarget::Scene>(&target.value)) {
        const VazarIcene* found = scene(s->id);
        if (!found) return std::nullopt;
        // A copy, because the update below replaces the record `found` points to and undo needs
        // the earlier one.
        VazarIcene before = *found;
        std::optional<LookState> full = sceneLook(s->id);
        if (!full) return std::nullopt;
        // The full look goes in, including what the scene takes from its base. The update compares
        // it with that base, so a partial scene comes to own just what differs and keeps following
        // its base in the rest.
        if (!updateSceneBackdrops(coloured(std::move(*full), colorMap, show().fixtures), s->id)) return std::nullopt;
        // Looked up again, so that `after` holds the record as stored, with the ownership the
        // update worked out.
        const VazarIcene* now = scene(s->id);
        if (!now) return std::nullopt;
        VazarIcene after = *now;
        scheduleSave();
        LookChange change = newChange(LookChange::Scene{s->id},
                                      QStringLiteral("Coloured the “%1” scene from “%2” (%3). It shows when the scene comes up.")
                                          .arg(after.name, source, units));
        change.undo = LookChange::UndoScene{std::move(before), std::move(after)};
        setLastLookChange(change);
        return change;
    }
    if (const auto* p = std::get_if<PaletteTarget::Preset>(&target.value)) {
        const LightPreset* found = preset(p->id);
        if (!found) return std::nullopt;
        // The same steps as for a scene: copy, recolour the full look, read back what was stored,
        // then save and record both versions for undo.
        LightPreset before = *found;
        std::optional<LookState> full = presetLook(p->id);
        if (!full) return std::nullopt;
        if (!updatePresetBackdrops(coloured(std::move(*full), colorMap, show().fixtures), p->id)) return std::nullopt;
        const LightPreset* now = preset(p->id);
        if (!now) return std::nullopt;
        LightPreset after = *now;
        scheduleSave();
        LookChange change = newChange(
            LookChange::Preset{p->id},
            QStringLiteral("Coloured the “%1” preset from “%2” (%3). Scenes building on it follow, where they don't set their own colours.")
                .arg(after.name, source, units));
        change.undo = LookChange::UndoPreset{std::move(before), std::move(after)};
        setLastLookChange(change);
        return change;
    }
    if (blind_) {
        std::map<QUuid, FixtureState> before;
        // Undo needs the earlier states of the coloured fixtures, so they are read before the
        // colours are written.
        for (const QUuid& id : ids) before.emplace(id, state(id));
        setColorsFromMap(ids, colorMap);
        // Blind is tested once more after the colouring, because its contents are read for the
        // undo record just below.
        if (!blind_) return std::nullopt;
        LookChange change = newChange(
            LookChange::Blind{},
            QStringLiteral("Coloured in Blind from “%1” — take it live when ready (%2).").arg(source, units));
        change.undo = LookChange::UndoBlind{false, *blind_, blindOwnerID(), std::nullopt, std::nullopt, std::move(before)};
        // Keeps the same colours and source name with the change, for the step that takes them
        // live.
        change.liveStep = LookChange::ColorsStep{colorMap, source};
        setLastLookChange(change);
        return change;
    }
    // The Blind memo and the snapshot have to be taken before the colours are written, or undo
    // would lead back to the coloured look. The live state in the undo record is read afterwards.
    const BlindMemo memo = blindMemo();
    const QString snapshot = pushSnapshot();
    setColorsFromMap(ids, colorMap);
    LookChange change = newChange(LookChange::Live{}, QStringLiteral("Coloured live from “%1” (%2).").arg(source, units));
    change.undo = LookChange::UndoLive{snapshot, memo, show().live};
    setLastLookChange(change);
    return change;
}

// Names the target for use inside a sentence. A scene or preset that no longer exists shows as
// “?”.
QString ShowStore::paletteTargetName(const PaletteTarget& target) const {
    if (const auto* s = std::get_if<PaletteTarget::Scene>(&target.value)) {
        const VazarIcene* found = scene(s->id);
        return QStringLiteral("the “%1” scene").arg(found ? found->name : QStringLiteral("?"));
    }
    if (const auto* p = std::get_if<PaletteTarget::Preset>(&target.value)) {
        const auto& presets = show().presets;
        const auto found = std::find_if(presets.begin(), presets.end(), [&](const LightPreset& l) { return l.id == p->id; });
        return QStringLiteral("the “%1” preset").arg(found != presets.end() ? found->name : QStringLiteral("?"));
    }
    return blind_ ? QStringLiteral("Blind") : QStringLiteral("live");
}

// Media is named by the show's item with the same hash, or in general words if there is none.
// Without media the name is built from the backdrop's place and its kind, where everything but a
// gradient is called a colour.
QString ShowStore::paletteSourceName(const Backdrop& backdrop) const {
    if (const auto& asset = backdrop.media.asset) {
        for (const MediaItem& m : show().media)
            if (m.sha256 == *asset) return m.name;
        return QStringLiteral("the backdrop");
    }
    const bool gradient = backdrop.media.kind == ScreenMedia::Kind::gradient;
    return QStringLiteral("the %1’s %2")
        .arg(targetTitle(backdrop.target()), gradient ? QStringLiteral("gradient") : QStringLiteral("colour"));
}

// Picks the first backdrop that can give colours. Sorting by target first makes the choice
// independent of the order in the list.
std::optional<Backdrop> ShowStore::backdropForColouring(std::vector<Backdrop> backdrops) {
    std::stable_sort(backdrops.begin(), backdrops.end(),
                     [](const Backdrop& a, const Backdrop& b) { return a.target() < b.target(); });
    for (const Backdrop& b : backdrops) {
        // A backdrop on an output canvas is passed over unless it is limited to an area.
        if (!b.area && b.canvas.startsWith(QLatin1String("output:"))) continue;
        const auto kind = b.media.kind;
        if (kind == ScreenMedia::Kind::color || kind == ScreenMedia::Kind::gradient) return b;
        // Media qualifies if it follows nothing or is merely tinted. Plain colours and gradients
        // have already returned above, whatever they follow.
        if (b.media.asset && (!b.follow || b.follow->mode == BackdropFollow::Mode::tint)) return b;
    }
    return std::nullopt;
}

// Lists the files to try, in order: the show's own media file, the paths the index knows for this
// hash, then the thumbnail. The indexed paths are listed even if the show has no such item.
QStringList ShowStore::paletteFiles(const QString& sha256) const {
    QStringList files;
    const QString folder = QDir::cleanPath(mediaFolder_);
    // Only a plain name joined to the media folder, and nothing that would still leave it.
    const auto inMedia = [&](const QString& name) -> std::optional<QString> {
        if (!MediaItem::isPlainFileName(name)) return std::nullopt;
        const QString path = QDir::cleanPath(folder + QLatin1Char('/') + name);
        // cleanPath has resolved any “..” by now. The slash matters in the comparison: without it,
        // a folder “media2” would pass as being inside “media”.
        if (!path.startsWith(folder + QLatin1Char('/'))) return std::nullopt;
        return path;
    };
    const auto& media = show().media;
    const auto item = std::find_if(media.begin(), media.end(), [&](const MediaItem& m) { return m.sha256 == sha256; });
    // The hash becomes part of the thumbnail's file name below, so its form is checked as well as
    // its presence in the show.
    const bool known = item != media.end() && MediaItem::isMediaHash(sha256);
    if (known)
        if (const auto path = inMedia(item->fileName)) files << *path;
    for (const QString& path : paletteSource_->indexedPaths(sha256)) files << path;
    if (known)
        if (const auto thumbs = inMedia(QStringLiteral("Thumbnails"))) files << *thumbs + QLatin1Char('/') + sha256 + QStringLiteral(".jpg");
    return files;
}

// Calls `done` before returning if the index has colours, and otherwise later from the event loop,
// so a caller must cope with both. The list is empty if no file gave colours, and `done` is not
// called at all if the store has gone by then.
void ShowStore::loadPalette(const QString& sha256, std::function<void(std::vector<PaletteSwatch>)> done) {
    if (auto indexed = paletteSource_->indexedColors(sha256); indexed && !indexed->empty()) {
        done(std::move(*indexed));
        return;
    }
    const QStringList files = paletteFiles(sha256);
    // The task holds its own share of the source, which stays alive even if the store goes or is
    // given another one meanwhile.
    std::shared_ptr<const PaletteSource> source = paletteSource_;
    QPointer<ShowStore> self(this);
    source->runInBackground([source, files, self, done = std::move(done)]() mutable {
        static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v")};
        static const QStringList stills{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
                                        QStringLiteral("tiff"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                        QStringLiteral("webp")};
        std::vector<PaletteSwatch> found;
        // Stops at the first file that gives colours, so the thumbnail is analysed only if the
        // files before it gave none. Extensions are compared in lower case, and other types are
        // skipped.
        for (const QString& file : files) {
            const QString extension = QFileInfo(file).suffix().toLower();
            const bool video = videos.contains(extension);
            if (!video && !stills.contains(extension)) continue;
            found = source->analyse(file, video);
            if (!found.empty()) break;
        }
        // Back on the main thread, where the store lives and may have gone meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, found = std::move(found), done = std::move(done)]() mutable {
                // The store may be destroyed between the analysis and this call. The pointer is
                // then null and the result is dropped.
                if (self) done(std::move(found));
            },
            Qt::QueuedConnection);
    });
}

// The colours set on the backdrop itself, with weights that add up to 1: four gradient colours get
// 0.25 each. Images and videos give an empty list, as their colours come from loadPalette.
std::vector<PaletteSwatch> ShowStore::backdropSwatches(const Backdrop& backdrop) {
    // A backdrop that takes its colours from the lights has none of its own to give back.
    if (backdrop.follow && backdrop.follow->mode != BackdropFollow::Mode::tint) return {};
    const ScreenMedia& media = backdrop.media;
    std::vector<PaletteSwatch> swatches;
    const auto add = [&](const ScreenColor& c, double weight) {
        swatches.push_back({RGB{num::clamp01(c.r), num::clamp01(c.g), num::clamp01(c.b)}, weight});
    };
    if ((media.kind == ScreenMedia::Kind::color || media.kind == ScreenMedia::Kind::text) && media.color)
        add(*media.color, 1);
    else if (media.kind == ScreenMedia::Kind::gradient && media.colors)
        for (const ScreenColor& c : *media.colors) add(c, 1.0 / double(media.colors->size()));
    return swatches;
}

// The scene that is current is coloured through the current look, so the change goes to Blind or
// live and not into the stored scene.
PaletteTarget ShowStore::paletteTargetForScene(const QUuid& sceneID) const {
    if (currentSceneID() == sceneID) return PaletteTarget{PaletteTarget::Editing{}};
    return PaletteTarget{PaletteTarget::Scene{sceneID}};
}

// The current preset is likewise coloured through the current look, and any other in its stored
// form.
PaletteTarget ShowStore::paletteTargetForPreset(const QUuid& presetID) const {
    if (currentPresetID() == presetID) return PaletteTarget{PaletteTarget::Editing{}};
    return PaletteTarget{PaletteTarget::Preset{presetID}};
}

// Affects later lookups. A background analysis that has already started finishes with the source
// it holds.
void ShowStore::setPaletteSource(std::shared_ptr<PaletteSource> source) { paletteSource_ = std::move(source); }

}  // namespace lumora
