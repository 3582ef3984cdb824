/*
 * Freezes fixtures in the look they are showing and releases them again. setDisabled keeps only
 * the fixtures whose state would change, gives each a held state or clears it, and writes them
 * together through updateFixtures. The other methods rely on the same isHeld test, so no separate
 * list of disabled fixtures has to be kept in step with the show.
 */
#include <algorithm>
#include <mutex>

#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

void ShowStore::setDisabled(bool disable, const std::set<QUuid>& ids) {
    std::vector<PatchedFixture> targets;
    // Skipping fixtures already in the wanted state means that disabling one twice keeps the look
    // it was first frozen in.
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id) && f.isHeld() != disable) targets.push_back(f);
    if (targets.empty()) return;

    LightingEngine::States shown;
    if (disable) {
        const double t = uptime().uptime();
        // Both engine calls run under one lock and with the same t, so the states and the screen
        // colours belong to one moment. The lock is released before the show is written.
        std::lock_guard guard(engine().lock);
        shown = engine().targetStates(t);
        // Fixtures that take their colour from a screen hold the colour sampled now.
        engine().screenColors(shown, std::nullopt, std::nullopt, 0, t);
    }
    for (PatchedFixture& f : targets) {
        // The engine's state comes first, then the one stored in the live look, then the resting
        // state, so a disabled fixture ends up with some held value.
        if (!disable) {
            f.held.reset();
        } else if (const auto now = shown.find(f.id); now != shown.end()) {
            f.held = now->second;
        } else if (const auto live = show().live.states.find(f.id); live != show().live.states.end()) {
            f.held = live->second;
        } else {
            f.held = f.restingState();
        }
    }
    std::vector<int> numbers;
    for (const PatchedFixture& f : targets) numbers.push_back(f.number);
    std::sort(numbers.begin(), numbers.end());
    QStringList listed;
    for (int n : numbers) listed << QString::number(n);
    updateFixtures(targets);
    qCInfo(lcStoreShow).noquote() << QStringLiteral("fixtures %1 %2")
                                         .arg(listed.join(QStringLiteral(", ")),
                                              disable ? QStringLiteral("disabled") : QStringLiteral("enabled"));
}

std::vector<DisableChoice> ShowStore::disableChoices(const std::set<QUuid>& ids) const {
    std::vector<const PatchedFixture*> enabled;
    std::vector<const PatchedFixture*> disabled;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id)) (f.isHeld() ? disabled : enabled).push_back(&f);
    std::vector<DisableChoice> choices;
    const auto add = [&](const std::vector<const PatchedFixture*>& chosen, bool disables) {
        if (chosen.empty()) return;
        DisableChoice choice;
        choice.disables = disables;
        const QString verb = disables ? QStringLiteral("Disable") : QStringLiteral("Enable");
        // With three enabled fixtures and the held fixture 7 chosen, the titles read “Disable 3
        // Fixtures” and “Enable 7 · ” followed by its name.
        if (chosen.size() == 1)
            choice.title = QStringLiteral("%1 %2 · %3").arg(verb).arg(chosen.front()->number).arg(chosen.front()->name);
        else
            choice.title = QStringLiteral("%1 %2 Fixtures").arg(verb).arg(chosen.size());
        for (const PatchedFixture* f : chosen) choice.ids.insert(f->id);
        choices.push_back(std::move(choice));
    };
    add(enabled, true);
    add(disabled, false);
    return choices;
}

std::vector<PatchedFixture> ShowStore::disabledFixtures() const {
    std::vector<PatchedFixture> held;
    for (const PatchedFixture& f : show().fixtures)
        if (f.isHeld()) held.push_back(f);
    // The sort is stable, so fixtures with equal numbers keep the show's order.
    std::stable_sort(held.begin(), held.end(), [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
    return held;
}

void ShowStore::enableAll() {
    std::set<QUuid> ids;
    for (const PatchedFixture& f : disabledFixtures()) ids.insert(f.id);
    setDisabled(false, ids);
}

}  // namespace lumora
