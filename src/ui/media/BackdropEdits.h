#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/look/RGB.h"
#include "model/screens/Backdrop.h"
#include "model/screens/ScreenEffect.h"

namespace lumora {
struct ShowFile;
}

// What the backdrop editor works out before it writes: the kind of a backdrop, the backdrop a
// picked kind gives, the stops of a gradient after an edit, and the texts of its rows.
namespace lumora::backdrops {

// The kind the editor shows for a backdrop's media; texts and canvases read as colours.
Backdrop::Kind kindOf(ScreenMedia::Kind media);

// What a target gets when a change starts from nothing: the deep blue, fully shown, filling.
Backdrop defaultBackdrop(const BackdropTarget& target);

struct KindChoice {
    std::optional<Backdrop::Kind> kind;  // none: nothing shown
    QString label;
};
// "None", "Colour", "Gradient", "Media", "Camera", in the row's order.
const std::vector<KindChoice>& kindChoices();

// The backdrop that choosing `kind` stores, or none when the look stays as it is (the kind is
// already shown, the show has no media, the layout no inputs).
std::optional<Backdrop> chooseKind(const Backdrop* current, Backdrop::Kind kind, const BackdropTarget& target,
                                   const ShowFile& show);

// What stands below the kind row.
enum class EditorBody { controls, noInputs, emptyLibrary, nothing };
EditorBody editorBody(const Backdrop* backdrop, std::optional<Backdrop::Kind> shown);
QString emptyLibraryText(bool canSearch);
QString nothingText(const BackdropTarget& target);
QString noInputsText();

// A follow in mode colour or gradient: the lights set the colours, the kind's controls give way.
bool coloursFromLights(const Backdrop& backdrop);
// Whether "Colour the lights from this backdrop…" is offered.
bool offersColouring(const Backdrop& backdrop);
// The follow that turning "Follow the lights" on stores: by the media's kind, all lights, half.
BackdropFollow followTurnedOn(ScreenMedia::Kind media);

// One line for a screen of the Screens card: what its backdrop shows, whether it follows the
// lights, how many effects it has; "as the screen" for an area showing its canvas's backdrop.
QString backdropSummary(const std::optional<Backdrop>& backdrop, const ShowFile& show, bool sameAsScreen);

// A whole percentage, halves away from zero; "—" for a value no whole number holds.
QString wholePercent(double share);

// Gradients: the directions in menu order, the name of an angle, and the stop edits.
struct Direction {
    double angle;
    QString title;
};
const std::vector<Direction>& directions();
QString directionName(double angle);
constexpr int fewestStops = 2;
constexpr int mostStops = 6;
int pickedStop(int activeStop, int count);
struct StopsEdit {
    std::vector<ScreenColor> stops;
    int picked = 0;
    bool operator==(const StopsEdit&) const = default;
};
std::optional<StopsEdit> removingStop(std::vector<ScreenColor> stops, int picked);
std::optional<StopsEdit> addingStop(std::vector<ScreenColor> stops, int picked);
std::vector<ScreenColor> recoloured(std::vector<ScreenColor> stops, int picked, const RGB& color);

// Effects: the add menu's kinds with their labels and slider ranges, their value texts, beats.
struct EffectRow {
    ScreenEffect::Kind kind;
    QString label;
    double lo, hi;
};
const std::vector<EffectRow>& effectRows();
const EffectRow& effectRow(ScreenEffect::Kind kind);
QString effectValueText(ScreenEffect::Kind kind, double amount);
// The beats menu's label: "1 beat", "½ beat", "4 beats"; absent reads as 1.
QString beatsLabel(std::optional<double> beats);
struct BeatChoice {
    double beats;
    QString title;
};
const std::vector<BeatChoice>& beatChoices();
QString beatChoiceTitle(double beats);

// Pictures and videos: how a video plays and how it fits, with the help of each fit.
struct PlaybackChoice {
    ScreenMedia::Playback playback;
    QString label;
};
const std::vector<PlaybackChoice>& playbackChoices();
struct FitChoice {
    ScreenFit fit;
    QString label;
    QString help;
};
const std::vector<FitChoice>& fitChoices();
const FitChoice& fitChoice(ScreenFit fit);

}  // namespace lumora::backdrops
