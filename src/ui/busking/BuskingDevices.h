#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

namespace lumora {

// What the busking window reads of the application's MIDI: the sources connected now, the
// program's own MIDI output, the outputs pad lights can go to, and whether MIDI itself runs (a
// sequencer or a JACK server answered; none: it does). Read when drawn.
struct BuskingDevices {
    std::function<std::vector<QString>()> sourceNames;
    std::function<std::optional<QString>()> destinationName;
    std::function<std::vector<QString>()> feedbackDestinations;
    std::function<bool()> midiRuns;
};

}  // namespace lumora
