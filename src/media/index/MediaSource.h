#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "model/media/MediaSourceFile.h"

namespace lumora {

// A set of media files an index run scans.
class MediaSource {
public:
    virtual ~MediaSource() = default;
    // Stable; stored as the source id of every path it reports.
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    // The whole source, or with `paths` only what they touch; `isCancelled` lets a long scan stop
    // early. May throw (its sentence becomes a failure of the run).
    virtual MediaSourceScan scan(const std::optional<QStringList>& paths, const std::function<bool()>& isCancelled) const = 0;
};

// The standard form of a path: "~" expanded, absolute, ".", ".." and empty components resolved, no
// trailing "/" (but for "/" itself).
QString standardMediaPath(const QString& path);

}  // namespace lumora
