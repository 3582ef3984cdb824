#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/core/Date.h"
#include "model/scenes/ShowTimeline.h"

namespace lumora {

class ShowStore;

// What the copies bar shows at a moment: nothing, the offer to clear the own scenes copied into
// presets on the first mirror, or the clear just made with its undo.
struct CopiesBarTexts {
    enum class State { hidden, offer, cleared };
    State state = State::hidden;
    QString heading;  // the offer's "Sunday went well on Orvane’s list"
    QString summary;
    std::optional<QString> reasons;
    QString clearTitle;
    QString clearTooltip;
    QString keepTooltip;
    QString undoTooltip;
    // Asked before the clear: its undo lasts only while Lumora runs.
    QString confirmTitle;
    QString confirmMessage;
    bool operator==(const CopiesBarTexts&) const = default;

    static CopiesBarTexts build(const ShowStore& store, Date now, const ShowTimeline::TextSettings& settings = {});
};

}  // namespace lumora
