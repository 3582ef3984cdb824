#pragma once

#include <memory>

#include <QWidget>

#include "model/screens/Backdrop.h"
#include "ui/inspector/BackdropControls.h"

class QVBoxLayout;

namespace lumora {

class InspectorContext;
class ShowStore;

// What one screen canvas or area shows in the look being edited (Blind while it is open, else
// live): none, a colour, a gradient, a picture or video, a camera; then following the lights,
// opacity, effects, colouring the lights from it and handing it back to the preset. It keeps
// no copy of the backdrop: it reads the look each time it draws and writes every change at once.
class BackdropEditor : public QWidget {
    Q_OBJECT
public:
    // `state` outlives a rebuild of the column around the editor; a new target starts a new one.
    BackdropEditor(InspectorContext& context, BackdropTarget target,
                   std::shared_ptr<backdrops::EditorState> state = nullptr, QWidget* parent = nullptr);

    const BackdropTarget& target() const { return target_; }
    const backdrops::EditorState& state() const { return *state_; }
    // Draws again from the store now (a change is otherwise drawn on the next turn of the loop).
    void refresh();

private:
    void scheduleRefresh();
    void choose(std::optional<Backdrop::Kind> kind);
    QWidget* controls(const Backdrop& backdrop, QWidget* parent);
    QWidget* backToPreset(QWidget* parent);

    InspectorContext& context;
    BackdropTarget target_;
    std::shared_ptr<backdrops::EditorState> state_;
    QVBoxLayout* column = nullptr;
    QWidget* body = nullptr;
    bool pending = false;
};

}  // namespace lumora
