// A QLC+ fixture definition (.qxf), as dropped or given to --import: whatever the bytes, the import
// returns a profile within the console's bounds or refuses with a sentence.
#include <cstdint>

#include <QByteArray>

#include "Check.h"
#include "fixtures/import/ImportLimits.h"
#include "fixtures/import/QLCImporter.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const FixtureProfile p = QLCImporter::parse(bytes);
        FUZZ_CHECK(p.physical.cells >= 1 && p.physical.cells <= maxFixtureCells);
        for (const auto& mode : p.modes) {
            FUZZ_CHECK(mode.channels.size() <= size_t(FixtureImport::maxModeSlots));
            for (const auto& slot : mode.channels) FUZZ_CHECK(!slot || p.channels.count(*slot));
        }
        for (const auto& [name, def] : p.channels) {
            FUZZ_CHECK(def.defaultValue >= 0 && def.defaultValue <= 255);
            FUZZ_CHECK(!def.cell || (*def.cell >= 1 && *def.cell <= maxFixtureCells));
            for (const Capability& c : def.capabilities) FUZZ_CHECK(0 <= c.min && c.min <= c.max && c.max <= 255);
        }
    } catch (const QLCImporter::ImportError& e) {
        FUZZ_CHECK(!e.description().isEmpty());
    }
    return 0;
}
