/*
 * Pure functions that turn a screens layout and its problem list into what the editor shows:
 * texts, symbol names and the item on display. Nothing is remembered between calls apart from two
 * constant lists built on first use. The three problem filters, flaggedItems, isFlagged and
 * problemsFor, all compare through itemOf, so they agree on which item a problem belongs to. In
 * the same way nothingSetUp is the single test of emptiness behind the start picker and both
 * halves of the calm footer.
 */
#include "ui/screens/editor/ScreensEditorRules.h"

#include <algorithm>

namespace lumora {

namespace {

using Kind = ScreenProblem::Subject::Kind;

}  // namespace

// Areas and slices have no item of their own, so their problems fold into the canvas or output
// that holds them. This relies on the subject's id being the holder's id in those cases: an area
// problem with id "a" becomes the canvas item "a".
ScreensItem ScreensEditorRules::itemOf(const ScreenProblem& problem) {
    const auto& s = problem.subject;
    switch (s.kind) {
    case Kind::canvas:
    case Kind::area: return ScreensItem::ofCanvas(s.id);
    case Kind::output:
    case Kind::slice: return ScreensItem::ofOutput(s.id);
    case Kind::input: return ScreensItem::ofInput(s.id);
    }
    // Reached for a kind with no case above. Leaving out a default label lets a compiler that
    // checks enum switches point at a newly added kind.
    return ScreensItem::ofCanvas(s.id);
}

// The linear search keeps the order of first mention, which a sorted set would lose. Problems
// about an area of canvas A, then output B, then canvas A again give A, B.
std::vector<ScreensItem> ScreensEditorRules::flaggedItems(const std::vector<ScreenProblem>& problems) {
    std::vector<ScreensItem> items;
    for (const ScreenProblem& p : problems) {
        const ScreensItem item = itemOf(p);
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

// Items are equal only when kind and id both match, so a canvas and an output that share an id are
// flagged apart. An empty problem list flags nothing.
bool ScreensEditorRules::isFlagged(const std::vector<ScreenProblem>& problems, const ScreensItem& item) {
    return std::any_of(problems.begin(), problems.end(), [&](const ScreenProblem& p) { return itemOf(p) == item; });
}

std::vector<ScreenProblem> ScreensEditorRules::problemsFor(const ScreensItem& item,
                                                           const std::vector<ScreenProblem>& problems) {
    std::vector<ScreenProblem> mine;
    std::copy_if(problems.begin(), problems.end(), std::back_inserter(mine),
                 [&](const ScreenProblem& p) { return itemOf(p) == item; });
    return mine;
}

bool ScreensEditorRules::nothingSetUp(const ScreenLayout& layout) {
    return layout.canvases.empty() && layout.outputs.empty() && layout.inputs.empty();
}

// The flag is needed because the empty template leaves the layout with nothing in it: without
// `started`, picking it would bring the picker straight back.
bool ScreensEditorRules::showsStartPicker(const ScreenLayout& layout, bool started) {
    return nothingSetUp(layout) && !started;
}

std::optional<ScreensItem> ScreensEditorRules::shownItem(const std::optional<ScreensItem>& selection,
                                                         const ScreenLayout& layout) {
    // The selection is returned without being looked up in the layout, so callers must be ready
    // for an id that names nothing there.
    if (selection) return selection;
    if (!layout.canvases.empty()) return ScreensItem::ofCanvas(layout.canvases.front().id);
    if (!layout.outputs.empty()) return ScreensItem::ofOutput(layout.outputs.front().id);
    if (!layout.inputs.empty()) return ScreensItem::ofInput(layout.inputs.front().id);
    return std::nullopt;
}

// Unlike shownItem this does not go on to outputs and inputs. With outputs but no canvas the
// selection is none, and shownItem then falls back to the first output.
std::optional<ScreensItem> ScreensEditorRules::selectionAfterReplacing(const ScreenLayout& layout) {
    if (layout.canvases.empty()) return std::nullopt;
    return ScreensItem::ofCanvas(layout.canvases.front().id);
}

QString ScreensEditorRules::problemCount(qint64 count) {
    if (count == 1) return QStringLiteral("1 problem");
    return QStringLiteral("%1 problems").arg(count);
}

// Three problems fit the rows and give none; four give "and 1 more".
std::optional<QString> ScreensEditorRules::moreProblems(qint64 count) {
    if (count <= kProblemRows) return std::nullopt;
    return QStringLiteral("and %1 more").arg(count - kProblemRows);
}

QString ScreensEditorRules::calmFooter(const ScreenLayout& layout) {
    return nothingSetUp(layout) ? QStringLiteral("Nothing set up yet.") : QStringLiteral("No problems.");
}

QString ScreensEditorRules::calmFooterSymbol(const ScreenLayout& layout) {
    return nothingSetUp(layout) ? QStringLiteral("info.circle") : QStringLiteral("checkmark.circle");
}

QString ScreensEditorRules::canvasDetail(const ScreenCanvas& canvas) {
    QString text = QStringLiteral("%1\u00D7%2").arg(canvas.size.width).arg(canvas.size.height);
    if (canvas.placement) text += QStringLiteral(" \u00B7 in the room");
    return text;
}

QString ScreensEditorRules::canvasSymbol(const ScreenCanvas& canvas) {
    return canvas.backdrop ? QStringLiteral("rectangle.inset.filled") : QStringLiteral("rectangle");
}

QString ScreensEditorRules::outputSymbol(const ScreenOutput& output) {
    return output.enabled ? QStringLiteral("arrow.up.right.square") : QStringLiteral("pause.rectangle");
}

const std::vector<ScreensEditorRules::Section>& ScreensEditorRules::sections() {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so callers may keep the reference.
    static const std::vector<Section> all{
        {ScreensItem::Kind::canvas, QStringLiteral("Canvases"),
         QStringLiteral("A picture plane: what a set of screens shows together, in its own pixels")},
        {ScreensItem::Kind::output, QStringLiteral("Outputs"),
         QStringLiteral("A video signal Vistrel sends: HDMI, a DeckLink SDI port, or NDI")},
        {ScreensItem::Kind::input, QStringLiteral("Inputs"),
         QStringLiteral("Live video coming in: the DeckLink's SDI in, or an NDI source")},
    };
    return all;
}

const std::vector<ScreenTemplate>& ScreensEditorRules::templates() {
    static const std::vector<ScreenTemplate> all{ScreenTemplate::empty, ScreenTemplate::videoWall};
    return all;
}

QString ScreensEditorRules::templateTitle(ScreenTemplate which) {
    switch (which) {
    case ScreenTemplate::empty: return QStringLiteral("Empty");
    case ScreenTemplate::videoWall: return QStringLiteral("Video wall with confidence and lower thirds");
    }
    return {};
}

QString ScreensEditorRules::templateDescription(ScreenTemplate which) {
    switch (which) {
    case ScreenTemplate::empty: return QStringLiteral("No screens yet. Add canvases and outputs yourself.");
    case ScreenTemplate::videoWall:
        return QStringLiteral(
            "A 2304\u00D7768 LED wall on HDMI: a 6 m main screen, and three 0.5 m columns each side of it turned "
            "in 30\u00B0. Its clean feed on SDI 1, a confidence monitor on SDI 2, lower thirds on blue on SDI 3, "
            "and cameras in.");
    }
    return {};
}

QString ScreensEditorRules::templateSymbol(ScreenTemplate which) {
    return which == ScreenTemplate::empty ? QStringLiteral("square.dashed") : QStringLiteral("rectangle.3.group");
}

ScreenLayout ScreensEditorRules::templateLayout(ScreenTemplate which, const Stage& stage) {
    // The empty template is answered here, with a default layout and no use of the stage.
    if (which == ScreenTemplate::empty) return {};
    return screenTemplateLayout(which, stage);
}

QString ScreensEditorRules::startFromButton(ScreenTemplate which) {
    return QStringLiteral("Start from \u201C%1\u201D").arg(templateTitle(which));
}

}  // namespace lumora
