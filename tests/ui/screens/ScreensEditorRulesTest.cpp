/*
 * Pins the decisions behind the screens editor that need no widgets: which sidebar item a problem
 * belongs to, which item is shown, what the footer and rows say, and how typed text and sizes are
 * cleaned before they are stored. Layouts and problems are built by hand and handed to free
 * functions, so each result depends on its arguments alone. Items are compared by kind and id
 * together, which several cases rely on.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"
#include "ui/kit/CommitFields.h"
#include "ui/screens/editor/CanvasDetailRules.h"
#include "ui/screens/editor/ScreensEditorRules.h"

using namespace lumora;
namespace EditorRules = ScreensEditorRules;
using Subject = ScreenProblem::Subject;

namespace {

// The message matters only where a test reads it back, so the other callers leave it at the
// default.
ScreenProblem ruleProblem(Subject subject, const char* message = "x") { return {std::move(subject), message}; }

ScreenCanvas ruleCanvas(const char* id, qint64 w = 1920, qint64 h = 1080) {
    ScreenCanvas c;
    c.id = id;
    c.name = id;
    c.size = {w, h};
    return c;
}

}  // namespace

TEST(ScreensEditorRules, EachProblemFlagsTheItemItIsAbout) {
    struct Case {
        Subject subject;
        ScreensItem item;
    };
    // Areas and slices have no sidebar row of their own, so their problems go to the canvas or
    // output that holds them.
    const Case cases[] = {
        {Subject::ofCanvas("wall"), ScreensItem::ofCanvas("wall")},
        {Subject::ofArea("wall", "main"), ScreensItem::ofCanvas("wall")},
        {Subject::ofOutput("clean"), ScreensItem::ofOutput("clean")},
        {Subject::ofSlice("clean", 2), ScreensItem::ofOutput("clean")},
        {Subject::ofInput("camera"), ScreensItem::ofInput("camera")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.id.toStdString());
        EXPECT_EQ(EditorRules::itemOf(ruleProblem(c.subject)), c.item);
    }
    // Same id, other kinds: a canvas and an output may both be called "main".
    EXPECT_NE(ScreensItem::ofCanvas("main"), ScreensItem::ofOutput("main"));
}

TEST(ScreensEditorRules, FlaggedItemsAndEachDetailsProblemsKeepTheLayoutsOrder) {
    // "wall" and "clean" each turn up twice, once directly and once through a part, so this input
    // shows both the merging of duplicates and the order: an item takes the place of its first
    // problem.
    const std::vector<ScreenProblem> problems{
        ruleProblem(Subject::ofArea("wall", "main"), "a"),   ruleProblem(Subject::ofOutput("clean"), "b"),
        ruleProblem(Subject::ofCanvas("wall"), "c"),         ruleProblem(Subject::ofSlice("clean", 0), "d"),
        ruleProblem(Subject::ofInput("camera"), "e"),        ruleProblem(Subject::ofCanvas("other"), "f"),
    };
    EXPECT_EQ(EditorRules::flaggedItems(problems),
              (std::vector<ScreensItem>{ScreensItem::ofCanvas("wall"), ScreensItem::ofOutput("clean"),
                                        ScreensItem::ofInput("camera"), ScreensItem::ofCanvas("other")}));
    EXPECT_TRUE(EditorRules::isFlagged(problems, ScreensItem::ofCanvas("wall")));
    // "clean" is flagged as an output, so asking for an input of that id must still say no.
    EXPECT_FALSE(EditorRules::isFlagged(problems, ScreensItem::ofInput("clean")));

    // Joins the messages in the order they come back, so one string comparison covers both the
    // filtering and the order.
    auto messages = [&](const ScreensItem& item) {
        QStringList m;
        for (const ScreenProblem& p : EditorRules::problemsFor(item, problems)) m << p.message;
        return m.join(",");
    };
    EXPECT_EQ(messages(ScreensItem::ofCanvas("wall")), "a,c");
    EXPECT_EQ(messages(ScreensItem::ofOutput("clean")), "b,d");
    EXPECT_EQ(messages(ScreensItem::ofInput("camera")), "e");
    EXPECT_EQ(messages(ScreensItem::ofOutput("wall")), "");
}

TEST(ScreensEditorRules, TheShownItemFallsBackToTheFirstCanvasOutputThenInput) {
    ScreenLayout layout;
    // The layout is filled from the lowest priority up: input, then output, then canvas. Each
    // addition must take over from the one before, while an empty layout has nothing to show.
    EXPECT_EQ(EditorRules::shownItem(std::nullopt, layout), std::nullopt);
    layout.inputs.push_back({"camera", "Camera", {}});
    EXPECT_EQ(EditorRules::shownItem(std::nullopt, layout), ScreensItem::ofInput("camera"));
    layout.outputs.push_back(ScreenOutput{.id = "clean"});
    EXPECT_EQ(EditorRules::shownItem(std::nullopt, layout), ScreensItem::ofOutput("clean"));
    layout.canvases.push_back(ruleCanvas("wall"));
    EXPECT_EQ(EditorRules::shownItem(std::nullopt, layout), ScreensItem::ofCanvas("wall"));
    // A chosen item stands even when it names nothing in the layout any more.
    EXPECT_EQ(EditorRules::shownItem(ScreensItem::ofOutput("gone"), layout), ScreensItem::ofOutput("gone"));
}

TEST(ScreensEditorRules, TheStartPickerStandsWhileNothingIsSetUpAndNoTemplateWasPicked) {
    ScreenLayout layout;
    // Both conditions are needed: an empty layout and no template picked. Either a pick or a
    // single input ends it.
    EXPECT_TRUE(EditorRules::showsStartPicker(layout, false));
    EXPECT_FALSE(EditorRules::showsStartPicker(layout, true));
    layout.inputs.push_back({"camera", "Camera", {}});
    EXPECT_FALSE(EditorRules::showsStartPicker(layout, false));
    EXPECT_EQ(EditorRules::calmFooter(layout), "No problems.");
    EXPECT_EQ(EditorRules::calmFooter(ScreenLayout{}), "Nothing set up yet.");
}

TEST(ScreensEditorRules, TheFooterCountsProblemsAndSumsUpThoseNotShown) {
    struct Case {
        qint64 count;
        const char* title;
        std::optional<QString> more;
    };
    // Three problems fit in the footer, so the rest is the count minus three: 4 gives "and 1
    // more", and up to 3 there is no line at all.
    const Case cases[] = {
        {1, "1 problem", std::nullopt},
        {2, "2 problems", std::nullopt},
        {3, "3 problems", std::nullopt},
        {4, "4 problems", QString("and 1 more")},
        {5, "5 problems", QString("and 2 more")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(EditorRules::problemCount(c.count), c.title);
        EXPECT_EQ(EditorRules::moreProblems(c.count), c.more);
    }
}

TEST(ScreensEditorRules, SidebarRowsNameSizePlaceAndState) {
    ScreenCanvas wall = ruleCanvas("wall", 2304, 768);
    EXPECT_EQ(EditorRules::canvasDetail(wall), "2304\u00D7768");
    EXPECT_EQ(EditorRules::canvasSymbol(wall), "rectangle.inset.filled");
    // The two changes act on different texts: the placement adds "in the room" to the detail, and
    // turning the backdrop off swaps the symbol.
    wall.placement = ScreenPlacement{};
    wall.backdrop = false;
    EXPECT_EQ(EditorRules::canvasDetail(wall), "2304\u00D7768 \u00B7 in the room");
    EXPECT_EQ(EditorRules::canvasSymbol(wall), "rectangle");
    ScreenOutput out;
    EXPECT_EQ(EditorRules::outputSymbol(out), "arrow.up.right.square");
    out.enabled = false;
    EXPECT_EQ(EditorRules::outputSymbol(out), "pause.rectangle");
}

TEST(ScreensEditorRules, TemplatesComeEmptyFirstAndNameTheirConfirmation) {
    // Stops here if the count is off, because the next line indexes the list.
    ASSERT_EQ(EditorRules::templates().size(), 2u);
    EXPECT_EQ(EditorRules::templates()[0], ScreenTemplate::empty);
    EXPECT_EQ(EditorRules::startFromButton(ScreenTemplate::empty), "Start from \u201CEmpty\u201D");
    EXPECT_EQ(EditorRules::startFromButton(ScreenTemplate::videoWall),
              "Start from \u201CVideo wall with confidence and lower thirds\u201D");
    const ScreenLayout wall = EditorRules::templateLayout(ScreenTemplate::videoWall, Stage{});
    ASSERT_FALSE(wall.canvases.empty());
    // After a replacement the first canvas is selected; a layout without one leaves no selection.
    EXPECT_EQ(EditorRules::selectionAfterReplacing(wall), ScreensItem::ofCanvas("wall"));
    EXPECT_TRUE(EditorRules::nothingSetUp(EditorRules::templateLayout(ScreenTemplate::empty, Stage{})));
    EXPECT_EQ(EditorRules::selectionAfterReplacing(ScreenLayout{}), std::nullopt);
}

TEST(CommitFieldRule, HandsOverTrimmedChangedTextOnly) {
    struct Case {
        const char* typed;
        const char* value;
        std::optional<QString> handed;
    };
    // The text is trimmed first and then compared with the value, so "  Wall \t" counts as
    // unchanged and hands over nothing. An emptied field is a change and hands over "". A line
    // break isn't trimmed, so "Wall\n" differs from "Wall".
    const Case cases[] = {
        {"  Stage Left  ", "Wall", QString("Stage Left")},
        {"  Wall \t", "Wall", std::nullopt},
        {"", "Wall", QString("")},
        {"\u00A0Wall\u2003", "Wall", std::nullopt},  // other blanks go too
        {"Wall\n", "Wall", QString("Wall\n")},       // line breaks stay
        {"Wall", "Wall", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CommitField::committed(QString::fromUtf8(c.typed), c.value), c.handed);
    }
}

TEST(CanvasDetailRules, TypedSizesAreHeldBeforeTheyBecomeWholePixels) {
    struct Case {
        double typed;
        std::optional<qint64> pixels;
    };
    // The value is held to 1 to 65,536 while still a double, because converting 1e300 to a 64-bit
    // integer first would be undefined. Halves round up, as 1.5 gives 2. NaN and infinity have no
    // nearest size and give nothing, while 1e300 is finite and is held at the top.
    const Case cases[] = {
        {0, 1},         {-5, 1},       {1.49, 1},       {1.5, 2},         {1919.5, 1920},
        {1920.4, 1920}, {65'536.4, 65'536}, {1e300, 65'536}, {-1e300, 1}, {std::nan(""), std::nullopt},
        {INFINITY, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CanvasDetailRules::heldPixels(c.typed), c.pixels);
    }
}

TEST(CanvasDetailRules, IDsAndTheLightsCount) {
    // Capitals are lowered, the space becomes a hyphen and the trailing mark goes. Text that
    // leaves nothing falls back to "screen".
    EXPECT_EQ(CanvasDetailRules::askedID("Front Wall!"), "front-wall");
    EXPECT_EQ(CanvasDetailRules::askedID(""), "screen");
    // No lights means no sentence at all, rather than one that counts zero; one and three differ
    // in "light" and "lights".
    EXPECT_EQ(CanvasDetailRules::setIntoText(0), std::nullopt);
    EXPECT_EQ(CanvasDetailRules::setIntoText(1), "\u25CF 1 light set into it will take its colour");
    EXPECT_EQ(CanvasDetailRules::setIntoText(3), "\u25CF 3 lights set into it will take its colour");
    // A default QColor is invalid, and it's taken as black.
    EXPECT_EQ(CanvasDetailRules::pickedColor(QColor()), CanvasDetailRules::kBlack);
    EXPECT_EQ(CanvasDetailRules::pickedColor(QColor::fromRgbF(0, 0, 1, 1)), CanvasDetailRules::kKeyBlue);
}
