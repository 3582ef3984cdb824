/*
 * Lays out the demo show's stage labels and checks that their boxes stay apart. One lit frame is
 * copied from the engine and shared by six cases, front, top and perspective with the select and
 * the move tool. Each case gives a new StageRenderer the show, camera and options before asking it
 * for the marks.
 */
#include <gtest/gtest.h>

#include "app/DemoShow.h"
#include "engine/LightingEngine.h"
#include "model/rig/FixtureKind.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/stage/view/StageRenderer.h"

using namespace lumora;

// On the demo rig, with its washes selected and lit, no label, tag or group pill covers another in
// any camera, with any tool.
TEST(StageLabelsOnTheDemoRig, NoTwoLabelsCoverEachOther) {
    test::QuietStore quiet;
    ShowStore& store = *quiet.store;
    makeDemoShow(store);
    std::set<QUuid> washes, all;
    for (const PatchedFixture& f : store.show().fixtures) {
        all.insert(f.id);
        const auto p = store.show().profiles.find(f.profileID);
        // A fixture whose profile is not in the show is still lit below, but not counted as a
        // wash.
        if (p != store.show().profiles.end() && p->second.kind == FixtureKind::wash) washes.insert(f.id);
    }
    store.setSelectionIntensityAndColor(all, 1, RGB{1, 0.8, 0.6});
    store.engine().tick(1);
    store.engine().tick(5);
    const StageFrameCopy frame = copyStageFrame(store.engine());
    ASSERT_FALSE(frame.emissions.empty());

    struct Case {
        StageCamera::Mode mode;
        StageDrawTool tool;
    };
    const Case cases[] = {
        {StageCamera::Mode::front, StageDrawTool::select},      {StageCamera::Mode::top, StageDrawTool::select},
        {StageCamera::Mode::perspective, StageDrawTool::select}, {StageCamera::Mode::front, StageDrawTool::move},
        {StageCamera::Mode::top, StageDrawTool::move},           {StageCamera::Mode::perspective, StageDrawTool::move},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " tool " << int(c.tool));
        const ShowFile& show = store.show();
        StageRenderer renderer;
        renderer.setShow(show);
        renderer.setCamera(StageCamera(c.mode, show.stage, {1100, 650}, std::nullopt,
                                       RigBox::of(StageCamera::rigPoints(show)), std::nullopt));
        StagePassOptions options;
        options.tool = c.tool;
        options.selection = washes;
        // Group pills are placed at the centre the store works out, so they compete with the
        // fixture labels for room.
        for (const FixtureGroup& g : show.groups) options.groups.push_back({g.id, g.name, store.groupCenter(g), g.fixtureIDs});
        renderer.setOptions(options);
        const StageMarks& marks = renderer.marks(frame);
        const auto& boxes = marks.labelBoxes;
        // With no boxes the loops below would compare nothing and pass.
        ASSERT_FALSE(boxes.empty());
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "label " << i << " and " << j;
        // Every group keeps its pill: an overlap may not be avoided by leaving one out.
        EXPECT_EQ(marks.groupPills.size(), show.groups.size());
    }
}
