#include <cmath>

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"
#include "ui/kit/CommitFields.h"
#include "ui/screens/editor/CanvasDetailRules.h"
#include "ui/screens/editor/ScreensEditorRules.h"

using namespace lumora;
namespace R = ScreensEditorRules;
using Subject = ScreenProblem::Subject;

namespace {

ScreenProblem problem(Subject subject, const char* message = "x") { return {std::move(subject), message}; }

ScreenCanvas canvas(const char* id, qint64 w = 1920, qint64 h = 1080) {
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
    const Case cases[] = {
        {Subject::ofCanvas("wall"), ScreensItem::ofCanvas("wall")},
        {Subject::ofArea("wall", "main"), ScreensItem::ofCanvas("wall")},
        {Subject::ofOutput("clean"), ScreensItem::ofOutput("clean")},
        {Subject::ofSlice("clean", 2), ScreensItem::ofOutput("clean")},
        {Subject::ofInput("camera"), ScreensItem::ofInput("camera")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.id.toStdString());
        EXPECT_EQ(R::itemOf(problem(c.subject)), c.item);
    }
    // Same id, other kinds: a canvas and an output may both be called "main".
    EXPECT_NE(ScreensItem::ofCanvas("main"), ScreensItem::ofOutput("main"));
}

TEST(ScreensEditorRules, FlaggedItemsAndEachDetailsProblemsKeepTheLayoutsOrder) {
    const std::vector<ScreenProblem> problems{
        problem(Subject::ofArea("wall", "main"), "a"),   problem(Subject::ofOutput("clean"), "b"),
        problem(Subject::ofCanvas("wall"), "c"),         problem(Subject::ofSlice("clean", 0), "d"),
        problem(Subject::ofInput("camera"), "e"),        problem(Subject::ofCanvas("other"), "f"),
    };
    EXPECT_EQ(R::flaggedItems(problems),
              (std::vector<ScreensItem>{ScreensItem::ofCanvas("wall"), ScreensItem::ofOutput("clean"),
                                        ScreensItem::ofInput("camera"), ScreensItem::ofCanvas("other")}));
    EXPECT_TRUE(R::isFlagged(problems, ScreensItem::ofCanvas("wall")));
    EXPECT_FALSE(R::isFlagged(problems, ScreensItem::ofInput("clean")));

    auto messages = [&](const ScreensItem& item) {
        QStringList m;
        for (const ScreenProblem& p : R::problemsFor(item, problems)) m << p.message;
        return m.join(",");
    };
    EXPECT_EQ(messages(ScreensItem::ofCanvas("wall")), "a,c");
    EXPECT_EQ(messages(ScreensItem::ofOutput("clean")), "b,d");
    EXPECT_EQ(messages(ScreensItem::ofInput("camera")), "e");
    EXPECT_EQ(messages(ScreensItem::ofOutput("wall")), "");
}

TEST(ScreensEditorRules, TheShownItemFallsBackToTheFirstCanvasOutputThenInput) {
    ScreenLayout layout;
    EXPECT_EQ(R::shownItem(std::nullopt, layout), std::nullopt);
    layout.inputs.push_back({"camera", "Camera", {}});
    EXPECT_EQ(R::shownItem(std::nullopt, layout), ScreensItem::ofInput("camera"));
    layout.outputs.push_back(ScreenOutput{.id = "clean"});
    EXPECT_EQ(R::shownItem(std::nullopt, layout), ScreensItem::ofOutput("clean"));
    layout.canvases.push_back(canvas("wall"));
    EXPECT_EQ(R::shownItem(std::nullopt, layout), ScreensItem::ofCanvas("wall"));
    // A chosen item stands even when it names nothing in the layout any more.
    EXPECT_EQ(R::shownItem(ScreensItem::ofOutput("gone"), layout), ScreensItem::ofOutput("gone"));
}

TEST(ScreensEditorRules, TheStartPickerStandsWhileNothingIsSetUpAndNoTemplateWasPicked) {
    ScreenLayout layout;
    EXPECT_TRUE(R::showsStartPicker(layout, false));
    EXPECT_FALSE(R::showsStartPicker(layout, true));
    layout.inputs.push_back({"camera", "Camera", {}});
    EXPECT_FALSE(R::showsStartPicker(layout, false));
    EXPECT_EQ(R::calmFooter(layout), "No problems.");
    EXPECT_EQ(R::calmFooter(ScreenLayout{}), "Nothing set up yet.");
}

TEST(ScreensEditorRules, TheFooterCountsProblemsAndSumsUpThoseNotShown) {
    struct Case {
        qint64 count;
        const char* title;
        std::optional<QString> more;
    };
    const Case cases[] = {
        {1, "1 problem", std::nullopt},
        {2, "2 problems", std::nullopt},
        {3, "3 problems", std::nullopt},
        {4, "4 problems", QString("and 1 more")},
        {5, "5 problems", QString("and 2 more")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(R::problemCount(c.count), c.title);
        EXPECT_EQ(R::moreProblems(c.count), c.more);
    }
}

TEST(ScreensEditorRules, SidebarRowsNameSizePlaceAndState) {
    ScreenCanvas wall = canvas("wall", 2304, 768);
    EXPECT_EQ(R::canvasDetail(wall), "2304\u00D7768");
    EXPECT_EQ(R::canvasSymbol(wall), "rectangle.inset.filled");
    wall.placement = ScreenPlacement{};
    wall.backdrop = false;
    EXPECT_EQ(R::canvasDetail(wall), "2304\u00D7768 \u00B7 in the room");
    EXPECT_EQ(R::canvasSymbol(wall), "rectangle");
    ScreenOutput out;
    EXPECT_EQ(R::outputSymbol(out), "arrow.up.right.square");
    out.enabled = false;
    EXPECT_EQ(R::outputSymbol(out), "pause.rectangle");
}

TEST(ScreensEditorRules, TemplatesComeEmptyFirstAndNameTheirConfirmation) {
    ASSERT_EQ(R::templates().size(), 2u);
    EXPECT_EQ(R::templates()[0], ScreenTemplate::empty);
    EXPECT_EQ(R::startFromButton(ScreenTemplate::empty), "Start from \u201CEmpty\u201D");
    EXPECT_EQ(R::startFromButton(ScreenTemplate::videoWall),
              "Start from \u201CVideo wall with confidence and lower thirds\u201D");
    const ScreenLayout wall = R::templateLayout(ScreenTemplate::videoWall, Stage{});
    ASSERT_FALSE(wall.canvases.empty());
    EXPECT_EQ(R::selectionAfterReplacing(wall), ScreensItem::ofCanvas("wall"));
    EXPECT_TRUE(R::nothingSetUp(R::templateLayout(ScreenTemplate::empty, Stage{})));
    EXPECT_EQ(R::selectionAfterReplacing(ScreenLayout{}), std::nullopt);
}

TEST(CommitFieldRule, HandsOverTrimmedChangedTextOnly) {
    struct Case {
        const char* typed;
        const char* value;
        std::optional<QString> handed;
    };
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
    EXPECT_EQ(CanvasDetailRules::askedID("Front Wall!"), "front-wall");
    EXPECT_EQ(CanvasDetailRules::askedID(""), "screen");
    EXPECT_EQ(CanvasDetailRules::setIntoText(0), std::nullopt);
    EXPECT_EQ(CanvasDetailRules::setIntoText(1), "\u25CF 1 light set into it will take its colour");
    EXPECT_EQ(CanvasDetailRules::setIntoText(3), "\u25CF 3 lights set into it will take its colour");
    EXPECT_EQ(CanvasDetailRules::pickedColor(QColor()), CanvasDetailRules::kBlack);
    EXPECT_EQ(CanvasDetailRules::pickedColor(QColor::fromRgbF(0, 0, 1, 1)), CanvasDetailRules::kKeyBlue);
}
