#pragma once

namespace lumora {

class ShowStore;

// The songs the demo's "Worship" scene answers to; the documentation's demo service list sings
// the first, so both must use these texts.
inline constexpr const char* demoSongTitles[2] = {"Amazing Grace", "Be Thou My Vision"};

// Fills a fresh, file-less store with the sample rig, its looks and scenes, built through the store's
// own editing operations in the order an operator would, with the busking demonstration's
// mappings on the washes; ends with the first scene live.
void makeDemoShow(ShowStore& store);

}  // namespace lumora
