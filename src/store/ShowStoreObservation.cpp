/*
 * Sets the store's observable fields and passes the new values on to the engine, the settings or a
 * service where one needs them. The selection is the involved part: the selected set, the order of
 * picking and the selected cells must agree, and selectionChanged restores that after the set is
 * written. The live fade time reaches the settings either at once or after a delay, depending on
 * which setter is used.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <mutex>

#include <QPointer>

#include "engine/LightingEngine.h"
#include "model/core/Numbers.h"
#include "model/show/SettingsStore.h"
#include "store/StoreLog.h"

namespace lumora {

void ShowStore::setSelection(std::set<QUuid> ids) {
    if (ids == selection_) {
        // Even for an unchanged set, the cells and the picking order are brought back in line.
        selectionChanged();
        return;
    }
    // Observers are told after the picking order and picked cells are in step: Qt tells them at once.
    emit fieldWillChange(Field::selection);
    selection_ = std::move(ids);
    selectionChanged();
    emit fieldChanged(Field::selection);
}

void ShowStore::selectionChanged() {
    bool cellsOff = false;
    for (const CellRef& c : cellSelection_)
        if (!selection_.count(c.fixture)) cellsOff = true;
    // The cell selection is written only if some cell's fixture is no longer selected.
    if (cellsOff) {
        std::set<CellRef> kept;
        for (const CellRef& c : cellSelection_)
            if (selection_.count(c.fixture)) kept.insert(c);
        setCellSelection(std::move(kept));
    }
    // Fixtures that stay selected keep their place in the picking order, and new ones follow by
    // fixture number. If 7 and 3 were picked and the selection becomes 3, 5 and 9, the order is 3,
    // 5, 9.
    std::erase_if(selectionOrder_, [&](const QUuid& id) { return !selection_.count(id); });
    std::vector<QUuid> added;
    for (const QUuid& id : selection_)
        if (std::find(selectionOrder_.begin(), selectionOrder_.end(), id) == selectionOrder_.end()) added.push_back(id);
    if (added.empty()) return;
    // A fixture patched twice counts by its first entry; one the show lacks sorts last.
    std::map<QUuid, qint64> numbers;
    for (const PatchedFixture& f : show_->fixtures) numbers.try_emplace(f.id, f.number);
    auto key = [&](const QUuid& id) {
        const auto it = numbers.find(id);
        return it == numbers.end() ? std::pair<int, qint64>{1, 0} : std::pair<int, qint64>{0, it->second};
    };
    // Added fixtures with equal numbers stay in the order of their ids, as the set delivered them.
    std::stable_sort(added.begin(), added.end(), [&](const QUuid& a, const QUuid& b) { return key(a) < key(b); });
    selectionOrder_.insert(selectionOrder_.end(), added.begin(), added.end());
}

void ShowStore::setFollowsOrvane(bool follows) {
    if (!write(Field::followsOrvane, followsOrvane_, follows)) return;
    // The choice is remembered only for a store that has a file.
    if (fileURL_) settings_->setValue(QStringLiteral("followOrvaneScenes"), follows);
    qCInfo(lcStoreControl) << "following Orvane's scenes:" << follows;
}

void ShowStore::setBlackout(bool on) {
    // Written before the lock is taken, so nothing this sets off runs while the engine is locked.
    write(Field::blackout, blackout_, on);
    std::lock_guard guard(engine_->lock);
    engine_->blackout = on;
}

void ShowStore::setGrandMaster(double level) {
    write(Field::grandMaster, grandMaster_, level);
    std::lock_guard guard(engine_->lock);
    // The engine gets the level limited to 0 to 1, while the field is given it as passed: 1.2
    // arrives here as 1.
    engine_->setGrandMaster(num::clamp(level, 0, 1));
}

void ShowStore::setLiveFadeSeconds(double seconds) {
    // Drops a save still waiting from followLiveFadeFader, since the value is saved right here.
    if (liveFadeDefaultWrite_) liveFadeDefaultWrite_->cancel();
    liveFadeDefaultWrite_.reset();
    write(Field::liveFadeSeconds, liveFadeSeconds_, seconds);
    settings_->setValue(QStringLiteral("liveFadeSeconds"), seconds);
}

// Each call restarts the delay, so a sweep of the fader is saved once, after it has rested, while
// the field follows at once.
void ShowStore::followLiveFadeFader(double seconds) {
    write(Field::liveFadeSeconds, liveFadeSeconds_, seconds);
    if (liveFadeDefaultWrite_) liveFadeDefaultWrite_->cancel();
    liveFadeDefaultWrite_ = tasks_->after(liveFadeDefaultDelay, [this] { writeLiveFadeDefault(); });
}

void ShowStore::writeLiveFadeDefault() {
    // The handle is cleared because its task is now running and there is nothing left to cancel.
    liveFadeDefaultWrite_.reset();
    settings_->setValue(QStringLiteral("liveFadeSeconds"), liveFadeSeconds_);
}

void ShowStore::setLocked(bool locked) {
    write(Field::locked, locked_, locked);
    settings_->setValue(QStringLiteral("locked"), locked);
}

void ShowStore::setMidiConfigChanged(MidiConfigCallback callback) {
    writeAlways(Field::midiConfigChanged, midiConfigChanged_, std::move(callback));
    // A new callback hears the current state at once, without waiting for the next change.
    announceMidiConfig();
}

void ShowStore::announceMidiConfig() {
    if (!midiConfigChanged_) return;
    std::set<MidiMessage> messages;
    // Only tap messages: MIDI input taps those itself, on its own thread.
    for (const MidiTrigger& t : show_->midiTriggers)
        if (std::holds_alternative<MidiTrigger::Action::Tap>(t.action.value)) messages.insert(t.message);
    // The last value is true during either kind of learning, for a trigger or for a busk mapping.
    midiConfigChanged_(messages, show_->beat.followMidiClock, learning_.has_value() || services.busking->isLearning());
}

void ShowStore::setMediaSearch(std::shared_ptr<MediaSearchService> search) {
    writeAlways(Field::mediaSearch, mediaSearch_, std::move(search));
    // A new search service doesn't know the library yet, so it gets the folder and the items
    // straight away.
    if (mediaSearch_) mediaSearch_->setLibraryFolder(mediaFolder_, show_->media);
}

void ShowStore::setHotMedia(std::shared_ptr<HotMediaService> hot) {
    writeAlways(Field::hotMedia, hotMedia_, std::move(hot));
    if (hotMedia_) {
        // The service is shared and may outlive this store, so its callback must not rely on the
        // store still existing.
        QPointer<ShowStore> self(this);
        hotMedia_->onChange = [self] {
            if (self) self->followNewerVersions();
        };
    }
    schedulePreload();
    // onChange covers later changes only; copies that are already there are picked up by this
    // call.
    followNewerVersions();
}

void ShowStore::setKeys(std::shared_ptr<KeyShortcuts> keys) {
    write(Field::keys, keys_, std::move(keys));  // by identity: shared_ptr compares the object
}

void ShowStore::setDrawingTrace(std::optional<TracingImage> trace) {
    writeAlways(Field::drawingTrace, drawingTrace_, std::move(trace));
}

void ShowStore::setCopied(std::optional<CopiedLook> copied) { writeAlways(Field::copied, copied_, std::move(copied)); }

void ShowStore::setLastMidi(std::optional<LastMidi> last) { writeAlways(Field::lastMidi, lastMidi_, std::move(last)); }

void ShowStore::setSnapshots(std::vector<Snapshot> snapshots) {
    writeAlways(Field::snapshots, snapshots_, std::move(snapshots));
}

void ShowStore::setTempoTask(StoreTaskHandle task) { write(Field::tempoTask, tempoTask_, std::move(task)); }

}  // namespace lumora
