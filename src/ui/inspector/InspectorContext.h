#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

class QWidget;

#include "store/ShowStore.h"
#include "ui/stage/StageModes.h"

namespace lumora {

class KeyShortcutStore;
class MediaPanelState;
class UndoRegistrar;
class VistrelLink;
namespace backdrops {
struct EditorState;
}

// What every card of the inspector works through: the store, the keys, the undo of its gestures
// and the fold keys in the user defaults.
class InspectorContext {
public:
    InspectorContext(ShowStore& store, KeyShortcutStore* keys, std::shared_ptr<UndoRegistrar> undo);

    ShowStore& store;
    KeyShortcutStore* keys;
    std::shared_ptr<UndoRegistrar> undo;
    bool editingLayout = false;
    // The stage's camera: which way "vertical" aligns and distributes in the mounting card.
    CameraMode cameraMode = CameraMode::front;
    // The selected fixtures by number, taken once each time the column is built.
    std::vector<PatchedFixture> selected;
    // The colour card's own choices, kept while the column is built afresh: the mode the operator
    // picked (none: automatic) and the gradient stop the pad edits.
    std::optional<int> colorMode;
    int activeStop = 0;
    // Opens the line-up sheet for one fixture; the main window gives it. Without it the Position
    // card's "Line Up with the Room…" stays disabled.
    std::function<void(const QUuid& fixture)> lineUp;
    // The screens app's link for the Screens card's live pictures; none: they stay hidden.
    VistrelLink* screensLink = nullptr;
    // The backdrop editor's choices for the screen it edits, kept while that screen stays picked.
    std::optional<BackdropTarget> backdropTarget;
    std::shared_ptr<backdrops::EditorState> backdropState;
    // The Media card's problems, imports and search toggle, kept while the column is built afresh.
    std::shared_ptr<MediaPanelState> mediaPanel;
    // Makes the media search panel inside the Media card; none: the card offers no search.
    std::function<QWidget*(QWidget* parent)> mediaSearchPanel;

    // One gesture on the look being edited: one undo step, whatever the edit wrote.
    void gesture(const QString& name, const std::function<void()>& edit);
    // A gesture that lasts (a slider drag): begun at the press, ended at the release.
    void beginGesture();
    void endGesture(const QString& name);
    bool inGesture() const { return open.has_value(); }
    // Told when a lasting gesture ends, so the column can catch up with the store.
    std::function<void()> gestureEnded;

    QString folds() const;
    bool isFolded(const QString& key) const;
    void toggleFold(const QString& key);

private:
    std::optional<ShowStore::LookMemo> open;
};

}  // namespace lumora
