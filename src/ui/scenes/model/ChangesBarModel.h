#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "ui/scenes/model/SceneMenus.h"

namespace lumora {

class ShowStore;

// What the changes bar shows, worked out from the store: the scene or preset the changes came from
// (or neither), its buttons and the menu of other places to save them.
struct ChangesBarModel {
    enum class Mode { scene, preset, unsaved };
    using SaveAs = std::function<void(const QString& suggestion, const std::optional<QUuid>& parent)>;

    Mode mode = Mode::unsaved;
    QString title;        // "Changed since recalled", "Blind changes"
    QString saveLabel;    // "Save to “Welcome”", "Save to “Warm” Preset", "Save as Scene…"
    QString saveTooltip;  // empty in unsaved mode
    QString discardTooltip;
    std::function<void()> save;
    std::function<void()> discard;  // none in unsaved mode
    std::vector<MenuEntry> menu;

    static ChangesBarModel build(ShowStore& store, const SaveAs& saveAs, const SaveAs& savePresetAs);
    // Whether the bar is due (the lock aside): the look being edited differs from what was
    // recalled. Before the show has any scene, and with no preset recalled, nothing was: a lit
    // stage is no change then, so "Changed since recalled" would not be true (Blind changes are).
    static bool shown(const ShowStore& store);
};

}  // namespace lumora
