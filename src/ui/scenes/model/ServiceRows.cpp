/*
 * Builds the rows of the service list in two stages. rebuildStatic reads the run of show, looks,
 * swatches and texts from the store into row models kept by id; build copies the visible ones and
 * adds what depends on the time and on folding. A store change only raises a revision, which the
 * next build compares to decide whether the first stage must run again. The list that build
 * returns is reused, so its contents hold until the next call.
 */
#include "ui/scenes/model/ServiceRows.h"

#include "store/ShowStore.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "ui/scenes/model/ScenesColors.h"
#include "ui/scenes/model/ServiceRowTexts.h"
#include "ui/scenes/model/ServiceSymbols.h"

namespace lumora {

namespace {

// The controller counts as there while heard within this many seconds (the run of show's rule).
constexpr double serviceHeardSeconds = 30;

// A gap of exactly 30 seconds still counts as heard; a controller never heard does not.
bool serviceHeard(const ShowStore& store, Date now) {
    return store.orvaneHeardAt() && now.seconds - store.orvaneHeardAt()->seconds <= serviceHeardSeconds;
}

}  // namespace

ServiceRows::ServiceRows(const ShowStore& store) : store_(store) {
    // Any change of the store may change a row: its looks, the cue, Blind, the lock.
    watch_ = QObject::connect(&store, &ShowStore::fieldChanged, [this](ShowStore::Field) { ++revision_; });
}

// The connection names no receiver that would end it, and its lambda holds this, so it must be cut
// here.
ServiceRows::~ServiceRows() { QObject::disconnect(watch_); }

// Answers from the last rebuild, null for an unknown id; the pointer is good only until the next
// rebuild clears the map.
const OrvaneLook* ServiceRows::lookOf(const QString& controllerSceneID) const {
    const auto it = looks_.find(controllerSceneID);
    return it == looks_.end() ? nullptr : &it->second;
}

void ServiceRows::rebuildStatic(Date now) {
    ++rebuilds_;
    builtRevision_ = revision_;
    builtHeard_ = serviceHeard(store_, now);
    run_ = RunOfShow::build(store_, now);
    // Cleared before the early return, so a run that has gone leaves no old rows or looks behind.
    looks_.clear();
    base_.clear();
    entries_.clear();
    numbers_.clear();
    phases_.clear();
    openGroup_.reset();
    if (!run_) return;
    const RunOfShow& run = *run_;
    const std::vector<PatchedFixture>& rig = store_.show().fixtures;
    // Filled before the rows, as the loop below takes looks with at, which throws for a missing
    // id.
    for (const SharedScene& shared : run.timeline.list.scenes) looks_.emplace(shared.id, store_.orvaneLook(shared));
    entries_ = run.timelineEntries();
    numbers_ = ShowTimeline::rowNumbers(entries_);
    phases_ = ShowTimeline::phases(entries_, run.activeID);
    openGroup_ = run.activeListSceneID();

    const std::optional<QUuid> current = store_.currentSceneID();
    std::optional<bool> modified;  // asked once, and only when a row is the current scene
    const auto isModified = [&] {
        if (!modified) modified = store_.modifiedSinceRecall();
        return *modified;
    };
    const bool blindOn = store_.blind().has_value();
    const auto swatchOf = [&](const std::optional<LookState>& look) {
        return look ? lookSwatch(*look, rig) : std::vector<QColor>{ScenesColor::emptySwatch()};
    };

    for (const RunOfShow::Row& r : run.rows) {
        ServiceRowModel m;
        m.id = r.id;
        m.name = r.name;
        m.lightID = r.lightID;
        const SharedScene* controller = nullptr;
        const VazarIcene* own = nullptr;
        ServiceLookSummary summary;
        if (const auto* shared = std::get_if<SharedScene>(&r.source)) {
            controller = shared;
            m.controllerSceneID = shared->id;
            m.symbol = controllerSceneSymbol(shared->symbol, shared->type);
            const OrvaneLook& look = looks_.at(shared->id);
            // Rows that share another scene's look or are answered by a linked one leave own null,
            // so they never get the changed mark.
            if (look.kind == OrvaneLook::Kind::own && look.scene) own = store_.scene(look.scene->id);
            summary = ServiceRowTexts::sceneSummary(store_, *shared, look);
            std::optional<LookState> full;
            if (look.scene) full = store_.sceneLook(look.scene->id);
            else if (look.preset) full = store_.presetLook(look.preset->id);
            m.swatch = swatchOf(full);
        } else {
            m.isSub = true;
            m.symbol = QStringLiteral("lightbulb");
            const auto& sub = std::get<RunOfShow::Row::SubScene>(r.source);
            // The part lookup and the tint use the controller's scene from the parent's row;
            // without it the tint is cyan.
            if (const RunOfShow::Row* parent = run.row(sub.sceneID))
                if (const auto* shared = std::get_if<SharedScene>(&parent->source)) controller = shared;
            own = r.lightID ? store_.scene(*r.lightID) : nullptr;
            summary = ServiceRowTexts::subSceneSummary(own, controller);
            m.swatch = swatchOf(r.lightID ? store_.sceneLook(*r.lightID) : std::nullopt);
        }
        m.tint = ScenesColor::forType(controller ? controller->type : std::nullopt);
        m.isLive = run.activeID == r.id;
        // A scene row holds the active one when its group is open but the active row is another,
        // such as one of its sub-scenes.
        m.holdsActive = !m.isSub && openGroup_ == r.id && run.activeID != r.id;
        m.changed = own && current == own->id && isModified();
        m.onAir = run.orvaneID == r.id;
        // A row with no light id is ruled out first, since two empty optionals would compare
        // equal.
        m.blind = blindOn && r.lightID && store_.blindSceneID() == r.lightID;
        // Timing goes only to the live row that is also on air, and a part's name only along with
        // timing.
        if (m.isLive && run.onAirID == run.activeID) {
            m.liveTiming = run.timeline.liveTiming();
            if (m.liveTiming && store_.orvaneLive() && store_.orvaneLive()->part)
                m.partName = store_.orvaneLive()->part->name;
        }
        m.help = summary.help;
        if (!m.isSub && run.nextID == r.id) {
            m.subtitle = ServiceRowTexts::upNextText(summary.text, run.timeline.plannedSeconds(r.id));
            m.tone = summary.warn ? ServiceRowModel::Tone::warn : ServiceRowModel::Tone::upNext;
        } else {
            m.subtitle = summary.text;
            m.tone = summary.warn ? ServiceRowModel::Tone::warn : ServiceRowModel::Tone::normal;
        }
        base_.emplace(r.id, std::move(m));
    }
}

const std::vector<ServiceRowModel>& ServiceRows::build(Date now, const std::set<QString>& folded) {
    // Being heard can run out by time alone, with no store signal, so it is checked beside the
    // revision.
    if (builtRevision_ != revision_ || builtHeard_ != serviceHeard(store_, now)) rebuildStatic(now);
    rows_.clear();
    if (!run_) return rows_;
    const ShowTimeline::Slots starts = run_->timeline.timeSlots(now);
    const std::vector<ShowTimeline::VisibleRow> visible = ShowTimeline::visibleRows(entries_, [&](const QString& id) {
        // The open group stays unfolded whatever folded says, which is why its row gets no toggle
        // below.
        return (openGroup_ && *openGroup_ == id) || !folded.contains(id);
    });
    const auto phaseOf = [&](const QString& id) {
        const auto it = phases_.find(id);
        return it == phases_.end() ? ShowTimeline::Phase::upcoming : it->second;
    };
    rows_.reserve(visible.size());
    for (size_t i = 0; i < visible.size(); ++i) {
        const ShowTimeline::VisibleRow& v = visible[i];
        const auto found = base_.find(v.entry.id);
        if (found == base_.end()) continue;
        // A copy, so the kept model stays free of values that belong to this call.
        ServiceRowModel m = found->second;
        const auto number = numbers_.find(v.entry.id);
        m.number = number == numbers_.end() ? QString() : number->second;
        m.phase = phaseOf(v.entry.id);
        m.isFirst = i == 0;
        m.isLast = i + 1 == visible.size();
        // Looks one visible row ahead: false on the last row and before an upcoming one.
        m.litBelow = i + 1 < visible.size() && phaseOf(visible[i + 1].entry.id) != ShowTimeline::Phase::upcoming;
        m.subCount = v.subCount;
        m.isExpanded = v.isExpanded;
        m.showsToggle = v.subCount > 0 && openGroup_ != m.id;
        if (!m.isSub)
            if (const auto slot = starts.find(m.id); slot != starts.end()) m.slot = slot->second;
        rows_.push_back(std::move(m));
    }
    return rows_;
}

}  // namespace lumora
