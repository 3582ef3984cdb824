/*
 * Turns the show's own scenes into the rows of a list, in two layers. Summaries, help, symbols and
 * look colours are rebuilt only after the show field has changed, which a revision counter tells;
 * what is live, next, changed or blind is read from the store on each build. Look colours have a
 * finer cache: each scene and preset is hashed, and a swatch is worked out again only when a hash
 * it rests on differs or the rig has changed. The hashes must be complete before the first swatch
 * is asked for.
 */
#include "ui/scenes/model/OwnSceneRows.h"

#include <bit>

#include "model/look/StatesAhead.h"
#include "store/ShowStore.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

bool ownRowExpanded(const QString& id, const std::optional<QString>& openGroup, const std::set<QString>& folded) {
    // The open group is tested first, so its id in the folded set has no effect until another
    // group is open.
    if (openGroup && *openGroup == id) return true;
    return !folded.contains(id);
}

OwnSceneRows::OwnSceneRows(const ShowStore& store) : store_(store) {
    // Only show changes raise the revision. The connection has no receiver object that would end
    // it, and the lambda holds this, so the destructor has to disconnect it by its handle.
    watch_ = QObject::connect(&store, &ShowStore::fieldChanged, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) ++revision_;
    });
}

OwnSceneRows::~OwnSceneRows() { QObject::disconnect(watch_); }

// The timeline works with text ids, so the live scene's id is given in that form, ready to compare
// with an entry's id.
std::optional<QString> OwnSceneRows::liveID() const {
    if (!run_.activeID) return std::nullopt;
    return uuidText(*run_.activeID);
}

namespace {

// Looks of this many states in all are shared out over this many threads.
constexpr size_t swatchStatesToShare = 50'000;
constexpr int swatchThreads = 4;

// A record's colour inputs folded into 64 bits: the swatch reads only which fixtures a look holds,
// their intensity and colour, what a record owns of them and where it sits. A change elsewhere
// (a pan, an effect, a name) keeps the colours.
struct SwatchHash {
    // Hashes are compared only with others made in the same run, so the mixing can change without
    // breaking saved data. A new input to the swatch colours has to be added here too, or kept
    // swatches go stale.
    quint64 value = 1469598103934665603ull;
    // The running value goes into each step, so the order of the adds counts: the same numbers in
    // another order give another hash.
    void add(quint64 v) {
        value ^= v + 0x9e3779b97f4a7c15ull + (value << 6) + (value >> 2);
        value *= 1099511628211ull;
    }
    // Takes the bits, not the value: 0.0 and -0.0 hash differently, which at worst costs one
    // needless swatch.
    void add(double d) { add(std::bit_cast<quint64>(d)); }
    void add(const QUuid& id) {
        add(quint64(id.data1) << 32 | quint64(id.data2) << 16 | id.data3);
        quint64 tail = 0;
        for (const uchar b : id.data4) tail = tail << 8 | b;
        add(tail);
    }
    void add(const std::optional<QUuid>& id) {
        add(quint64(id.has_value()));
        if (id) add(*id);
    }
    // No list and an empty list mean different things for a scene, so presence goes in first: none
    // adds 0, an empty list adds 1 and nothing more.
    void add(const std::optional<OwnedAttributes>& owned) {
        add(quint64(owned.has_value()));
        if (!owned) return;
        for (const auto& [id, attributes] : *owned) {
            add(id);
            for (const FixtureAttribute a : attributes) add(quint64(a) + 7);
        }
    }
    void add(const LookState& look) {
        add(quint64(look.states.size()));
        for (const auto& [id, state] : look.states) {
            add(id);
            add(state.intensity);
            add(state.color.r);
            add(state.color.g);
            add(state.color.b);
        }
    }
};

quint64 swatchInputs(const VazarIcene& s) {
    SwatchHash h;
    h.add(s.id);
    h.add(s.parentID);
    h.add(s.presetID);
    // The shift by one keeps 0 free for "no type": a type whose value is 0 goes in as 1.
    h.add(quint64(s.sceneType ? int(*s.sceneType) + 1 : 0));
    h.add(s.owned);
    h.add(s.look);
    return h.value;
}

// Covers this preset alone. What it takes from the presets below it is compared link by link
// through the chain in swatchFor.
quint64 swatchInputs(const LightPreset& p) {
    SwatchHash h;
    h.add(p.id);
    h.add(p.parentID);
    h.add(p.owned);
    h.add(p.look);
    return h.value;
}

}  // namespace

// Gives a scene's colours from the cache, or works them out and stores them. The reference points
// into looks_, where it holds until the entry is replaced or erased. Relies on inputs_ being
// filled for the current show.
const std::vector<QColor>& OwnSceneRows::swatchFor(const VazarIcene& scene, std::optional<std::vector<QColor>> worked) {
    const auto inputsOf = [this](const QUuid& id) {
        const auto it = inputs_.find(id);
        return it == inputs_.end() ? quint64(0) : it->second;
    };
    // A sub-scene's look rests on its parent and the sub-scenes ahead of it, in order. For the
    // third sub-scene this holds three hashes: parent, first, second. Sub-scenes after it are left
    // out, so editing one of them keeps this swatch.
    std::vector<quint64> before;
    std::vector<quint64> chain;
    const auto addChain = [&](const LightPreset* base) {
        if (!base) return;
        for (const LightPreset* link : store_.presetChain(base->id)) chain.push_back(inputsOf(link->id));
    };
    if (scene.parentID) {
        if (const VazarIcene* parent = store_.scene(*scene.parentID)) {
            before.push_back(inputsOf(parent->id));
            for (const VazarIcene* sub : store_.subScenes(parent->id)) {
                if (sub->id == scene.id) break;
                before.push_back(inputsOf(sub->id));
            }
            // A sub-scene takes the chain of its parent's base preset, not one of its own.
            addChain(store_.basePreset(*parent));
        }
    } else {
        addChain(store_.basePreset(scene));
    }
    const quint64 own = inputsOf(scene.id);
    const auto it = looks_.find(scene.id);
    // All three parts must match. Comparing the lists whole also catches a sub-scene moved or
    // removed ahead of this one, and a preset put into the chain.
    if (it != looks_.end() && it->second.scene == own && it->second.before == before && it->second.chain == chain)
        return it->second.swatch;
    ++worked_;
    // A scene of its own is its look with the rest of the rig at rest: read as it stands, as a
    // copy of each of a large show's looks would cost more than the whole scenes list.
    std::vector<QColor> swatch;
    // A scene with a parent or with an owned list holds only part of its look, so the other branch
    // asks the store for the full one, and falls back on the stored look if there is none.
    if (!scene.parentID && !scene.owned) {
        swatch = worked ? std::move(*worked) : restedLookSwatch(scene.look, swatchRig_);
    } else {
        const std::optional<LookState> full = store_.sceneLook(scene.id);
        swatch = lookSwatch(full ? *full : scene.look, rig_);
    }
    CachedLook entry{own, std::move(before), std::move(chain), std::move(swatch)};
    return looks_.insert_or_assign(scene.id, std::move(entry)).first->second.swatch;
}

void OwnSceneRows::refreshTexts() {
    const ShowFile& show = store_.show();
    // The rig isn't part of the hashes, so a changed rig has to empty the whole swatch cache.
    if (show.fixtures != rig_) {
        rig_ = show.fixtures;
        swatchRig_ = swatchRig(rig_);
        looks_.clear();
    }
    // Each record's inputs once a rebuild: scenes share their parents and presets. A large show's
    // looks are walked on a few threads (a scene's inputs, and the swatch of a scene of its own
    // not kept from before), the show and the kept swatches only read meanwhile.
    const std::vector<VazarIcene>& scenes = show.scenes;
    std::vector<quint64> sceneInputs(scenes.size());
    std::vector<std::optional<std::vector<QColor>>> worked(scenes.size());
    size_t states = 0;
    for (const VazarIcene& scene : scenes) states += scene.look.states.size();
    // With 50,000 states or more the work goes to 4 threads, with 49,999 it stays on one. Each
    // call writes only to slot i of vectors sized beforehand, so no lock is needed; nothing may
    // write to looks_ or the show in here.
    json::shareOut(scenes.size(), states >= swatchStatesToShare ? swatchThreads : 1, [&](size_t i) {
        const VazarIcene& scene = scenes[i];
        sceneInputs[i] = swatchInputs(scene);
        if (scene.parentID || scene.owned) return;
        const auto kept = looks_.find(scene.id);
        // Tests only the scene's own hash. If just its preset chain has changed, the slot stays
        // empty and swatchFor works the colours out itself.
        if (kept == looks_.end() || kept->second.scene != sceneInputs[i]) worked[i] = restedLookSwatch(scene.look, swatchRig_);
    });
    // Starting empty drops the hashes of deleted records. Scenes and presets both go in before the
    // loop that calls swatchFor, where a missing id would count as 0.
    inputs_.clear();
    for (size_t i = 0; i < scenes.size(); ++i) inputs_[scenes[i].id] = sceneInputs[i];
    for (const LightPreset& preset : show.presets) inputs_[preset.id] = swatchInputs(preset);
    std::set<QUuid> present;
    texts_.clear();
    for (size_t i = 0; i < scenes.size(); ++i) {
        const VazarIcene& scene = scenes[i];
        present.insert(scene.id);
        swatchFor(scene, std::move(worked[i]));
        const std::optional<SceneType> type = SceneTexts::rowType(store_, scene);
        // Both summaries are made now, as the next scene can change without a show revision; build
        // then only picks one.
        texts_[scene.id] = Texts{SceneTexts::ownRowSummary(store_, scene, false),
                                 SceneTexts::ownRowSummary(store_, scene, true), SceneTexts::ownRowHelp(store_, scene),
                                 SceneTexts::rowSymbol(scene, type), ScenesColor::forType(type)};
    }
    // Drops the swatches of scenes no longer in the show.
    std::erase_if(looks_, [&](const auto& entry) { return !present.contains(entry.first); });
    builtRevision_ = revision_;
}

std::vector<OwnSceneRowModel> OwnSceneRows::build(const std::set<QString>& folded) {
    // The counters start at 1 and 0, so the first build fills the texts too.
    if (builtRevision_ != revision_) refreshTexts();
    run_ = OwnRunOfShow::build(store_);
    const std::vector<ShowTimeline::Entry> entries = run_.timelineEntries();
    const std::optional<QString> live = liveID();
    const std::map<QString, QString> numbers = ShowTimeline::rowNumbers(entries);
    const std::map<QString, ShowTimeline::Phase> phases = ShowTimeline::phases(entries, live);
    std::optional<QString> openGroup;
    // The group holding the live scene counts as open whatever is folded.
    if (const auto top = run_.topID()) openGroup = uuidText(*top);
    const std::vector<ShowTimeline::VisibleRow> visible = ShowTimeline::visibleRows(
        entries, [&](const QString& id) { return ownRowExpanded(id, openGroup, folded); });

    const auto phaseOf = [&](const QString& id) {
        const auto it = phases.find(id);
        return it == phases.end() ? ShowTimeline::Phase::upcoming : it->second;
    };
    const std::optional<QUuid> current = store_.currentSceneID();
    // The changed mark needs a current scene that still exists; with only a preset current, no row
    // gets it.
    const bool modified = current && store_.scene(*current) && store_.modifiedSinceRecall();
    const bool blindOn = store_.blind().has_value();

    std::vector<OwnSceneRowModel> rows;
    rowIDs_.clear();
    for (size_t i = 0; i < visible.size(); ++i) {
        const ShowTimeline::VisibleRow& v = visible[i];
        // Noted before the scene is looked up, so rowIDs_ follows the visible entries, even one
        // that gives no row.
        rowIDs_.push_back(v.entry.id);
        const QUuid id = QUuid::fromString(v.entry.id);
        const VazarIcene* scene = id.isNull() ? nullptr : store_.scene(id);
        if (!scene) continue;
        OwnSceneRowModel row;
        row.sceneID = id;
        row.entryID = v.entry.id;
        const auto number = numbers.find(v.entry.id);
        row.number = number == numbers.end() ? QString() : number->second;
        row.phase = phaseOf(v.entry.id);
        row.isSub = scene->hasParent();
        row.isFirst = i == 0;
        row.isLast = i + 1 == visible.size();
        // True when the next visible row is past the upcoming phase; the last row has none below
        // and stays unlit.
        row.litBelow = i + 1 < visible.size() && phaseOf(visible[i + 1].entry.id) != ShowTimeline::Phase::upcoming;
        row.name = scene->name;
        row.isLive = run_.activeID == id;
        // Marks a parent whose sub-scene is live. If the parent itself is live, only isLive is
        // set.
        row.groupIsLive = !scene->hasParent() && run_.topID() == id && !row.isLive;
        row.upNext = run_.nextID == id;
        row.subCount = v.subCount;
        row.isExpanded = v.isExpanded;
        // The live group can't be folded, so it gets no toggle even with sub-scenes.
        row.showsToggle = v.subCount > 0 && run_.topID() != id;
        const Texts& t = texts_[id];
        row.symbol = t.symbol;
        row.color = t.color;
        row.summary = row.upNext ? t.summaryUpNext : t.summary;
        row.help = t.help;
        row.swatch = looks_[id].swatch;
        row.changed = modified && current == id;
        row.blind = blindOn && store_.blindSceneID() == id;
        row.learning = store_.learning() == MidiTrigger::Action{MidiTrigger::Action::Scene{id}};
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace lumora
