#pragma once

#include <set>
#include <utility>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/geometry/PanTiltBox.h"
#include "model/look/LightEffect.h"

namespace lumora {
struct ShowFile;
struct LookState;
}

namespace lumora::inspector {

struct KindTitle {
    QString title;
    QString symbol;
};
// The kinds in the order of the "Add effect" menu.
const std::vector<LightEffect::Kind>& effectKinds();
KindTitle kindTitle(LightEffect::Kind kind);
QString waveformTitle(LightEffect::Waveform w);
const std::vector<LightEffect::Waveform>& waveforms();

struct BeatChoice {
    QString label;
    double value;
    bool operator==(const BeatChoice&) const = default;
};
// The effect row's choices, ¼ to 32, and the position editor's, 1 to 64; each with the effect's own
// value added in its place when it is none of them ("3", "0.75").
std::vector<BeatChoice> rowBeatChoices(double beats);
std::vector<BeatChoice> editorBeatChoices(double beats);
// "beat" for exactly 1, else "beats".
QString beatWord(double beats);

// The effects of the look that run on any of the selected fixtures, in their stored order.
std::vector<LightEffect> shownEffects(const LookState& look, const std::set<QUuid>& selected);
// Whether any of the effect's fixtures has more than one cell.
bool offersPixels(const LightEffect& effect, const ShowFile& show);
// Whether any of the fixtures can pan or tilt.
bool canMove(const std::vector<QUuid>& fixtures, const ShowFile& show);

// The Aim to set buttons.
QString edgeTitle(PanTiltBox::Edge edge);
QString edgeHelp(PanTiltBox::Edge edge, int count);

}  // namespace lumora::inspector
