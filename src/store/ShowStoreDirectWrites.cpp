/*
 * Writes MIDI feedback outputs, trusses or a single fixture straight into the show; of the three
 * only setMidiFeedback schedules a save itself.
 */
#include "store/ShowStore.h"

#include <algorithm>

namespace lumora {

void ShowStore::setMidiFeedback(std::vector<MidiFeedbackOutput> outputs) {
    changeShow([&](ShowFile& show) { show.midiFeedback = std::move(outputs); });
    scheduleSave();
}

void ShowStore::setTrusses(std::vector<Truss> trusses) {
    changeShow([&](ShowFile& show) { show.trusses = std::move(trusses); });
}

void ShowStore::replaceFixture(const PatchedFixture& fixture) {
    const auto& fixtures = show_->fixtures;
    const auto at = std::find_if(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& f) { return f.id == fixture.id; });
    if (at == fixtures.end()) return;
    // The iterator found here is read-only, so its position is carried into the change instead.
    const auto index = at - fixtures.begin();
    changeShow([&](ShowFile& show) { show.fixtures[size_t(index)] = fixture; });
}

}  // namespace lumora
