/*
 * Edits how a fixture profile's cells are laid out and keeps stored looks in step with it.
 * setCellLayout turns a request into physical data and hands it to putCellLayout, which writes the
 * profile, spreads gradients anew if the layout differs, and registers an undo step that calls
 * putCellLayout again with the old data. Spreading covers the live look, scenes, presets and the
 * blind look. Unknown profiles and edits that change nothing are ignored.
 */
#include <algorithm>
#include <cmath>

#include <QPointer>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

// How the physical data lays its cells out; a column count below one lays out no grid.
CellLayout layoutOf(const FixtureProfile::Physical& physical) {
    // A shape wins over a column count, so setCellLayout clears one whenever it sets the other.
    if (physical.shape) return CellLayout::shape(*physical.shape);
    if (physical.columns && *physical.columns >= 1) return CellLayout::grid(*physical.columns);
    return CellLayout::row();
}

constexpr double shortestLength = 0.05;  // metres

}  // namespace

void ShowStore::setCellLayout(const CellLayout& layout, std::optional<double> length, const QString& profileID,
                              const std::shared_ptr<UndoRegistrar>& undo) {
    const auto stored = show().profiles.find(profileID);
    if (stored == show().profiles.end()) return;
    FixtureProfile::Physical physical = stored->second.physical;
    if (const CellLayout::Grid* grid = layout.asGrid(); grid && grid->columns >= 1) {
        physical.columns = grid->columns;
        physical.shape.reset();
    } else if (const CellShape* shape = layout.asShape()) {
        physical.shape = *shape;
        physical.columns.reset();
    } else {
        // A row, and a grid of no columns, which would leave the cells nowhere to go.
        physical.columns.reset();
        physical.shape.reset();
    }
    // NaN needs its own case because std::max would pass it through as its first argument. A
    // length of 0.02 becomes 0.05; without a length the stored one stays.
    if (length) physical.length = std::isnan(*length) ? shortestLength : std::max(*length, shortestLength);
    putCellLayout(physical, profileID, undo);
}

// Used for the edit and for its undo alike, so both write, respread and notify in the same way.
void ShowStore::putCellLayout(const FixtureProfile::Physical& physical, const QString& profileID,
                              const std::shared_ptr<UndoRegistrar>& undo) {
    const auto stored = show().profiles.find(profileID);
    if (stored == show().profiles.end()) return;
    FixtureProfile edited = stored->second;
    // Only the layout's own fields: the LEDs a cell and the rest stay as they are now.
    edited.physical.columns = physical.columns;
    edited.physical.shape = physical.shape;
    edited.physical.length = physical.length;
    // Stops here so that an edit without effect leaves no undo step behind.
    if (edited == stored->second) return;

    // Taken before the write, which replaces the data that stored refers to.
    const FixtureProfile::Physical before = stored->second.physical;
    // Compares the resulting layouts, not the fields: a new length alone, or a column count of 0
    // turned into none, leaves the gradients as they are. It must run before edited is moved away.
    const bool relaid = !(layoutOf(before) == layoutOf(edited.physical));
    changeShow([&](ShowFile& show) { show.profiles[profileID] = std::move(edited); });
    if (relaid) {
        std::set<QUuid> ids;
        for (const PatchedFixture& f : show().fixtures)
            if (f.profileID == profileID) ids.insert(f.id);
        respreadGradients(ids);
    }
    lookChanged(true, relaid, false);
    if (!undo) return;
    // Weak references, so the undo step neither keeps its registrar alive nor reaches a store that
    // is gone. Run as an undo, the call registers the reverse step in turn, which gives redo.
    std::weak_ptr<UndoRegistrar> weakUndo = undo;
    QPointer<ShowStore> store(this);
    undo->registerUndo(tr("Cell Layout"), [store, weakUndo, before, profileID] {
        if (store) store->putCellLayout(before, profileID, weakUndo.lock());
    });
}

void ShowStore::setLedsPerCell(int leds, const QString& profileID) {
    const auto stored = show().profiles.find(profileID);
    if (stored == show().profiles.end()) return;
    FixtureProfile edited = stored->second;
    // Below 2 there is nothing to divide, so the value is cleared; above the maximum it is cut to
    // it.
    edited.physical.ledsPerCell =
        leds < 2 ? std::nullopt : std::optional(std::min(leds, FixtureProfile::Physical::maxLedsPerCell));
    if (edited == stored->second) return;
    changeShow([&](ShowFile& show) { show.profiles[profileID] = std::move(edited); });
    rigEdited();
}

void ShowStore::respreadGradients(const std::set<QUuid>& ids) {
    changeShow([&](ShowFile& show) {
        show.live = respreadGradients(std::move(show.live), ids);
        for (VazarIcene& scene : show.scenes) scene.look = respreadGradients(std::move(scene.look), ids);
        for (LightPreset& preset : show.presets) preset.look = respreadGradients(std::move(preset.look), ids);
    });
    if (blind_) setBlind(respreadGradients(*blind_, ids));
}

// Collects each gradient that touches the given fixtures once, by its id, even if many of them
// share it. The spreader then gets all states, so fixtures outside ids can change too.
LookState ShowStore::respreadGradients(LookState look, const std::set<QUuid>& ids) const {
    std::vector<GradientLink> links;
    for (const QUuid& id : ids) {
        const auto s = look.states.find(id);
        if (s == look.states.end() || !s->second.gradient) continue;
        const GradientLink& link = *s->second.gradient;
        if (std::none_of(links.begin(), links.end(), [&](const GradientLink& l) { return l.id == link.id; }))
            links.push_back(link);
    }
    // The links are copies, so rewriting the states does not alter the gradient being spread.
    for (const GradientLink& link : links) {
        if (gradientSpreader_)
            gradientSpreader_(link, look.states);
        else
            respreadGradient(link, look.states);
    }
    return look;
}

// An empty spreader brings respreadGradient back into use.
void ShowStore::setGradientSpreader(GradientSpreader spreader) { gradientSpreader_ = std::move(spreader); }

}  // namespace lumora
