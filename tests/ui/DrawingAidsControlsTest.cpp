/*
 * Tests the grid, angle and mirror controls, both alone and inside the stage toolbar. The settings
 * store is the shared state: a click or menu choice writes a setting, and each set of controls
 * built on that store then shows the new value. Neither set knows of the other, which is why the
 * tests act on one and look at the other.
 */
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/PlainText.h"
#include "ui/stage/DrawingAidsControls.h"
#include "ui/stage/StageToolbar.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// Checked entries get a trailing star, so one list comparison covers both which choices exist and
// which is in force. Separators, headings and other entries that cannot be checked are left out.
QStringList checkableTitles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isCheckable()) out << a->text() + (a->isChecked() ? "*" : "");
    return out;
}

}  // namespace

TEST(DrawingAidsControlsTest, GridStepsOfEachUnitWithTheCurrentOneInItsPlace) {
    struct Case {
        double current;
        LengthUnit units;
        std::vector<QString> labels;
    };
    // Steps are stored in metres whatever the unit. A current step outside the usual list is put
    // in at its sorted place: 0.3 lands between 0.25 and 0.50, and 0.9144 m, which is 3 feet,
    // between 2 and 4 feet. A step already listed, such as 0.3048 m for 1 foot, is not repeated.
    const Case cases[] = {
        {0.5, LengthUnit::metric, {"0.10 m", "0.25 m", "0.50 m", "1.00 m", "2.00 m"}},
        {0.3, LengthUnit::metric, {"0.10 m", "0.25 m", "0.30 m", "0.50 m", "1.00 m", "2.00 m"}},
        {0.3048, LengthUnit::imperial, {"0' 6\"", "1' 0\"", "2' 0\"", "4' 0\""}},
        {0.9144, LengthUnit::imperial, {"0' 6\"", "1' 0\"", "2' 0\"", "3' 0\"", "4' 0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        std::vector<QString> labels;
        for (const GridChoice& g : gridChoices(c.current, c.units)) labels.push_back(g.label);
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(DrawingAidsControlsTest, TogglesAndMenuWriteTheSettingsAndFollowThem) {
    uitest::Window w;
    SettingsStore& settings = w.store().settings();
    // Fixes the unit first, because it decides both the labels and which grid key a menu choice
    // writes.
    settings.setValue(QString::fromLatin1(lengthUnitKey), QStringLiteral("metric"));
    DrawingAidsControls room(settings, true, false, nullptr);
    DrawingAidsControls stage(settings, false, true, nullptr);
    EXPECT_EQ(stage.angleToggle(), nullptr);
    ASSERT_NE(room.angleToggle(), nullptr);
    EXPECT_EQ(stage.gridToggle()->accessibleName(), "Grid");

    room.gridToggle()->click();
    EXPECT_TRUE(settings.value("drawingSnapGrid").toBool());
    EXPECT_TRUE(stage.gridToggle()->isChecked());  // the other holder follows
    stage.mirrorToggle()->click();
    EXPECT_TRUE(room.mirrorToggle()->isChecked());
    EXPECT_EQ(room.gridToggle()->toolTip().contains("0.50 m through center stage"), true);

    // The menu as it opens: the stage's has no angle steps.
    emit stage.optionsMenu()->aboutToShow();
    // The entries are brought up to date on aboutToShow, so emitting it is enough and no popup has
    // to open. No grid step has been stored yet, so the star is on the default of 0.50 m.
    EXPECT_EQ(checkableTitles(stage.optionsMenu()),
              (QStringList{"0.10 m", "0.25 m", "0.50 m*", "1.00 m", "2.00 m", "Left ↔ right (the center line)*",
                           "Front ↔ back (across center stage)"}));
    emit room.optionsMenu()->aboutToShow();
    EXPECT_TRUE(checkableTitles(room.optionsMenu()).contains("15°*"));
    for (QAction* a : stage.optionsMenu()->actions()) {
        if (a->text() == "1.00 m") a->trigger();
        if (a->text() == "Front ↔ back (across center stage)") a->trigger();
    }
    // Stored as a number in metres, not as the label "1.00 m".
    EXPECT_EQ(settings.value("drawingGridMetric").toDouble(), 1.0);
    EXPECT_FALSE(settings.value("drawingGridImperial").isValid());  // only the unit in force
    EXPECT_EQ(settings.value("drawingMirrorAxis").toString(), "acrossStage");
    // Choosing the axis in the stage's menu changes the tooltips of both; the flag picks the
    // wording that differs between room and stage.
    EXPECT_EQ(room.mirrorToggle()->toolTip(), plainToolTip(mirrorHelp(MirrorLine::Axis::acrossStage, true)));
    EXPECT_EQ(stage.mirrorToggle()->toolTip(), plainToolTip(mirrorHelp(MirrorLine::Axis::acrossStage, false)));
}

TEST(DrawingAidsControlsTest, TheStageToolbarShowsThemWhileEditingTheLayout) {
    uitest::Window w;
    MainViewState state;
    StageToolbar bar(w.env, &state);
    bar.resize(1100, 48);
    bar.show();
    ASSERT_NE(bar.drawingAids(), nullptr);
    // isVisibleTo() asks about visibility relative to the bar, so the answer does not depend on
    // the bar's own window.
    EXPECT_FALSE(bar.drawingAids()->isVisibleTo(&bar));
    state.setEditingLayout(true);
    EXPECT_TRUE(bar.drawingAids()->isVisibleTo(&bar));
    EXPECT_EQ(bar.drawingAids()->angleToggle(), nullptr);
    EXPECT_TRUE(bar.drawingAids()->gridToggle()->shownTitle().isEmpty());  // compact: symbols only
}
