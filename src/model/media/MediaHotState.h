#pragma once

#include <optional>

#include <QString>

namespace lumora {

// What the operator is told about one media file and its copy on this computer.
struct MediaHotState {
    enum class Kind { copying, onThisComputer, waiting, remoteOnly, unavailable };

    Kind kind = Kind::remoteOnly;
    std::optional<double> progress;  // 0…1, only while copying

    bool operator==(const MediaHotState&) const = default;

    static MediaHotState copying(std::optional<double> progress = std::nullopt) {
        return {Kind::copying, progress};
    }
    static MediaHotState of(Kind kind) { return {kind, std::nullopt}; }

    QString label() const;
    QString symbolName() const;
    QString help() const;
};

}  // namespace lumora
