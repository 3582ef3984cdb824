/*
 * Maps a path word to its look operation by exact, case-sensitive comparison; an unlisted word
 * gives none, so a new operation needs a row here.
 */
#include "control/LumoraControlTarget.h"

namespace lumora {

std::optional<LookAction> lookActionFromWord(const QString& word) {
    static const std::pair<const char*, LookAction> words[] = {
        {"look", LookAction::look},       {"save", LookAction::save},   {"recall", LookAction::recall},
        {"restore", LookAction::restore}, {"media", LookAction::media},
    };
    for (const auto& [name, action] : words)
        if (word == QLatin1String(name)) return action;
    return std::nullopt;
}

}  // namespace lumora
