#pragma once

#include <memory>

class QWidget;

namespace lumora {

class MediaPanelState;
class ShowStore;

// The media folders' search inside the Media card: at first no words and the usual filters (suits
// the screen), two columns that the inspector scrolls, aimed at the card's chosen screen or else the
// first that takes a backdrop; the words, filters and screen asked for are kept in the card's state.
// Null while the store has no media search.
QWidget* mediaCardSearchPanel(ShowStore& store, const std::shared_ptr<MediaPanelState>& state, QWidget* parent);

}  // namespace lumora
