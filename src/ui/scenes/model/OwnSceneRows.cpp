#include "ui/scenes/model/OwnSceneRows.h"

#include "store/ShowStore.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

bool ownRowExpanded(const QString& id, const std::optional<QString>& openGroup, const std::set<QString>& folded) {
    if (openGroup && *openGroup == id) return true;
    return !folded.contains(id);
}

OwnSceneRows::OwnSceneRows(const ShowStore& store) : store_(store) {
    watch_ = QObject::connect(&store, &ShowStore::fieldChanged, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) ++revision_;
    });
}

OwnSceneRows::~OwnSceneRows() { QObject::disconnect(watch_); }

std::optional<QString> OwnSceneRows::liveID() const {
    if (!run_.activeID) return std::nullopt;
    return uuidText(*run_.activeID);
}

const std::vector<QColor>& OwnSceneRows::swatchFor(const VazarIcene& scene) {
    std::vector<VazarIcene> before;
    std::vector<LightPreset> chain;
    if (scene.parentID) {
        if (const VazarIcene* parent = store_.scene(*scene.parentID)) {
            before.push_back(*parent);
            for (const VazarIcene* sub : store_.subScenes(parent->id)) {
                if (sub->id == scene.id) break;
                before.push_back(*sub);
            }
            if (const LightPreset* p = store_.basePreset(*parent))
                for (const LightPreset* link : store_.presetChain(p->id)) chain.push_back(*link);
        }
    } else if (const LightPreset* p = store_.basePreset(scene)) {
        for (const LightPreset* link : store_.presetChain(p->id)) chain.push_back(*link);
    }
    const auto it = looks_.find(scene.id);
    if (it != looks_.end() && it->second.scene == scene && it->second.before == before && it->second.chain == chain)
        return it->second.swatch;
    ++worked_;
    const std::optional<LookState> full = store_.sceneLook(scene.id);
    CachedLook entry{scene, std::move(before), std::move(chain), lookSwatch(full ? *full : scene.look, rig_)};
    return looks_.insert_or_assign(scene.id, std::move(entry)).first->second.swatch;
}

void OwnSceneRows::refreshTexts() {
    const ShowFile& show = store_.show();
    if (show.fixtures != rig_) {
        rig_ = show.fixtures;
        looks_.clear();
    }
    std::set<QUuid> present;
    texts_.clear();
    for (const VazarIcene& scene : show.scenes) {
        present.insert(scene.id);
        swatchFor(scene);
        const std::optional<SceneType> type = SceneTexts::rowType(store_, scene);
        texts_[scene.id] = Texts{SceneTexts::ownRowSummary(store_, scene, false),
                                 SceneTexts::ownRowSummary(store_, scene, true), SceneTexts::ownRowHelp(store_, scene),
                                 SceneTexts::rowSymbol(scene, type), ScenesColor::forType(type)};
    }
    std::erase_if(looks_, [&](const auto& entry) { return !present.contains(entry.first); });
    builtRevision_ = revision_;
}

std::vector<OwnSceneRowModel> OwnSceneRows::build(const std::set<QString>& folded) {
    if (builtRevision_ != revision_) refreshTexts();
    run_ = OwnRunOfShow::build(store_);
    const std::vector<ShowTimeline::Entry> entries = run_.timelineEntries();
    const std::optional<QString> live = liveID();
    const std::map<QString, QString> numbers = ShowTimeline::rowNumbers(entries);
    const std::map<QString, ShowTimeline::Phase> phases = ShowTimeline::phases(entries, live);
    std::optional<QString> openGroup;
    if (const auto top = run_.topID()) openGroup = uuidText(*top);
    const std::vector<ShowTimeline::VisibleRow> visible = ShowTimeline::visibleRows(
        entries, [&](const QString& id) { return ownRowExpanded(id, openGroup, folded); });

    const auto phaseOf = [&](const QString& id) {
        const auto it = phases.find(id);
        return it == phases.end() ? ShowTimeline::Phase::upcoming : it->second;
    };
    const std::optional<QUuid> current = store_.currentSceneID();
    const bool modified = current && store_.scene(*current) && store_.modifiedSinceRecall();
    const bool blindOn = store_.blind().has_value();

    std::vector<OwnSceneRowModel> rows;
    rowIDs_.clear();
    for (size_t i = 0; i < visible.size(); ++i) {
        const ShowTimeline::VisibleRow& v = visible[i];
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
        row.litBelow = i + 1 < visible.size() && phaseOf(visible[i + 1].entry.id) != ShowTimeline::Phase::upcoming;
        row.name = scene->name;
        row.isLive = run_.activeID == id;
        row.groupIsLive = !scene->hasParent() && run_.topID() == id && !row.isLive;
        row.upNext = run_.nextID == id;
        row.subCount = v.subCount;
        row.isExpanded = v.isExpanded;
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
