#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/screens/ScreenLayout.h"
#include "model/screens/VistrelHealth.h"
#include "ui/kit/StatusLevel.h"

namespace lumora {

// The output detail's menus, texts and the rules of its edits.
namespace OutputDetailRules {

// A whole rate as that number, any other as "%g"; then " fps".
QString frameRateText(double rate);
inline constexpr double kFrameRates[] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
// The menu's rates: the output's own first when it is none of the eight.
std::vector<double> frameRateEntries(double current);

struct SizeEntry {
    QString label;
    ScreenSize size;
    bool separatorBefore = false;
};
// The common sizes, then each canvas's own after a separator.
std::vector<SizeEntry> sizeEntries(const std::vector<ScreenCanvas>& canvases);

struct SliceEntry {
    QString label;
    QString canvas;
    bool fitted = false;
};
// Each canvas whole at 1:1, then fitted into 1080p.
std::vector<SliceEntry> sliceEntries(const std::vector<ScreenCanvas>& canvases);

struct KindChoice {
    ScreenDevice::Kind kind;
    QString title;
};
const std::vector<KindChoice>& kindChoices();
// A new kind keeps the name; only a DeckLink keeps a port, 1 when it had none.
ScreenDevice withKind(ScreenDevice device, ScreenDevice::Kind kind);
// The id a typed text becomes among the other outputs' ids.
QString newID(const QString& typed, const ScreenLayout& layout, const QString& ownID);

// The pill beside the output's name: what the screens app reports of it, while connected and
// reporting it; none otherwise.
struct StatePill {
    StatusPillFace face;
    QString tip;
    bool operator==(const StatePill&) const = default;
};
std::optional<StatePill> statePill(bool connected, const std::optional<VistrelHealth>& health, const QString& id);

inline const QString kStateTip = QStringLiteral("As Vistrel reports it");
inline const QString kOnTip = QStringLiteral("Off: Vistrel leaves this output alone");
inline const QString kSizesTip =
    QStringLiteral("Common sizes, or a canvas\u2019s own (the wall\u2019s 2304\u00D7768 isn\u2019t a broadcast size)");
inline const QString kAddSliceTip = QStringLiteral(
    "The whole canvas pixel for pixel (an LED processor), or fitted into 1080p (a clean feed). As an output\u2019s "
    "first slice, it sizes the output too.");
inline const QString kSlicesHint = QStringLiteral("Which canvas goes where in this picture.");
inline const QString kRemoveStep = QStringLiteral("Remove Output");

}  // namespace OutputDetailRules

}  // namespace lumora
