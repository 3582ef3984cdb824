#include "store/ShowStore.h"

#include <stdexcept>

#include "dmx/UptimeClock.h"
#include "store/FadeBounds.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

// The mark of the look steps made in Blind: they go, or become one step, when Blind closes.
QString blindStepsOrigin() { return QStringLiteral("blind"); }

// A change of the live look waits while Blind is open: undone now, it would change the stage
// while the operator works off air.
constexpr const char* liveWhileBlind = "That change was made live; close Blind to undo it.";

}  // namespace

ShowStore::LookMemo ShowStore::lookMemo() const { return LookMemo{editsBlind(), currentLook()}; }

void ShowStore::registerLookUndo(const LookMemo& before, const QString& actionName,
                                 const std::shared_ptr<UndoRegistrar>& undo) {
    if (!undo || (before.blind == editsBlind() && before.look == currentLook())) return;
    const std::weak_ptr<UndoRegistrar> registrar = undo;
    std::optional<UndoRegistrar::Origin> inBlind;
    if (before.blind) inBlind.emplace(*undo, blindStepsOrigin());
    undo->registerUndo(actionName, [this, before, actionName, registrar] {
        // Putting a Blind look into the live one (or the other way) would be a change nobody made.
        if (before.blind && !editsBlind()) throw std::runtime_error("That change was made in Blind, which is closed now.");
        if (!before.blind && editsBlind()) throw UndoRegistrar::NotNow(liveWhileBlind);
        const LookMemo now = lookMemo();
        setLook(before.look);
        lookChanged(false, true, false);
        if (const auto undoNow = registrar.lock()) registerLookUndo(now, actionName, undoNow);
    });
}

ShowStore::LiveMemo ShowStore::liveMemo() const {
    return LiveMemo{show().live, show().activeSceneID, show().activePresetID, heldByHand_};
}

void ShowStore::dropBlindSteps() { history_->dropSteps(blindStepsOrigin()); }

void ShowStore::registerApplyUndo(const LiveMemo& before) {
    // What was done in Blind went live as a whole: its steps become this one.
    dropBlindSteps();
    const LiveMemo after = liveMemo();
    if (after.look == before.look && after.scene == before.scene && after.preset == before.preset) return;
    registerLiveBack(before, tr("Apply Blind"));
}

void ShowStore::registerRecallUndo(const LiveMemo& before, const QString& name) {
    const LiveMemo after = liveMemo();
    if (after.look == before.look && after.scene == before.scene && after.preset == before.preset) return;
    registerLiveBack(before, name);
}

void ShowStore::registerLiveBack(const LiveMemo& back, const QString& name) {
    history_->registerUndo(name, [this, back, name] {
        if (blind_) throw UndoRegistrar::NotNow(liveWhileBlind);
        const LiveMemo now = liveMemo();
        putLiveBack(back);
        registerLiveBack(now, name);
    });
}

void ShowStore::putLiveBack(const LiveMemo& memo) {
    changeShow([&](ShowFile& show) {
        show.live = memo.look;
        show.activeSceneID = memo.scene;
        show.activePresetID = memo.preset;
    });
    setHeldByHand(memo.hold);
    // Over the live change time, as the apply itself went.
    const double fade = fades::liveFade(liveFadeSeconds_);
    handOver(resolveFollowingBackdrops(memo.look), fade, uptime().uptime());
    sendLook(fade);
    scheduleSave();
}

}  // namespace lumora
