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

#include "model/rig/PatchedFixture.h"
#include "ui/scenes/model/SceneSwatch.h"
#include "model/scenes/LightPreset.h"
#include "model/scenes/ShowTimeline.h"
#include "model/scenes/VazarIcene.h"
#include "store/RunOfShow.h"

namespace lumora {

class ShowStore;

// Everything one row of the own scenes list draws.
struct OwnSceneRowModel {
    QUuid sceneID;
    QString entryID;
    QString number;
    ShowTimeline::Phase phase = ShowTimeline::Phase::upcoming;
    bool isSub = false;
    bool isFirst = false;
    bool isLast = false;
    bool litBelow = false;
    QString symbol;
    QColor color;
    QString name;
    bool isLive = false;
    bool groupIsLive = false;
    bool upNext = false;
    int subCount = 0;
    bool isExpanded = false;
    bool showsToggle = false;
    std::vector<QColor> swatch;
    QString summary;
    QString help;
    bool changed = false;   // the amber dot
    bool blind = false;     // the BLIND badge
    bool learning = false;  // "Press a pad…"
    bool operator==(const OwnSceneRowModel&) const = default;
};

// The own scenes list, rebuilt from the store whenever it redraws. Each row's look colours are
// kept per show revision and worked out again only for scenes whose look could have changed
// (the scene, the group before it, its preset chain, or the rig).
class OwnSceneRows {
public:
    explicit OwnSceneRows(const ShowStore& store);
    ~OwnSceneRows();
    OwnSceneRows(const OwnSceneRows&) = delete;
    OwnSceneRows& operator=(const OwnSceneRows&) = delete;

    // The rows shown with these groups folded; the live scene's group never folds.
    std::vector<OwnSceneRowModel> build(const std::set<QString>& folded);
    const OwnRunOfShow& run() const { return run_; }
    std::optional<QString> liveID() const;
    // The visible rows' entry ids of the last build, in order.
    const std::vector<QString>& rowIDs() const { return rowIDs_; }

    uint64_t showRevision() const { return revision_; }
    // How many look colours were worked out so far (to see the cache at work).
    int swatchesWorkedOut() const { return worked_; }

private:
    // What a swatch was worked out from: the colour inputs of the scene, of the group ahead of
    // it (the parent and the sub-scenes before it) and of its preset chain.
    struct CachedLook {
        quint64 scene = 0;
        std::vector<quint64> before;
        std::vector<quint64> chain;
        std::vector<QColor> swatch;
    };
    // `worked`: the swatch of a scene of its own already worked out from its look.
    const std::vector<QColor>& swatchFor(const VazarIcene& scene, std::optional<std::vector<QColor>> worked = std::nullopt);
    void refreshTexts();

    const ShowStore& store_;
    QMetaObject::Connection watch_;
    uint64_t revision_ = 1;
    uint64_t builtRevision_ = 0;
    std::vector<PatchedFixture> rig_;
    SwatchRig swatchRig_;
    std::map<QUuid, CachedLook> looks_;
    std::map<QUuid, quint64> inputs_;
    struct Texts {
        QString summary;
        QString summaryUpNext;
        QString help;
        QString symbol;
        QColor color;
    };
    std::map<QUuid, Texts> texts_;
    OwnRunOfShow run_;
    std::vector<QString> rowIDs_;
    int worked_ = 0;
};

// Whether a row of the list is shown open: the open group always, others unless folded.
bool ownRowExpanded(const QString& id, const std::optional<QString>& openGroup, const std::set<QString>& folded);

}  // namespace lumora
