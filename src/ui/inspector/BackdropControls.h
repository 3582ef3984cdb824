#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "model/look/RGB.h"
#include "model/screens/Backdrop.h"


namespace lumora {

class InspectorContext;

namespace backdrops {

// What the backdrop editor keeps for its target while it lives: the kind picked last, the
// gradient stop being coloured, whether the media search is open.
struct EditorState {
    std::optional<Backdrop::Kind> chosen;
    int activeStop = 0;
    bool searchOpen = false;
    // The open search popover; it outlives the editor's redraws.
    QPointer<QWidget> searchPopover;
};

// A row of chips, one chosen (or none with -1); a click on one calls `choose` with its position.
QWidget* choiceRow(const QString& name, const std::vector<QString>& labels, int chosen, std::function<void(int)> choose,
                   QWidget* parent);

// The hue wheel beside the sixteen named colours; it keeps nothing and hands each colour to `pick`.
QWidget* colorPick(const RGB& color, std::function<void(const RGB&)> pick, QWidget* parent);

// One undoable change of the target's backdrop in the look being edited (else of the default).
void editBackdrop(InspectorContext& context, const BackdropTarget& target, const QString& name,
                  const std::function<void(Backdrop&)>& change);

// "Follow the lights" with its mode, whose lights and the tint's strength.
QWidget* followControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                        QWidget* parent);
// The "Effects" block: a row an effect, each with its amount, and the add menu.
QWidget* effectsControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                         QWidget* parent);
// A gradient's stops, its direction, and the colour of the picked stop.
// `redraw` draws the editor again after a stop is picked, which changes nothing in the store.
QWidget* gradientControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                          std::shared_ptr<EditorState> state, std::function<void()> redraw, QWidget* parent);
// A picture or video: which item, how it plays and fits, its trim and crop.
QWidget* mediaControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                       std::shared_ptr<EditorState> state, QWidget* parent);
// A live camera input of the screens layout.
QWidget* cameraControls(InspectorContext& context, const BackdropTarget& target, const Backdrop& backdrop,
                        QWidget* parent);
// "Search…" for a picture or video of the media folders; null without a media search service.
QWidget* searchButton(InspectorContext& context, const BackdropTarget& target, std::shared_ptr<EditorState> state,
                      QWidget* parent);
// The media search for the target beside `anchor`; it closes once a result has been put up.
// None without a media search service.
QWidget* openSearchPopover(InspectorContext& context, const BackdropTarget& target, std::shared_ptr<EditorState> state,
                           QWidget* anchor);

}  // namespace backdrops
}  // namespace lumora
