/*
 * Checks the tags, group pills, walking figure and turn knobs of the stage view by building small
 * scenes and reading back their primitives, without painting a pixel. The tests place a few
 * trusses, fixtures or handles, hand them with a camera and options to a build function, and
 * inspect the StageScene it returns. Many primitives are picked by index, so the expectations pin
 * the drawing order as well as size, colour and text. Label wording and shadow strength are tested
 * as plain functions, with no scene.
 */
#include <gtest/gtest.h>

#include "ui/stage/view/KnobPass.h"
#include "ui/stage/view/MarkPass.h"

using namespace lumora;

namespace {

StageCamera markCamera(StageCamera::Mode mode) {
    return StageCamera(mode, Stage{}, {1100, 650}, std::nullopt, std::nullopt, std::nullopt);
}

// Bounding boxes of the fills alone, in drawing order. Strokes and texts are skipped, so an index
// here counts filled boxes and is not an index into items().
std::vector<QRectF> fillRects(const StageScene& scene) {
    std::vector<QRectF> out;
    for (const StagePrimitive& p : scene.items())
        if (p.kind == StagePrimitive::Kind::fill) out.push_back(p.path.boundingRect());
    return out;
}

}  // namespace

TEST(StageMarks, MemberTagsOnlyInTheMoveToolAndNudgedAtMostSixTimes) {
    // Eight pipes with the same ends, so their tags all want the same spot and must be pushed
    // apart.
    std::vector<Truss> members;
    for (int i = 0; i < 8; ++i) {
        Truss t;
        t.id = QUuid::createUuid();
        t.kind = Truss::Kind::pipe;
        t.start = {-3, 5, 0};
        t.end = {3, 5, 0};
        members.push_back(t);
    }
    const StageCamera top = markCamera(StageCamera::Mode::top);
    StagePassOptions options;
    EXPECT_TRUE(buildMemberLabels(members, top, options).empty());
    options.tool = StageDrawTool::move;
    const StageScene tags = buildMemberLabels(members, top, options);
    const auto boxes = fillRects(tags);
    ASSERT_EQ(boxes.size(), 8u);
    EXPECT_EQ(tags.items()[1].text, "Pipe");
    // One nudge lifts a tag by its own height plus a gap of 2, so the tag at index 3 sits three
    // steps above the first.
    const double step = boxes[0].height() + 2;
    for (size_t i = 1; i < 7; ++i) EXPECT_NEAR(boxes[i].top(), boxes[0].top() - step * double(i), 1e-9);
    // The eighth is moved six times and then stays on the seventh.
    EXPECT_NEAR(boxes[7].top(), boxes[6].top(), 1e-9);
}

TEST(StageMarks, GroupPillsAndTheirLeaders) {
    std::vector<PatchedFixture> fixtures(2);
    fixtures[0].id = QUuid::createUuid();
    fixtures[0].position = {-2, 5, 0};
    fixtures[1].id = QUuid::createUuid();
    fixtures[1].position = {2, 5, 0};
    StagePassOptions options;
    options.groups.push_back({QUuid::createUuid(), "Wash", {0, 5, 0}, {fixtures[0].id, fixtures[1].id}});
    const StageCamera top = markCamera(StageCamera::Mode::top);
    const StageScene plain = buildGroupMarkers(fixtures, top, options);
    EXPECT_NEAR(fillRects(plain).front().width(), 54.8, 1e-9);
    EXPECT_EQ(plain.items().front().kind, StagePrimitive::Kind::fill);  // no leaders first
    // One fixture of two is not enough: leaders need the whole group selected, and they are then
    // drawn before the pill.
    options.selection = {fixtures[0].id};
    EXPECT_EQ(buildGroupMarkers(fixtures, top, options).items().front().kind, StagePrimitive::Kind::fill);
    options.selection.insert(fixtures[1].id);
    const StageScene all = buildGroupMarkers(fixtures, top, options);
    ASSERT_EQ(all.items().front().kind, StagePrimitive::Kind::stroke);
    EXPECT_EQ(all.items().front().brush.color(), stageColor(0x22, 0xD3, 0xEE, 0.25));
    options.hoverGroup = options.groups.front().id;
    EXPECT_EQ(buildGroupMarkers(fixtures, top, options).items().front().brush.color(), stageColor(0x22, 0xD3, 0xEE, 0.5));
    // Both ids are still selected here, yet a group without fixtures must not count as wholly
    // selected.
    options.groups.front().fixtureIDs.clear();
    options.hoverGroup.reset();
    EXPECT_EQ(buildGroupMarkers(fixtures, top, options).items().front().kind, StagePrimitive::Kind::fill);
}

TEST(StageMarks, WalkerOnlyInPerspectiveWithItsShadow) {
    EXPECT_TRUE(buildWalker(markCamera(StageCamera::Mode::front)).empty());
    EXPECT_TRUE(buildWalker(markCamera(StageCamera::Mode::top)).empty());
    View3D w{{0, 1.6, 2}, 0, 10, 6, 1};
    const StageCamera cam(StageCamera::Mode::perspective, Stage{}, {1100, 650}, w, std::nullopt, std::nullopt);
    const StageScene figure = buildWalker(cam);
    EXPECT_EQ(figure.size(), 7u);  // shadow, four limbs, torso, head
    EXPECT_EQ(figure.items().front().brush.color(), stageColor(0, 0, 0, 0.35));
    struct Case {
        double height, opacity;
    };
    // The shadow is still at its full 0.35 at height 0.05, weakens to 0.2 at 5, and is held at
    // 0.12 from 8 on.
    for (const Case c : {Case{0, 0.35}, Case{0.05, 0.35}, Case{5, 0.2}, Case{8, 0.12}, Case{50, 0.12}})
        EXPECT_NEAR(walkerShadowOpacity(c.height), c.opacity, 1e-12);
}

TEST(StageKnobs, DragLabels) {
    struct Case {
        TurnHandle::Kind kind;
        double from, turned;
        const char* want;
    };
    // A turn drops its fraction towards zero, and -0.5 loses its sign too, while 0.4 keeps its
    // plus. A roll shows from minus turned, brought above -180 and up to 180: 10 - 200 = -190
    // reads as 170, and -180 as 180. Values that are not finite show a dash.
    const Case cases[] = {
        {TurnHandle::Kind::turn, 0, 12.7, "+12°"},  {TurnHandle::Kind::turn, 0, -12.7, "-12°"},
        {TurnHandle::Kind::turn, 0, 0.4, "+0°"},    {TurnHandle::Kind::turn, 0, 0, "0°"},
        {TurnHandle::Kind::turn, 0, 33.9, "+33°"},  {TurnHandle::Kind::turn, 0, -0.5, "0°"},
        {TurnHandle::Kind::turn, 0, NAN, "—°"},     {TurnHandle::Kind::turn, 0, INFINITY, "—°"},
        {TurnHandle::Kind::roll, 10, 200, "Roll 170°"}, {TurnHandle::Kind::roll, -190, 0, "Roll 170°"},
        {TurnHandle::Kind::roll, 180, 0, "Roll 180°"},  {TurnHandle::Kind::roll, -180, 0, "Roll 180°"},
        {TurnHandle::Kind::roll, NAN, 0, "Roll —°"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        KnobDrag d;
        d.kind = c.kind;
        d.from = c.from;
        d.turned = c.turned;
        EXPECT_EQ(knobDragLabel(d), QString::fromUtf8(c.want));
    }
}

TEST(StageKnobs, KnobsSizesAndTheLabelAfterThreePoints) {
    const StageCamera top = markCamera(StageCamera::Mode::top);
    TurnHandle h;
    h.pivot = {0, 5, 0};
    h.knob = {1, 5, 0};
    TurnHandle twin = h;
    const auto plain = buildKnobs({h, twin}, std::nullopt, std::nullopt, top);
    EXPECT_EQ(plain.size(), 8u);  // arm, body fill and outline, symbol, twice
    EXPECT_NEAR(plain.items()[1].path.boundingRect().width(), 10, 1e-9);
    // Hovering is matched by the knob's place, so both twins grow from 10 to 13.
    const auto hovered = buildKnobs({h, twin}, h.knob, std::nullopt, top);
    EXPECT_NEAR(hovered.items()[1].path.boundingRect().width(), 13, 1e-9);
    EXPECT_NEAR(hovered.items()[5].path.boundingRect().width(), 13, 1e-9);
    KnobDrag drag;
    drag.start = {100, 100};
    // Two points each way is a distance of about 2.8, too short for a label; three each way is
    // about 4.2 and shows it.
    drag.current = {102, 102};
    drag.turned = 20;
    EXPECT_EQ(buildKnobs({}, std::nullopt, drag, top).size(), 0u);
    drag.current = {103, 103};
    const auto label = buildKnobs({}, std::nullopt, drag, top);
    ASSERT_EQ(label.size(), 2u);
    EXPECT_EQ(label.items()[1].text, "+20°");
    View3D behind{{0, 1.6, 0}, 0, 0, 6, 1};
    const StageCamera walker(StageCamera::Mode::perspective, Stage{}, {1100, 650}, behind, std::nullopt, std::nullopt);
    TurnHandle back;
    // Placed relative to the eye, so the handle stays behind the camera wherever the eye is.
    back.pivot = walker.eye() + Vec3{0, 0, 1};
    back.knob = walker.eye() + Vec3{0.5, 0, 1};
    EXPECT_TRUE(buildKnobs({back}, std::nullopt, std::nullopt, walker).empty());
}
