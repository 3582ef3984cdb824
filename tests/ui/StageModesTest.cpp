/*
 * Checks the small decisions behind the stage view's controls: drag axes, the tool in effect, the
 * stored aim spread and the texts shown. The functions are called directly with plain values, and
 * no widget is built. Where a rule has several branches, a table pairs inputs with the expected
 * answer and one loop runs through it.
 */
#include <gtest/gtest.h>

#include "keys/KeyModifiers.h"
#include "model/show/SettingsStore.h"
#include "ui/kit/CompactLabel.h"
#include "ui/stage/StageModes.h"

using namespace lumora;

// Across belongs to all three views; only the front view pairs it with height, the other two with
// depth.
TEST(StageModes, EachViewBringsItsOwnDragAxes) {
    EXPECT_EQ(StageModes::axesFor(CameraMode::front), (std::set<StageAxis>{StageAxis::across, StageAxis::height}));
    EXPECT_EQ(StageModes::axesFor(CameraMode::perspective), (std::set<StageAxis>{StageAxis::across, StageAxis::depth}));
    EXPECT_EQ(StageModes::axesFor(CameraMode::top), (std::set<StageAxis>{StageAxis::across, StageAxis::depth}));
}

// A click flips the clicked axis in or out of the set, but taking out the sole member is refused:
// {across} clicked on across stays {across}, while {across, height} clicked on height drops to
// {across}. A drag so keeps at least one direction.
TEST(StageModes, TheLastAxisOnStaysOn) {
    using S = std::set<StageAxis>;
    struct Case {
        S before;
        StageAxis clicked;
        S after;
    };
    const Case cases[] = {
        {{StageAxis::across}, StageAxis::across, {StageAxis::across}},
        {{StageAxis::across, StageAxis::height}, StageAxis::height, {StageAxis::across}},
        {{StageAxis::across}, StageAxis::depth, {StageAxis::across, StageAxis::depth}},
        {{StageAxis::across, StageAxis::height, StageAxis::depth}, StageAxis::across, {StageAxis::height, StageAxis::depth}},
    };
    for (const Case& c : cases) EXPECT_EQ(StageModes::toggled(c.before, c.clicked), c.after);
}

// Editing is decided first and gives move. Otherwise a held key swaps select and aim while it is
// down, unless toggles is set, when the chosen tool stands.
TEST(StageModes, ActiveToolFollowsLayoutEditingAndTheAimKey) {
    struct Case {
        StageTool chosen;
        bool editing, toggles, held;
        StageTool active;
        StageTool picker;
    };
    const Case cases[] = {
        {StageTool::select, false, false, false, StageTool::select, StageTool::select},
        {StageTool::select, false, false, true, StageTool::aim, StageTool::aim},
        {StageTool::aim, false, false, true, StageTool::select, StageTool::select},
        {StageTool::aim, false, false, false, StageTool::aim, StageTool::aim},
        // In toggle mode holding the key changes nothing: the tap switches the chosen tool.
        {StageTool::select, false, true, true, StageTool::select, StageTool::select},
        // Editing the layout moves things whatever the picker holds; the picker then shows Select.
        {StageTool::aim, true, false, true, StageTool::move, StageTool::select},
    };
    for (const Case& c : cases) {
        const StageTool active = StageModes::activeTool(c.chosen, c.editing, c.toggles, c.held);
        EXPECT_EQ(active, c.active);
        // The picker is asked about the active tool, not the chosen one, so it follows a held key.
        EXPECT_EQ(StageModes::pickerTool(active), c.picker);
    }
}

// Matching is exact and case-sensitive. Unknown text, empty text and no value at all fall back to
// together, so an odd stored value still gives a usable spread.
TEST(StageModes, AimSpreadReadsOnlyItsFourTexts) {
    const std::pair<std::optional<QString>, AimSpread> cases[] = {
        {std::nullopt, AimSpread::together},
        {QString("spaced"), AimSpread::spaced},
        {QString("mirrorLeftRight"), AimSpread::mirrorLeftRight},
        {QString("mirrorFrontBack"), AimSpread::mirrorFrontBack},
        {QString("Spaced"), AimSpread::together},
        {QString("sideways"), AimSpread::together},
        {QString(""), AimSpread::together},
    };
    for (const auto& [raw, spread] : cases) EXPECT_EQ(StageModes::aimSpreadFromRaw(raw), spread);

    InMemorySettingsStore settings;
    // Looping over aimSpreads() means a listed spread whose written text cannot be read back would
    // return as together and fail here.
    for (AimSpread s : StageModes::aimSpreads()) {
        StageModes::writeAimSpread(settings, s);
        EXPECT_EQ(StageModes::readAimSpread(settings), s);
    }
    EXPECT_EQ(StageModes::spreadHelp(AimSpread::together),
              "Aiming several at once: Same spot. Every selected beam goes to the spot you click.");
}

// The answer is the index of the first width no greater than the space: 120 fits in exactly 120,
// at 119 the choice falls to index 1, and at 59 nothing fits.
TEST(StageModes, CompactLabelTakesTheFirstTitleThatFits) {
    EXPECT_EQ(CompactLabel::compactChoice({120, 60}, 200), 0);
    EXPECT_EQ(CompactLabel::compactChoice({120, 60}, 120), 0);
    EXPECT_EQ(CompactLabel::compactChoice({120, 60}, 119), 1);
    EXPECT_EQ(CompactLabel::compactChoice({120, 60}, 59), std::nullopt);
    EXPECT_EQ(CompactLabel::compactChoice({}, 500), std::nullopt);
}

TEST(StageModes, Texts) {
    EXPECT_EQ(StageModes::groupTitle("Front wash", 0), "Front wash (0)");
    EXPECT_EQ(StageModes::groupTitle("Spots", 12), "Spots (12)");
    EXPECT_EQ(StageModes::camera(CameraMode::perspective).title, "3D");
}

// These texts hold where the command key is written Ctrl; the last check ties them to
// KeyModifiers, whose symbol carries a trailing plus.
TEST(StageModes, TheAimKeyIsNamedAsThisDesktopNamesIt) {
    EXPECT_EQ(StageModes::tool(StageTool::aim).title, "Aim Ctrl");
    EXPECT_EQ(StageModes::toolHelp(true),
              "Select picks fixtures; Aim points the selected ones where you click, or follows a drag. "
              "Tap Ctrl to switch.");
    EXPECT_EQ(StageModes::toolHelp(false),
              "Select picks fixtures; Aim points the selected ones where you click, or follows a drag. "
              "Hold Ctrl to aim, let go to select. (Settings ▸ Stage can make Ctrl a toggle.)");
    // The menus name the same key.
    EXPECT_EQ(KeyModifiers::command().symbols(), StageModes::aimKeyName() + "+");
}
