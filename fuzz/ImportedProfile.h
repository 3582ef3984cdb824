#pragma once

// What every fixture importer promises of a profile it returns, whatever the bytes it read.
#include "Check.h"
#include "fixtures/import/ImportLimits.h"
#include "model/rig/FixtureProfile.h"

namespace lumora {

// Names reach the windows, the logs and the terminal: none keeps a control character.
inline bool keptNameIsClean(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return false;
    return true;
}

inline void checkImportedProfile(const FixtureProfile& p) {
    FUZZ_CHECK(keptNameIsClean(p.manufacturer) && keptNameIsClean(p.model));
    FUZZ_CHECK(p.physical.cells >= 1 && p.physical.cells <= maxFixtureCells);
    for (const auto& mode : p.modes) {
        FUZZ_CHECK(mode.channels.size() <= size_t(FixtureImport::maxModeSlots));
        FUZZ_CHECK(keptNameIsClean(mode.name));
        for (const auto& slot : mode.channels) FUZZ_CHECK(!slot || (p.channels.count(*slot) && keptNameIsClean(*slot)));
    }
    for (const auto& [name, def] : p.channels) {
        FUZZ_CHECK(keptNameIsClean(name) && keptNameIsClean(def.name) && (!def.fineOf || keptNameIsClean(*def.fineOf)));
        FUZZ_CHECK(def.defaultValue >= 0 && def.defaultValue <= 255);
        FUZZ_CHECK(!def.cell || (*def.cell >= 1 && *def.cell <= maxFixtureCells));
        for (const Capability& c : def.capabilities) {
            FUZZ_CHECK(0 <= c.min && c.min <= c.max && c.max <= 255);
            FUZZ_CHECK(keptNameIsClean(c.label));
        }
    }
}

}  // namespace lumora
