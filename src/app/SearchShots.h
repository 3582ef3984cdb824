#pragma once

#include <functional>

#include <QString>

namespace lumora {

class ShowStore;

// The media search pictures: the search panel answering a sentence, aimed at a column and
// matching the lit look, the Media settings with a folder and empty, and the panel over an empty
// index. Expects the video wall in the show; leaves the washes lit red, the selection empty and
// no media search in the store; removes its folder.
void shootMediaSearch(ShowStore& store, const QString& folder);

}  // namespace lumora
