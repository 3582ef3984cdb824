#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "model/screens/Backdrop.h"
#include "model/show/ShowFile.h"

// What a change of ids in the screens layout does to the looks' backdrops and to the targets that
// scenes and presets own (ShowStoreBackdropTargets.cpp). Applied without telling anyone: the
// store's callers fold them into their own change of the show.
namespace lumora::retargets {

// What a rule does with one target: none drops it, else the target it becomes.
using TargetRule = std::function<std::optional<BackdropTarget>(const BackdropTarget&)>;

TargetRule droppingOutput(const QString& output);
TargetRule renamingCanvas(const QString& oldCanvas, const QString& newCanvas);
// One look's backdrops: the rule applied, then sorted by target.
void applyToLook(std::vector<Backdrop>& backdrops, const TargetRule& rule);
// The live look, every scene and every preset, their owned targets included; not Blind.
void applyToShow(ShowFile& show, const TargetRule& rule);

}  // namespace lumora::retargets
