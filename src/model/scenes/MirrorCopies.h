#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/core/Date.h"

namespace lumora {

// The controller cues of one calendar day, counted to tell whether a service went well.
struct ServiceDay {
    Date start;  // start of the local calendar day
    int64_t recalls = 0;
    int64_t unfollowed = 0;       // cues counted while not following the controller
    std::vector<QString> scenes;  // controller scene ids named, each once, first seen first
    int64_t listCount = 0;        // scenes in the mirrored list at the last counted cue
    Date last;                    // time of the last counted cue

    bool operator==(const ServiceDay&) const = default;
};

// The scenes the first mirror of the controller's list copied into presets, and the tracking
// that decides when they may be cleared.
struct MirrorCopies {
    std::vector<QUuid> scenes;  // in copy order; cleared ids are removed
    std::optional<ServiceDay> day;
    std::optional<Date> goodDay;
    bool kept = false;  // the operator chose to keep the copies, for good

    bool operator==(const MirrorCopies&) const = default;
};

QJsonValue toJson(const ServiceDay& d);
ServiceDay serviceDayFromJson(const QJsonValue& v);

QJsonValue toJson(const MirrorCopies& m);
// Forgiving key by key; only a value that is not an object fails.
MirrorCopies mirrorCopiesFromJson(const QJsonValue& v);

}  // namespace lumora
