#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QColor>
#include <QMetaObject>
#include <QString>
#include <QUuid>

#include "model/core/Date.h"
#include "model/rig/PatchedFixture.h"
#include "model/scenes/ShowTimeline.h"
#include "store/OrvaneLook.h"
#include "store/RunOfShow.h"

namespace lumora {

class ShowStore;

// Everything one row of the controller's service list draws.
struct ServiceRowModel {
    enum class Tone { normal, upNext, warn };

    QString id;
    bool isSub = false;
    std::optional<QString> controllerSceneID;  // a scene row's controller scene
    std::optional<QUuid> lightID;               // the scene of the show that answers the row
    QString number;
    ShowTimeline::Phase phase = ShowTimeline::Phase::upcoming;
    bool isFirst = false;
    bool isLast = false;
    bool litBelow = false;
    QString symbol;
    QColor tint;
    QString name;
    bool isLive = false;
    bool holdsActive = false;
    int subCount = 0;
    bool isExpanded = false;
    bool showsToggle = false;
    std::vector<QColor> swatch;
    QString subtitle;
    Tone tone = Tone::normal;
    QString help;
    bool changed = false;  // the amber dot
    bool onAir = false;    // the controller's scene while the stage shows another
    bool blind = false;
    std::optional<ShowTimeline::Slot> slot;
    std::optional<ShowTimeline::LiveTiming> liveTiming;
    std::optional<QString> partName;
    bool operator==(const ServiceRowModel&) const = default;
};

// The controller's service list as rows, rebuilt at every tick of the panel. What does not depend
// on the clock is worked out again only after the store changed (or the controller went quiet or
// came back); a tick in between refreshes the start times alone.
class ServiceRows {
public:
    explicit ServiceRows(const ShowStore& store);
    ~ServiceRows();
    ServiceRows(const ServiceRows&) = delete;
    ServiceRows& operator=(const ServiceRows&) = delete;

    // The visible rows at this moment with these groups folded; the active group never folds.
    const std::vector<ServiceRowModel>& build(Date now, const std::set<QString>& folded);
    // None without a list with scenes.
    const std::optional<RunOfShow>& run() const { return run_; }
    // The look answering each controller scene of the last build, by its id.
    const OrvaneLook* lookOf(const QString& controllerSceneID) const;
    // How often the clock-free part was worked out (to see the cache at work).
    int rebuilds() const { return rebuilds_; }

private:
    void rebuildStatic(Date now);

    const ShowStore& store_;
    QMetaObject::Connection watch_;
    uint64_t revision_ = 1;
    uint64_t builtRevision_ = 0;
    std::optional<bool> builtHeard_;
    std::optional<RunOfShow> run_;
    std::map<QString, OrvaneLook> looks_;
    std::map<QString, ServiceRowModel> base_;  // by row id, without place, fold or time
    std::vector<ShowTimeline::Entry> entries_;
    std::map<QString, QString> numbers_;
    std::map<QString, ShowTimeline::Phase> phases_;
    std::optional<QString> openGroup_;
    std::vector<ServiceRowModel> rows_;
    int rebuilds_ = 0;
};

}  // namespace lumora
