/*
 * Turns the state of a file's copy into what the operator sees: a short label, a symbol name and a
 * longer explanation. The three methods each switch over the kind and keep no state; only the
 * label also reads the progress. The empty string after a switch is reached only by a value
 * outside the enumeration.
 */
#include "model/media/MediaHotState.h"

#include <cmath>

namespace lumora {

QString MediaHotState::label() const {
    switch (kind) {
    case Kind::copying:
        // Progress is a fraction, so 0.375 becomes 37.5 and reads "Copying 38%"; without one the
        // label names no number.
        if (!progress) return QStringLiteral("Copying…");
        // Halves away from zero, as std::round does.
        return QStringLiteral("Copying %1%").arg(static_cast<long long>(std::round(*progress * 100)));
    case Kind::onThisComputer: return QStringLiteral("On this computer");
    case Kind::waiting: return QStringLiteral("Waiting to copy");
    case Kind::remoteOnly: return QStringLiteral("Only on the share");
    case Kind::unavailable: return QStringLiteral("Not on this computer; its share is away");
    }
    return {};
}

QString MediaHotState::symbolName() const {
    switch (kind) {
    case Kind::copying: return QStringLiteral("arrow.down.circle");
    case Kind::onThisComputer: return QStringLiteral("internaldrive");
    case Kind::waiting: return QStringLiteral("clock");
    case Kind::remoteOnly: return QStringLiteral("externaldrive.connected.to.line.below");
    case Kind::unavailable: return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QString MediaHotState::help() const {
    switch (kind) {
    // Both states share one text, because in either the file isn't here yet and plays from the
    // share.
    case Kind::copying:
    case Kind::waiting:
        return QStringLiteral("Being copied to this computer, since the show uses it. Until it's here it "
                              "plays from the share.");
    case Kind::onThisComputer:
        return QStringLiteral("A copy is on this computer's own disk: it plays even if the share is away.");
    case Kind::remoteOnly:
        return QStringLiteral("Only on the share. Once the show uses it, a copy comes to this computer.");
    case Kind::unavailable:
        return QStringLiteral("Not on this computer, and the share it's on can't be reached now.");
    }
    return {};
}

}  // namespace lumora
