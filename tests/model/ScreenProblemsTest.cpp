/*
 * Builds screen layouts in memory and checks what ScreenLayout::problems says about them. Small
 * helpers make the canvases, areas and outputs, each test adds one kind of trouble, and
 * expectProblems compares the result with the full expected list, so wording, subject and order
 * all count. Tests that need a floor or walls pass a Stage as well; without one those checks stay
 * silent. The remaining tests cover the texts and identities around the problems: device
 * summaries, problem ids, repeated ids and feed summaries.
 */
#include "model/screens/ScreenProblems.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"

using namespace lumora;

namespace {

using S = ScreenProblem::Subject;
using Kind = ScreenDevice::Kind;

// Sets no placement, so a canvas has no position in the room until a test gives it one. The
// default size is the 1920×1080 that appears in the expected messages.
ScreenCanvas canvasOf(const char* id, const char* name, ScreenSize size = {1920, 1080}) {
    ScreenCanvas c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.size = size;
    return c;
}

// Leaving placement out makes the area lie on its canvas and follow it; giving one makes it stand
// in the room by itself and be judged by itself.
ScreenArea areaOf(const char* id, const char* name, ScreenRect rect, std::optional<ScreenAreaPlacement> placement = std::nullopt) {
    ScreenArea a;
    a.id = QString::fromUtf8(id);
    a.name = QString::fromUtf8(name);
    a.rect = rect;
    a.placement = placement;
    return a;
}

// The default slice shows the canvas with the id “wall”, so a layout using it needs such a canvas,
// or a missing-canvas problem joins the list. Pass false for withSlice to get an output that shows
// nothing.
ScreenOutput outputOf(const char* id, const char* name, ScreenDevice device, bool withSlice = true) {
    ScreenOutput o;
    o.id = QString::fromUtf8(id);
    o.name = QString::fromUtf8(name);
    o.device = device;
    if (withSlice) o.slices = {ScreenSlice{"wall", std::nullopt, std::nullopt, ScreenFit::fit}};
    return o;
}

// A null stage leaves out the floor and wall checks, while collisions between screens are still
// found.
std::vector<ScreenProblem> problemsOf(const ScreenLayout& l, const Stage* stage = nullptr) { return l.problems(stage); }

// Order matters here: problem i is compared with expectation i. A wrong count doesn't stop the
// comparison, so the loop runs to the shorter length to stay inside both lists, and the streamed
// index tells which entry differs.
void expectProblems(const std::vector<ScreenProblem>& got, const std::vector<ScreenProblem>& want) {
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        EXPECT_EQ(got[i].message.toStdString(), want[i].message.toStdString()) << i;
        EXPECT_EQ(got[i].subject, want[i].subject) << i;
    }
}

// An upright area placed on its own in the room.
ScreenAreaPlacement standing(Vec3 center, double width, double height, double yaw = 0) {
    // Yaw is in degrees: at 0 the width runs along x, and at 90 it runs along z.
    return {center, width, height, yaw, 0, 0};
}

}  // namespace

// Covers ids, sizes and edges in pixels. Repeated ids come first in each group and are named once
// however often they recur, so three canvases called “dup” give one problem. Empty ids don't count
// as repeats of each other; each gets its own “has no id”.
TEST(ScreenProblems, CanvasesAndAreas) {
    ScreenLayout l;
    EXPECT_TRUE(problemsOf(l).empty());
    ScreenCanvas noSize = canvasOf("flat", "Flat", {0, 1080});
    noSize.areas = {areaOf("a", "A", {}), areaOf("a", "A", {})};  // never looked at
    ScreenCanvas wall = canvasOf("wall", "Wall");
    // The edges have about half a pixel of slack: “Fits” starts at -0.5 and ends at -0.5 + 1920.9
    // = 1920.4, which passes, while “Past” at -0.6 doesn't. The NaN area must be reported too.
    // Comparisons with NaN are false, so a check that asks “is it past the edge?” would let it
    // through; it has to ask whether the area is inside.
    wall.areas = {
        areaOf("fits", "Fits", {-0.5, 0, 1920.9, 1080}),
        areaOf("past", "Past", {-0.6, 0, 100, 100}),
        areaOf("thin", "Thin", {0, 0, 0, 100}),
        areaOf("", "Nameless", {0, 0, 10, 10}),
        areaOf("", "Nameless too", {0, 0, 10, 10}),
        areaOf("twice", "Twice", {0, 0, 10, 10}),
        areaOf("twice", "Twice again", {0, 0, 10, 10}),
        areaOf("twice", "Thrice", {0, 0, 10, 10}),
        areaOf("nan", "Not a number", {std::nan(""), 0, 10, 10}),
    };
    l.canvases = {canvasOf("dup", "Dup 1"), canvasOf("dup", "Dup 2"), canvasOf("", "No id"), noSize, wall, canvasOf("dup", "Dup 3")};
    // Canvas problems follow layout order after the repeated id. Within “Wall” the repeated area
    // id comes first, then the areas in their own order.
    expectProblems(problemsOf(l), {
        {S::ofCanvas("dup"), "Two canvases have the id “dup”."},
        {S::ofCanvas(""), "“No id” has no id."},
        {S::ofCanvas("flat"), "“Flat” has no size."},
        {S::ofArea("wall", "twice"), "Two areas on “Wall” have the id “twice”."},
        {S::ofArea("wall", "past"), "“Past” reaches past the edge of “Wall” (1920×1080)."},
        {S::ofArea("wall", "thin"), "“Thin” has no size."},
        {S::ofArea("wall", ""), "An area on “Wall” has no id."},
        {S::ofArea("wall", ""), "An area on “Wall” has no id."},
        {S::ofArea("wall", "nan"), "“Not a number” reaches past the edge of “Wall” (1920×1080)."},
    });
}

// Covers what an output can get wrong by itself, then its slices. One output can collect several
// problems, and a slice's subject carries its index in the slices list, so reordering the slices
// below changes the expected subjects.
TEST(ScreenProblems, OutputsAndSlices) {
    ScreenLayout l;
    l.canvases = {canvasOf("wall", "Wall")};
    ScreenOutput broken = outputOf("broken", "Broken", {Kind::deckLink, std::nullopt, std::nullopt}, false);
    broken.size = {0, 0};
    broken.frameRate = 0;
    ScreenOutput slices = outputOf("slices", "Slices", {Kind::preview, std::nullopt, std::nullopt});
    // Each slice has a canvas id, a source rectangle, an output rectangle and a fit. Slice 0 names
    // a missing canvas and gets that one problem. Slice 1 leaves both rectangles unset, which is
    // fine. Slice 2 has an empty rectangle on both sides and gets a problem for each. Slice 3
    // takes 1900 + 100 = 2000 of 1920 pixels and fills 1921 of 1920.
    slices.slices = {
        {"gone", std::nullopt, ScreenRect{}, ScreenFit::fit},
        {"wall", std::nullopt, std::nullopt, ScreenFit::fit},
        {"wall", ScreenRect{0, 0, 0, 10}, ScreenRect{0, 0, 10, 0}, ScreenFit::fit},
        {"wall", ScreenRect{1900, 0, 100, 10}, ScreenRect{0, 0, 1921, 10}, ScreenFit::fit},
    };
    // The port doesn't fit in 32 bits, and the message must still show it in full. Switching the
    // output off doesn't silence the check of its port range.
    ScreenOutput farPort = outputOf("far", "Far", {Kind::deckLink, "Card", 99999999999});
    farPort.enabled = false;
    // An empty NDI name counts as no name. The two nameless outputs are both previews, which is no
    // clash, so their missing ids are all that's reported.
    l.outputs = {broken, outputOf("ndi", "Stream", {Kind::ndi, "", std::nullopt}), slices, farPort,
                 outputOf("", "Nameless", {Kind::preview, std::nullopt, std::nullopt}),
                 outputOf("", "Nameless 2", {Kind::preview, std::nullopt, std::nullopt})};
    expectProblems(problemsOf(l), {
        {S::ofOutput("broken"), "“Broken” has no size."},
        {S::ofOutput("broken"), "“Broken” has no frame rate."},
        {S::ofOutput("broken"), "“Broken” needs a DeckLink port."},
        {S::ofOutput("broken"), "“Broken” shows nothing yet. Add a slice."},
        {S::ofOutput("ndi"), "“Stream” needs a name to send as."},
        {S::ofSlice("slices", 0), "A slice on “Slices” shows “gone”, and there's no canvas with that id."},
        {S::ofSlice("slices", 2), "A slice on “Slices” takes nothing from “Wall”."},
        {S::ofSlice("slices", 2), "A slice on “Slices” has no room in the output."},
        {S::ofSlice("slices", 3), "A slice on “Slices” takes from past the edge of “Wall”."},
        {S::ofSlice("slices", 3), "A slice on “Slices” reaches past its 1920×1080 picture."},
        {S::ofOutput("far"), "“Far” is set to DeckLink port 99999999999, and the ports run from SDI 1 to SDI 8."},
        {S::ofOutput(""), "“Nameless” has no id."},
        {S::ofOutput(""), "“Nameless 2” has no id."},
    });
}

// A display or port can serve one enabled output, and a port that sends can't also receive. Each
// clash is reported on the later output and names the first one that took the device, so “Third”
// is paired with “Left wall”, not with “Side”.
TEST(ScreenProblems, DevicesSharedByOutputsAndInputs) {
    ScreenLayout l;
    l.canvases = {canvasOf("wall", "Wall")};
    // This output is off, so it doesn't hold port 4 of “Card”, and the input on that same port
    // below passes.
    ScreenOutput off = outputOf("off", "Off", {Kind::deckLink, "Card", 4});
    off.enabled = false;
    // Display names match whatever their case, and the message quotes the later output's spelling.
    // For ports, a missing card name and an empty one mean the same card. Displays without a name
    // aren't compared, so the two unnamed ones don't clash.
    l.outputs = {
        outputOf("a", "Left wall", {Kind::display, "Left", std::nullopt}),
        outputOf("b", "Side", {Kind::display, "left", std::nullopt}),
        outputOf("c", "Third", {Kind::display, "LEFT", std::nullopt}),
        outputOf("d", "SDI 1", {Kind::deckLink, std::nullopt, 1}),
        outputOf("e", "SDI 1 again", {Kind::deckLink, "", 1}),
        outputOf("f", "Unnamed display", {Kind::display, std::nullopt, std::nullopt}),
        outputOf("g", "Unnamed display 2", {Kind::display, "", std::nullopt}),
        off,
    };
    // “Camera” meets two outputs on port 1 but gets one problem, naming the first. An input
    // without a port isn't reported, while an NDI input without a source name is. The repeated id
    // comes before the problems of single inputs.
    l.inputs = {
        {"cam", "Camera", {Kind::deckLink, std::nullopt, 1}},
        {"card", "Card input", {Kind::deckLink, "Card", 4}},
        {"noport", "No port", {Kind::deckLink, std::nullopt, std::nullopt}},
        {"ndi", "Stream in", {Kind::ndi, std::nullopt, std::nullopt}},
        {"", "Shown", {Kind::display, std::nullopt, std::nullopt}},
        {"cam", "Camera twice", {Kind::preview, std::nullopt, std::nullopt}},
    };
    expectProblems(problemsOf(l), {
        {S::ofOutput("b"), "“Left wall” and “Side” both use the display “left”."},
        {S::ofOutput("c"), "“Left wall” and “Third” both use the display “LEFT”."},
        {S::ofOutput("e"), "“SDI 1” and “SDI 1 again” both use DeckLink port 1."},
        {S::ofInput("cam"), "Two inputs have the id “cam”."},
        {S::ofInput("cam"), "“SDI 1” sends out of DeckLink port 1, so “Camera” can’t come in on it."},
        {S::ofInput("ndi"), "“Stream in” needs the NDI source’s name."},
        {S::ofInput(""), "“Shown” has no id."},
    });
}

TEST(ScreenDevice, SummaryNamesTheDevice) {
    // An empty name reads like a missing one, for ports and displays alike. A preview ignores both
    // its name and its port.
    struct Case {
        ScreenDevice device;
        const char* summary;
    } cases[] = {
        {{Kind::deckLink, std::nullopt, std::nullopt}, "DeckLink, no port set"},
        {{Kind::deckLink, "Card A", 2}, "Card A port 2"},
        {{Kind::deckLink, "", 2}, "DeckLink port 2"},
        {{Kind::preview, "ignored", 3}, "a preview"},
        {{Kind::display, "", std::nullopt}, "a display"},
        {{Kind::display, "Left", std::nullopt}, "the display “Left”"},
        {{Kind::ndi, std::nullopt, std::nullopt}, "NDI"},
        {{Kind::ndi, "Church", std::nullopt}, "NDI “Church”"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.device.summary(), QString::fromUtf8(c.summary));
}

// Finds screens that cut into each other in the room, with about 2 cm of overlap forgiven along
// their edges. When an area standing by itself hits a canvas or something lying on one, the
// standing area is the subject, even if its canvas is listed second.
TEST(ScreenProblems, RoomCollisionsBetweenScreens) {
    const auto layoutOf = [](std::vector<ScreenCanvas> canvases) {
        ScreenLayout l;
        l.canvases = std::move(canvases);
        return l;
    };
    // 1000×500 pixels at 4 m wide gives 2 m of height, so this wall spans x from -2 to 2 and y
    // from 2 to 4. The other canvas lies in the same plane 1 m to the side; two placed canvases
    // overlapping isn't reported.
    ScreenCanvas back = canvasOf("back", "Back wall", {1000, 500});
    back.placement = ScreenPlacement{{0, 3, -4}, 4, 0};
    ScreenCanvas other = canvasOf("other", "Other", {1000, 500});
    other.placement = ScreenPlacement{{1, 3, -4}, 4, 0};

    struct Case {
        const char* name;
        std::vector<ScreenCanvas> canvases;
        std::vector<ScreenProblem> want;
    };
    // Both areas are 1 m wide. A ends at x = 0.5 and B starts at 0.99 - 0.5 = 0.49, an overlap of
    // 1 cm, which is forgiven. The copies below move B to 1, where the edges just meet, and to
    // 0.95, which overlaps by 5 cm.
    ScreenCanvas pair = canvasOf("pair", "Pair", {1000, 500});
    pair.areas = {areaOf("a", "A", {0, 0, 500, 500}, standing({0, 3, 0}, 1, 1)),
                  areaOf("b", "B", {500, 0, 500, 500}, standing({0.99, 3, 0}, 1, 1))};
    ScreenCanvas touching = pair;
    touching.areas[1].placement->center.x = 1;
    ScreenCanvas overlapping = pair;
    overlapping.areas[1].placement->center.x = 0.95;
    // Turned by 90 degrees, this area runs from z = -4.5 to -3.5 at x = 0 and so crosses the back
    // wall's plane at z = -4.
    ScreenCanvas through = canvasOf("through", "Through", {100, 100});
    through.areas = {areaOf("t", "Upright", {0, 0, 100, 100}, standing({0, 3, -4}, 1, 1, 90))};
    // Parallel screens collide by depth as well: 5 mm in front of the wall still counts as running
    // into it, and 2 cm doesn't.
    ScreenCanvas near = canvasOf("near", "Near", {100, 100});
    near.areas = {areaOf("n", "Near", {0, 0, 100, 100}, standing({0, 3, -3.995}, 1, 1))};
    ScreenCanvas apart = near;
    apart.areas[0].placement->center.z = -3.98;
    // The logo covers 500 of 1000 pixels, so it takes one 2 m half of the wall, ending at x = 0.
    // “Near” spans -0.5 to 0.5 and overlaps it by half a metre.
    ScreenCanvas onOther = canvasOf("side", "Side", {1000, 500});
    onOther.placement = ScreenPlacement{{0, 3, -4}, 4, 0};
    // With one area placed on its own far away, the logo is listed as an area lying on its canvas.
    onOther.areas = {areaOf("logo", "Logo", {0, 0, 500, 500}), areaOf("far", "Far", {500, 0, 500, 500}, standing({50, 3, -4}, 1, 1))};
    // Sits in the middle of the back wall but has no width, so it gets the size problem and no
    // collision.
    ScreenCanvas noSize = canvasOf("ns", "NS", {100, 100});
    noSize.areas = {areaOf("z", "Zero", {0, 0, 100, 100}, standing({0, 3, -4}, 0, 1))};
    const Case cases[] = {
        {"two placed canvases overlapping", {back, other}, {}},
        {"touching within the 2 cm", {pair}, {}},
        {"touching along an edge", {touching}, {}},
        {"overlapping by 5 cm: the first speaks", {overlapping}, {{S::ofArea("pair", "a"), "“A” runs into “B” in the room."}}},
        {"upright through a canvas", {back, through}, {{S::ofArea("through", "t"), "“Upright” runs into “Back wall” in the room."}}},
        {"half a centimetre in front", {back, near}, {{S::ofArea("near", "n"), "“Near” runs into “Back wall” in the room."}}},
        {"two centimetres in front", {back, apart}, {}},
        {"an area on another canvas", {onOther, near},
         {{S::ofArea("near", "n"), "“Near” runs into “Side ▸ Logo” in the room."}}},
        {"placed with no size", {noSize, back}, {{S::ofArea("ns", "z"), "“Zero” is placed on its own with no size in the room."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectProblems(problemsOf(layoutOf(c.canvases)), c.want);
    }
}

// Heights are measured from the deck: over it the floor is y = 0, and beyond it the house floor is
// y = -deckHeight, here -1. 5 mm below either floor passes and 2 cm doesn't.
TEST(ScreenProblems, ScreensBelowTheFloor) {
    Stage stage;
    stage.width = 10;
    stage.depth = 6;
    stage.deckHeight = 1;
    ScreenCanvas wall = canvasOf("wall", "Wall", {1000, 500});
    ScreenLayout l;
    struct Case {
        const char* name;
        double bottom;  // the wall's lowest edge
        double z;
        bool below;
    } cases[] = {
        {"over the deck, 5 mm down", -0.005, -2, false},
        {"over the deck, 2 cm down", -0.02, -2, true},
        {"beyond the deck, above the house floor", -1.005, 5, false},
        {"beyond the deck, through the house floor", -1.02, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre is half the height above the lowest edge, so a bottom of -0.02 puts it at y =
        // 0.98.
        wall.placement = ScreenPlacement{{0, c.bottom + 1, c.z}, 4, 0};  // 4 m wide: 2 m high
        l.canvases = {wall};
        const auto problems = problemsOf(l, &stage);
        EXPECT_EQ(problems.size(), c.below ? 1u : 0u);
        if (c.below) {
            EXPECT_EQ(problems[0], (ScreenProblem{S::ofCanvas("wall"), "“Wall” reaches below the floor."}));
        }
        EXPECT_TRUE(problemsOf(l).empty());  // no stage, no floor
    }
    // Areas lying on a sunken canvas name the canvas once; one placed on its own speaks for itself.
    wall.placement = ScreenPlacement{{0, 0, -2}, 4, 0};
    // The canvas reaches from y = -1 to 1 and so sinks below the deck. A and B lie on it and add
    // nothing. C has its lowest edge at -1.5, below the deck and the house floor alike.
    wall.areas = {areaOf("a", "A", {0, 0, 500, 500}), areaOf("b", "B", {500, 0, 500, 500}),
                  areaOf("c", "C", {0, 0, 10, 10}, standing({5, -1, -2}, 1, 1))};
    l.canvases = {wall};
    EXPECT_EQ(problemsOf(l, &stage), (std::vector<ScreenProblem>{{S::ofCanvas("wall"), "“Wall” reaches below the floor."},
                                                                 {S::ofArea("wall", "c"), "“C” reaches below the floor."}}));
}

TEST(ScreenProblems, ScreensOutsideTheRoomsWalls) {
    // The default room: walls at x = ±9, the back of the stage at z = -4, the house's back wall at z = 16.
    const Stage stage;
    ScreenCanvas wall = canvasOf("wall", "Wall", {1000, 500});
    ScreenLayout l;
    // The walls forgive small excesses too: 9.005 passes against a wall at 9. At x = 8 with no yaw
    // the 4 m canvas spans 6 to 10, so one end sticks out though its centre is inside.
    struct Case {
        const char* name;
        double x;
        double z;
        double yaw;
        bool outside;
    } cases[] = {
        {"on the back wall, centred", 0, -4, 0, false},
        {"against the side wall", 9, 0, 90, false},
        {"half a centimetre through a side wall", 9.005, 0, 90, false},
        {"through a side wall", 8, -4, 0, true},
        {"beyond a side wall", 9.5, 0, 90, true},
        {"behind the back of the stage", 0, -5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At y = 3 the lowest edge is 2 m up, so the floor check can't add a problem of its own.
        wall.placement = ScreenPlacement{{c.x, 3, c.z}, 4, c.yaw};
        l.canvases = {wall};
        const auto problems = problemsOf(l, &stage);
        EXPECT_EQ(problems.size(), c.outside ? 1u : 0u);
        if (c.outside && !problems.empty()) {
            EXPECT_EQ(problems[0], (ScreenProblem{S::ofCanvas("wall"), "“Wall” stands outside the room’s walls."}));
        }
        EXPECT_TRUE(problemsOf(l).empty());  // no stage, no walls
    }
    // An edge column placed on its own beyond the wall speaks for itself; the canvas inside says nothing.
    wall.placement = ScreenPlacement{{0, 3, -4}, 4, 0};
    // The column's pixels lie within Main's, which isn't a problem: areas may share pixels of a
    // canvas.
    wall.areas = {areaOf("main", "Main", {0, 0, 1000, 500}), areaOf("col", "Right column", {0, 0, 10, 10}, standing({9.6, 3, 0}, 1, 2, 90))};
    l.canvases = {wall};
    EXPECT_EQ(problemsOf(l, &stage),
              (std::vector<ScreenProblem>{{S::ofArea("wall", "col"), "“Right column” stands outside the room’s walls."}}));
}

TEST(ScreenProblems, ManyScreensFarApartCostLittle) {
    // Thousands of placed areas in a row: only neighbours are tested pair by pair.
    ScreenCanvas row = canvasOf("row", "Row", {100000, 100});
    // The areas are 1 m wide and 2 m apart, leaving gaps of 1 m, so none of them touch yet.
    // Comparing each with all the others would take 3000 × 2999 / 2, about 4.5 million pairs.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray id = QByteArray::number(i);
        row.areas.push_back(areaOf(id.constData(), id.constData(), {double(i) * 10, 0, 10, 100}, standing({i * 2.0, 3, -4}, 1, 1)));
    }
    row.areas[1].placement->center.x = 0.5;  // runs into area 0
    ScreenLayout l;
    l.canvases = {row};
    expectProblems(problemsOf(l), {{S::ofArea("row", "0"), "“0” runs into “1” in the room."}});
}

// The id has to tell apart problems with the same message on different subjects, including
// subjects of different kinds that share the id “wall”.
TEST(ScreenProblem, IdentityIsSubjectAndMessage) {
    const ScreenProblem a{S::ofArea("wall", "main"), "x"};
    EXPECT_EQ(a.id(), (ScreenProblem{S::ofArea("wall", "main"), "x"}).id());
    EXPECT_NE(a.id(), (ScreenProblem{S::ofArea("wall", "other"), "x"}).id());
    EXPECT_NE(a.id(), (ScreenProblem{S::ofCanvas("wall"), "x"}).id());
    EXPECT_NE(a.id(), (ScreenProblem{S::ofSlice("wall", 1), "x"}).id());
    // Repeated ids are listed once each, in the order their second copy turns up: “b” repeats
    // before “a” does. Empty ids are skipped.
    EXPECT_EQ(repeatedIDs({"a", "b", "", "", "b", "a", "a", "c"}), (QStringList{"b", "a"}));
}

// The summary is built from up to three sentences: the parts left out, in the order given; what
// shows between videos, if the flag is set; and a closing one that's there in each case. A default
// feed reads the same as no feed.
TEST(ScreenOutput, FeedSummaryInTheOperatorsWords) {
    const QString last = QStringLiteral("Changes go out as they’re made, as every layout change does. Vistrel 0.1.0 carries everything whatever this says.");
    const QString between = QStringLiteral("Between videos it shows its slices, or black where the look says so (the inspector’s Screens card).");
    ScreenOutput o;
    EXPECT_EQ(o.feedSummary(), last);
    o.feed = ScreenFeed{{ScreenPart::words, ScreenPart::backdrop}, true, ScreenFit::fit};
    EXPECT_EQ(o.feedSummary(), "Leaves out Kestrune’s words, the backdrop. " + between + " " + last);
    o.feed = ScreenFeed{{ScreenPart::lowerThirds}, false, ScreenFit::fit};
    EXPECT_EQ(o.feedSummary(), "Leaves out the lower thirds. " + last);
    o.feed = ScreenFeed{};
    EXPECT_EQ(o.feedSummary(), last);
}
