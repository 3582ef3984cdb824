/*
 * Checks how a scene row comes by what it shows, from plain values up to widgets. The tests first
 * put the store into a state, then work out a scene's flags, and pass these flags on to the
 * functions that produce the marks beside the name and the facts line. The last test builds the
 * section widget on a real panel and clicks through it. The panel holds the fold state, so it
 * outlives any single section.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "ui/scenes/SceneGroupsSection.h"
#include "ui/scenes/SceneRowView.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/model/SceneRowFacts.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

// The rows of a section in order (the row view declares no meta-object of its own).
std::vector<SceneRowView*> rowsIn(QWidget* section) {
    std::vector<SceneRowView*> rows;
    // Without a meta-object the type can't be given to findChildren, so every direct child widget
    // is fetched and dynamic_cast picks the rows. Rows nested deeper are not found.
    for (QWidget* w : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* row = dynamic_cast<SceneRowView*>(w)) rows.push_back(row);
    return rows;
}

// Flattens each mark to one string for comparison: the text alone, the symbol alone, or both as
// "link:2".
QStringList factTexts(const std::vector<SceneRowMark>& marks) {
    QStringList out;
    for (const SceneRowMark& m : marks) out << (m.symbol.isEmpty() ? m.text : m.symbol + (m.text.isEmpty() ? "" : ":" + m.text));
    return out;
}

}  // namespace

TEST(SceneRows, FlagsTellTheSceneOnStageFromTheOneOpenInBlind) {
    ScenesRig rig;
    rig.setScenes({scene(1, "Welcome"), scene(2, "Message")});
    ShowStore& s = rig.store();
    s.takeScene(sceneID(1), 0);
    EXPECT_TRUE(sceneRowFlags(s, *s.scene(sceneID(1)), std::nullopt).active);
    EXPECT_TRUE(sceneRowFlags(s, *s.scene(sceneID(1)), std::nullopt).live);
    // Blind has to be entered before the second take. From then on a take moves only the active
    // flag, while scene 1 stays live on stage.
    s.enterBlind();
    s.takeScene(sceneID(2));
    const SceneRowFlags onStage = sceneRowFlags(s, *s.scene(sceneID(1)), std::nullopt);
    const SceneRowFlags inBlind = sceneRowFlags(s, *s.scene(sceneID(2)), "Verse 1");
    EXPECT_TRUE(onStage.live);
    EXPECT_FALSE(onStage.active);
    EXPECT_TRUE(inBlind.active);
    EXPECT_FALSE(inBlind.live);
    EXPECT_EQ(factTexts(sceneRowNameMarks(s, *s.scene(sceneID(1)), onStage)), QStringList{"LIVE"});
    EXPECT_EQ(factTexts(sceneRowNameMarks(s, *s.scene(sceneID(2)), inBlind)), QStringList{"arrow.turn.down.right"});
}

TEST(SceneRows, FactsLineShowsPresetChangesEffectsAliasesAndMidi) {
    ScenesRig rig;
    LightPreset warm = preset(1, "Warm");
    warm.types = {SceneType::worship};
    rig.setPresets({warm});
    VazarIcene partial = scene(1, "Partial");
    partial.presetID = presetID(1);
    // Present but empty: the scene builds on its preset and overrides nothing, which gives "no
    // changes".
    partial.owned = OwnedAttributes{};
    VazarIcene whole = scene(2, "Whole");
    whole.sceneType = SceneType::worship;
    whole.links = {"A", "B"};
    whole.moveInBlack = false;
    whole.look.effects.resize(1);
    VazarIcene sub = scene(3, "Verse", 2);
    sub.look.effects.resize(2);  // not its own
    rig.setScenes({partial, whole, sub});
    ShowStore& s = rig.store();
    SceneRowFlags flags;
    EXPECT_EQ(factTexts(sceneRowFacts(s, s.show().scenes[0], flags)),
              (QStringList{"2.0s", "square.stack.3d.up:Warm", "no changes"}));
    EXPECT_EQ(sceneRowFacts(s, s.show().scenes[0], flags)[1].tooltip, "Builds on the “Warm” preset, with no changes of its own");
    flags.midi = "Note C3 · ch 1";
    EXPECT_EQ(factTexts(sceneRowFacts(s, s.show().scenes[1], flags)),
              (QStringList{"2.0s", "square.stack.3d.up.slash", "waveform.path:1", "link:2", "moon.slash",
                           "pianokeys:Note C3 · ch 1"}));
    // Learning takes the last place on the line even though the MIDI text is still set.
    flags.learning = true;
    EXPECT_EQ(factTexts(sceneRowFacts(s, s.show().scenes[1], flags)).last(), "Press a pad…");
    EXPECT_EQ(factTexts(sceneRowFacts(s, s.show().scenes[2], {})), (QStringList{"2.0s", "no changes"}));
}

TEST(SceneRows, TheGroupsUnderTheServiceListRecallOnClickAndFoldTheOtherLooks) {
    ScenesRig rig;
    VazarIcene other = scene(3, "Easter");
    other.lineage = SceneLineageKey{"easter", 0};
    rig.setScenes({scene(1, "Welcome"), scene(2, "Verse", 1), other});
    rig.store().receiveOrvaneList(SharedSceneList::fromNames({"Countdown"}), Date{1000});
    ScenesPanel panel(&rig.store());
    {
        // The second argument locks the rows. This section ends with its block, so the fold state
        // set by the header click must be read from the panel and from a newly built section.
        SceneGroupsSection section(&panel, false);
        const auto rows = rowsIn(&section);
        ASSERT_EQ(rows.size(), 2u);  // the own scene and its sub-scene; the other looks folded
        EXPECT_EQ(rows[1]->sceneID(), sceneID(2));
        // The handler is a callable that may be empty, as on a locked row, so it is checked before
        // it is called.
        ASSERT_TRUE(rows[0]->clicked);
        rows[0]->clicked();
        EXPECT_EQ(rig.store().show().activeSceneID, sceneID(1));
        QPushButton* header = section.findChild<QPushButton*>();
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->text().endsWith("Looks for other services (1)"));
        header->click();
    }
    EXPECT_TRUE(panel.showingOtherServices());
    SceneGroupsSection open(&panel, true);
    const auto rows = rowsIn(&open);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[2]->clicked);  // locked: no click, the lock's tooltip
    EXPECT_EQ(rows[2]->toolTip(), "Locked — unlock to recall scenes here. MIDI and Orvane still recall them.");
}
