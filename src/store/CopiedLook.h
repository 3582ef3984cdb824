#pragma once

#include <vector>

#include <QString>

#include "model/look/CellState.h"
#include "model/look/FixtureState.h"
#include "model/look/LightEffect.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"

namespace lumora {

// The look clipboard: fixtures' looks as they were when copied, kept in memory for the run.
struct CopiedLook {
    struct Source {
        PatchedFixture fixture;  // as it was when copied
        FixtureProfile profile;
        FixtureState state;                 // with the first picked cell folded in
        std::vector<LightEffect> effects;   // every effect of the look the fixture was in, whole
        std::vector<CellState> pixels;      // one per picked cell, ascending; both fields set
        bool operator==(const Source&) const = default;
    };
    std::vector<Source> sources;  // by fixture number

    bool operator==(const CopiedLook&) const = default;

    // The one fixture's name, else "3 fixtures".
    QString name() const {
        if (sources.size() == 1) return sources.front().fixture.name;
        return QStringLiteral("%1 fixtures").arg(sources.size());
    }
};

}  // namespace lumora
