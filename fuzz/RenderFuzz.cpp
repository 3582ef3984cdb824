// A fixture profile read from a show file, compiled and rendered: whatever the file holds, every
// mode renders one byte per slot and an emission the stage picture can draw.
#include <cmath>
#include <cstring>

#include <QJsonDocument>

#include "Check.h"
#include "engine/DMXRenderer.h"
#include "engine/RenderPlan.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/FixtureState.h"
#include "model/json/Json.h"

using namespace lumora;

namespace {

bool unit(double x) { return x >= 0 && x <= 1; }

// A state from the input's last bytes: anything a show file may hold, NaN and extremes included.
FixtureState stateFrom(const uint8_t* data, size_t size) {
    double v[8] = {0.5, 1, 0.2, 0.7, 0, 0.3, 0.9, 0};
    if (size > 0) std::memcpy(v, data, std::min(size, sizeof v));
    FixtureState s;
    s.intensity = v[0];
    s.color = {v[1], v[2], v[3]};
    s.white = v[4];
    s.pan = v[5] * 100;
    s.tilt = v[6];
    s.zoom = v[7];
    s.strobe = v[4];
    s.goboSpin = v[5];
    s.cct = v[6] * 1000;
    s.cells[1] = {v[0], RGB{v[3], v[2], v[1]}};
    s.cells[3] = {std::nullopt, RGB{1, 0, 0}};
    s.picks[QStringLiteral("Gobo")] = int(v[7]);
    s.raw[QStringLiteral("Dimmer")] = 300;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The profile's JSON first, then a state after a zero byte.
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = end ? size_t(end - data) : size;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(textSize)));
    if (!doc.isObject()) return 0;
    FixtureProfile profile;
    try {
        profile = fixtureProfileFromJson(doc.object());
    } catch (const JsonError&) {
        return 0;
    }
    const FixtureState states[] = {FixtureState{}, end ? stateFrom(end + 1, size - textSize - 1) : stateFrom(nullptr, 0)};

    std::vector<QString> modes{QStringLiteral("no such mode")};
    for (const auto& m : profile.modes) modes.push_back(m.name);
    DMXRenderer renderer;
    for (const QString& mode : modes) {
        const auto plan = renderer.plan(profile, mode);
        DMXRenderer::Patch patch;
        patch.mode = mode;
        for (const FixtureState& state : states) {
            DMXRenderer::Emission emission;
            const auto values = renderer.render(*plan, state, patch, DMXRenderer::Haze{0.5, 1}, emission);
            FUZZ_CHECK(values.size() == plan->slotCount());
            FUZZ_CHECK(unit(emission.level));
            FUZZ_CHECK(unit(emission.color.r) && unit(emission.color.g) && unit(emission.color.b));
            for (const auto& cell : emission.cells) FUZZ_CHECK(unit(cell.level));
            DMXRenderer::Emission preview;
            renderer.renderEmission(*plan, state, patch, preview);
            if (emission == emission) FUZZ_CHECK(preview == emission);  // unless a NaN makes it unequal to itself
        }
    }
    return 0;
}
