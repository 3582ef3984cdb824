#pragma once

#include <functional>
#include <memory>

#include <QUuid>

#include <QScrollArea>

#include "ui/stage/StageModes.h"

namespace lumora {

class VistrelLink;

class InspectorContext;
class KeyShortcutStore;
class ShowStore;
class UndoRegistrar;

// The column at the right of the main window: the cards the selection calls for, built afresh from
// the store whenever what they show changes (never under the operator's hand mid-drag).
class InspectorView : public QScrollArea {
public:
    InspectorView(ShowStore& store, KeyShortcutStore* keys, std::shared_ptr<UndoRegistrar> undo, QWidget* parent = nullptr);
    ~InspectorView() override;

    void setEditingLayout(bool on);
    void setCameraMode(CameraMode mode);
    // What "Line Up with the Room…" opens for the one selected mover (the stage's line-up sheet).
    void setLineUp(std::function<void(const QUuid& fixture)> open);
    // The screens app's link, for the live pictures of the Screens card.
    void setScreensLink(VistrelLink* link);
    InspectorContext& context() { return *context_; }
    // Builds the column now, as the next turn of the event loop would.
    void rebuild();

private:
    void scheduleRebuild();
    std::unique_ptr<InspectorContext> context_;
    QWidget* column = nullptr;
    bool pending = false;
};

}  // namespace lumora
