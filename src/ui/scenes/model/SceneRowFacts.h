#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>

#include "model/scenes/VazarIcene.h"

namespace lumora {

class ShowStore;

// The state a scene row of the lists shown on their own is drawn with.
struct SceneRowFlags {
    bool active = false;    // the scene being edited (Blind's while Blind is on)
    bool live = false;      // the scene on stage
    bool modified = false;  // current and changed since recalled
    std::optional<QString> midi;
    bool learning = false;
    std::optional<QString> part;
    bool operator==(const SceneRowFlags&) const = default;
};
SceneRowFlags sceneRowFlags(const ShowStore& store, const VazarIcene& scene, const std::optional<QString>& part);

// One mark of the name line or one fact of the line under it: a symbol, a text, or both.
struct SceneRowMark {
    QString symbol;
    QString text;
    QString tooltip;
    bool accent = false;  // cyan (the hand, "Press a pad…") or green ("LIVE")
    bool operator==(const SceneRowMark&) const = default;
};
std::vector<SceneRowMark> sceneRowNameMarks(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags);
std::vector<SceneRowMark> sceneRowFacts(const ShowStore& store, const VazarIcene& scene, const SceneRowFlags& flags);

}  // namespace lumora
