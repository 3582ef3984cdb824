#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenProblems.h"
#include "model/screens/ScreenTemplate.h"

namespace lumora {

// The thing of the layout the sheet shows: a canvas, output or input by its id.
struct ScreensItem {
    enum class Kind { canvas, output, input };

    Kind kind = Kind::canvas;
    QString id;

    bool operator==(const ScreensItem&) const = default;

    static ScreensItem ofCanvas(QString id) { return {Kind::canvas, std::move(id)}; }
    static ScreensItem ofOutput(QString id) { return {Kind::output, std::move(id)}; }
    static ScreensItem ofInput(QString id) { return {Kind::input, std::move(id)}; }
};

// What the screens editor sheet shows, worked out from the layout alone.
namespace ScreensEditorRules {

// The item a problem is about: an area's canvas, a slice's output.
ScreensItem itemOf(const ScreenProblem& problem);
// Every item some problem names, each once, in the order first named.
std::vector<ScreensItem> flaggedItems(const std::vector<ScreenProblem>& problems);
bool isFlagged(const std::vector<ScreenProblem>& problems, const ScreensItem& item);
// The problems the item's detail receives, in the layout's order.
std::vector<ScreenProblem> problemsFor(const ScreensItem& item, const std::vector<ScreenProblem>& problems);

// No canvas, no output and no input.
bool nothingSetUp(const ScreenLayout& layout);
// The start picker stands in the middle while nothing is set up and no template was picked.
bool showsStartPicker(const ScreenLayout& layout, bool started);
// The selection, else the first canvas, output, input; the fallback is never a selection.
std::optional<ScreensItem> shownItem(const std::optional<ScreensItem>& selection, const ScreenLayout& layout);
// The item after replacing the layout: its first canvas, or none.
std::optional<ScreensItem> selectionAfterReplacing(const ScreenLayout& layout);

// Footer: "1 problem", "5 problems"; the first three rows; "and 2 more" past three.
QString problemCount(qint64 count);
inline constexpr int kProblemRows = 3;
std::optional<QString> moreProblems(qint64 count);
QString calmFooter(const ScreenLayout& layout);
QString calmFooterSymbol(const ScreenLayout& layout);

// Sidebar rows.
QString canvasDetail(const ScreenCanvas& canvas);
QString canvasSymbol(const ScreenCanvas& canvas);
QString outputSymbol(const ScreenOutput& output);
inline const QString kInputSymbol = QStringLiteral("video");

struct Section {
    ScreensItem::Kind kind;
    QString title;
    QString tooltip;
};
const std::vector<Section>& sections();

// Templates, in the order they are offered.
const std::vector<ScreenTemplate>& templates();
QString templateTitle(ScreenTemplate which);
QString templateDescription(ScreenTemplate which);
QString templateSymbol(ScreenTemplate which);
// The layout a template starts from on the show's stage.
ScreenLayout templateLayout(ScreenTemplate which, const Stage& stage);
// The confirmation's destructive button.
QString startFromButton(ScreenTemplate which);

inline const QString kTitle = QStringLiteral("Screens");
inline const QString kExplanation = QStringLiteral(
    "Lumora sets the backdrop and colour. Kestrune puts words and pictures in the areas that allow them. "
    "Vistrel draws every output from this.");
inline const QString kStartOver = QStringLiteral("Start Over");
inline const QString kStartOverTip = QStringLiteral("Replace every screen with a template, or with nothing");
inline const QString kSaved = QStringLiteral("Saved with the show as you go.");
inline const QString kDone = QStringLiteral("Done");
inline const QString kAddOne = QStringLiteral("Add one");
inline const QString kShowIt = QStringLiteral("Show it");
inline const QString kEmptyPane = QStringLiteral("Add a canvas to start: a picture plane, like the video wall.");
inline const QString kConfirmTitle = QStringLiteral("Start the screens over?");
inline const QString kConfirmMessage = QStringLiteral("Every canvas, output and input here is replaced.");
inline const QString kStartFrom = QStringLiteral("Start from:");
inline const QString kEitherWay = QStringLiteral("Either way, everything can be changed after.");

}  // namespace ScreensEditorRules

}  // namespace lumora
