/*
 * Keeps backdrops pointing at the right canvas, area, output or input after one is renamed or
 * removed. A change of target is written as a rule that maps a target to its new value, or to
 * nothing to drop it, and applyEverywhere runs that rule over the live look, scenes, presets and
 * the open Blind look. Input names sit in the media and not in the target, so they take a separate
 * path over the same looks.
 */
#include "store/ShowStore.h"

#include <algorithm>

#include "store/BackdropRetargets.h"

namespace lumora {

namespace {

const QString outputPrefix = QStringLiteral("output:");

// An output without a canvas of its own is addressed as a canvas named by the prefix and its id,
// such as "output:left" for "left". A target with an area never matches, even if its canvas does.
bool keysOutput(const QString& canvas, const std::optional<QString>& area, const QString& output) {
    return !area && canvas.startsWith(outputPrefix) && QStringView(canvas).mid(outputPrefix.size()) == output;
}

// For plain target lists, which the scenes and presets hold beside their looks. The order of what
// is kept doesn't change.
void rewriteTargets(std::vector<BackdropTarget>& targets, const retargets::TargetRule& rule) {
    std::vector<BackdropTarget> kept;
    for (const BackdropTarget& target : targets)
        if (std::optional<BackdropTarget> t = rule(target)) kept.push_back(std::move(*t));
    targets = std::move(kept);
}

void applyEverywhere(ShowStore& store, const retargets::TargetRule& rule) {
    store.changeShow([&](ShowFile& show) { retargets::applyToShow(show, rule); });
    // The Blind look is held by the store outside the show file, so changeShow doesn't reach it.
    // It is edited as a copy and set back whole.
    if (std::optional<LookState> blind = store.blind()) {
        retargets::applyToLook(blind->backdrops, rule);
        store.setBlind(std::move(blind));
    }
}

}  // namespace

namespace retargets {

// The returned rule outlives this call, so it captures the name by value.
TargetRule droppingOutput(const QString& output) {
    return [output](const BackdropTarget& t) -> std::optional<BackdropTarget> {
        if (keysOutput(t.canvas, t.area, output)) return std::nullopt;
        return t;
    };
}

// Areas on the canvas move along with it, as the area is carried over unchanged.
TargetRule renamingCanvas(const QString& oldCanvas, const QString& newCanvas) {
    return [oldCanvas, newCanvas](const BackdropTarget& t) -> std::optional<BackdropTarget> {
        if (t.canvas == oldCanvas) return BackdropTarget{newCanvas, t.area};
        return t;
    };
}

void applyToLook(std::vector<Backdrop>& backdrops, const TargetRule& rule) {
    std::vector<Backdrop> kept;
    for (Backdrop& b : backdrops)
        if (const std::optional<BackdropTarget> t = rule(b.target())) {
            b.canvas = t->canvas;
            b.area = t->area;
            kept.push_back(std::move(b));
        }
    // A new canvas name can sort elsewhere, so the list is put back in target order.
    std::stable_sort(kept.begin(), kept.end(), [](const Backdrop& a, const Backdrop& b) { return a.target() < b.target(); });
    backdrops = std::move(kept);
}

// The owned targets must get the same rule as the look beside them, or a scene or preset would go
// on naming a target that its backdrops no longer use.
void applyToShow(ShowFile& show, const TargetRule& rule) {
    applyToLook(show.live.backdrops, rule);
    for (VazarIcene& scene : show.scenes) {
        applyToLook(scene.look.backdrops, rule);
        rewriteTargets(scene.ownedBackdrops, rule);
    }
    for (LightPreset& preset : show.presets) {
        applyToLook(preset.look.backdrops, rule);
        rewriteTargets(preset.ownedBackdrops, rule);
    }
}

}  // namespace retargets

void ShowStore::dropOutputBackdrops(const QString& output) { applyEverywhere(*this, retargets::droppingOutput(output)); }

void ShowStore::rewriteRenamedCanvasBackdrops(const QString& oldCanvas, const QString& newCanvas) {
    applyEverywhere(*this, retargets::renamingCanvas(oldCanvas, newCanvas));
}

// Area names count only within their canvas, so both must match. A target for the whole canvas has
// no area and is left alone.
void ShowStore::rewriteRenamedAreaBackdrops(const QString& canvas, const QString& oldArea, const QString& newArea) {
    applyEverywhere(*this, [&](const BackdropTarget& t) -> std::optional<BackdropTarget> {
        if (t.canvas == canvas && t.area == oldArea) return BackdropTarget{canvas, newArea};
        return t;
    });
}

void ShowStore::rewriteRenamedOutputBackdrops(const QString& oldOutput, const ScreenOutput& output) {
    applyEverywhere(*this, [&](const BackdropTarget& t) -> std::optional<BackdropTarget> {
        if (keysOutput(t.canvas, t.area, oldOutput)) return BackdropTarget{outputPrefix + output.id, std::nullopt};
        return t;
    });
}

namespace {

void renameInputIn(std::vector<Backdrop>& backdrops, const QString& oldInput, const QString& newInput) {
    for (Backdrop& b : backdrops)
        if (b.media.kind == ScreenMedia::Kind::input && b.media.input == oldInput) b.media.input = newInput;
}

}  // namespace

// Only media of kind input are touched. The owned target lists are skipped here because they hold
// no media.
void ShowStore::rewriteRenamedInputBackdrops(const QString& oldInput, const QString& newInput) {
    if (oldInput == newInput) return;
    changeShow([&](ShowFile& show) {
        renameInputIn(show.live.backdrops, oldInput, newInput);
        for (VazarIcene& scene : show.scenes) renameInputIn(scene.look.backdrops, oldInput, newInput);
        for (LightPreset& preset : show.presets) renameInputIn(preset.look.backdrops, oldInput, newInput);
    });
    if (std::optional<LookState> blind = this->blind()) {
        renameInputIn(blind->backdrops, oldInput, newInput);
        setBlind(std::move(blind));
    }
}

}  // namespace lumora
