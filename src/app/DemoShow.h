#pragma once

namespace lumora {

class ShowStore;

// Fills a fresh, file-less store with the sample rig, its looks and scenes, built through the store's
// own editing operations in the order an operator would; ends with the first scene live.
void makeDemoShow(ShowStore& store);

}  // namespace lumora
