#include <cmath>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "WindowTestSupport.h"
#include "model/geometry/StageGeometry.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/StageSettingsView.h"
#include "ui/settings/StageShapeEditor.h"
#include "ui/settings/StageShapeRules.h"

namespace lumora::stage_shape_test {

namespace S = stage_shape;
constexpr double foot = 0.3048;
constexpr double inch = 0.0254;

TEST(StageShapeRules, RangesSnapToTheUnitsGrid) {
    struct Case {
        const char* what;
        double min, max;
        LengthUnit unit;
        bool fine;
        S::SliderRange range;
    };
    const std::vector<Case> cases{
        {"trim, metric", 2, 20, LengthUnit::metric, false, {2, 20, true}},
        {"trim, imperial: 7 ft to 65 ft", 2, 20, LengthUnit::imperial, false, {7 * foot, 65 * foot, true}},
        {"deck height, imperial: 0 to 118 in", 0, 3, LengthUnit::imperial, true, {0, 118 * inch, true}},
        {"curve, metric", 0.25, 6, LengthUnit::metric, false, {0.5, 6, true}},
        {"no grid point between: the bounds", 1.1, 1.3, LengthUnit::metric, false, {1.1, 1.3, false}},
        {"thrust on a deck narrower than its minimum: still usable", 1, 0.8, LengthUnit::metric, false, {0.8, 1, false}},
    };
    for (const Case& c : cases) {
        const S::SliderRange r = S::sliderRange(c.min, c.max, S::lengthStep(c.unit, c.fine));
        EXPECT_NEAR(r.lo, c.range.lo, 1e-9) << c.what;
        EXPECT_NEAR(r.hi, c.range.hi, 1e-9) << c.what;
        EXPECT_EQ(r.snapped, c.range.snapped) << c.what;
    }
}

TEST(StageShapeRules, WrittenLengthsAndTexts) {
    struct Case {
        const char* what;
        double dragged;
        LengthUnit unit;
        bool fine;
        double min, max, written;
        const char* text;
    };
    const std::vector<Case> cases{
        {"deck height 1.4 in", 1.4 * inch, LengthUnit::imperial, true, 0, 3, inch, "0' 1\""},
        {"width 10.6 ft", 10.6 * foot, LengthUnit::imperial, false, 2, 40, 11 * foot, "11' 0\""},
        {"width 6.26 m", 6.26, LengthUnit::metric, false, 2, 40, 6.5, "6.5 m"},
        {"half a step goes up", 6.25, LengthUnit::metric, false, 2, 40, 6.5, "6.5 m"},
        {"below the range: its end", 0.2, LengthUnit::metric, false, 2, 40, 2, "2.0 m"},
    };
    for (const Case& c : cases) {
        const double step = S::lengthStep(c.unit, c.fine);
        const double written = S::snappedLength(c.dragged, step, S::sliderRange(c.min, c.max, step));
        EXPECT_NEAR(written, c.written, 1e-9) << c.what;
        EXPECT_EQ(S::lengthText(written, c.unit), c.text) << c.what;
    }
    const std::vector<std::pair<double, QString>> slopes{{0, "Level"}, {0.01, "Level"}, {S::roundedRake(0.4), "Level"},
                                                        {S::roundedRake(11.5), "12°"}, {30, "30°"}};
    for (const auto& [rake, text] : slopes) EXPECT_EQ(S::slopeText(rake), text) << rake;
    EXPECT_EQ(S::footnote(LengthUnit::imperial).left(26), "In feet and inches (Settin");
}

TEST(StageShapeRules, RowsFollowTheRoomKindTheShapeAndTheSlope) {
    const auto labels = [](const std::vector<S::LengthRow>& rows) {
        QStringList out;
        for (const auto& r : rows) out << r.label;
        return out;
    };
    Stage box;
    EXPECT_EQ(labels(S::roomRows(box)), (QStringList{"Width", "House", "Height"}));
    EXPECT_EQ(labels(S::stageRows(box)), (QStringList{"Width", "Depth", "Deck height"}));
    box.shape = Stage::Shape::thrust;
    box.width = 9;
    const std::vector<S::LengthRow> thrust = S::stageRows(box);
    EXPECT_EQ(labels(thrust), (QStringList{"Width", "Depth", "Thrust width", "Thrust depth", "Deck height"}));
    EXPECT_EQ(thrust[2].max, 9) << "the thrust ends at the deck's width";
    box.shape = Stage::Shape::rounded;
    box.width = 0.6;
    EXPECT_EQ(S::stageRows(box)[2].max, 0.5);
    Stage drawn = box;
    drawn.room = Stage::Room::drawn;
    EXPECT_EQ(labels(S::roomRows(drawn)), (QStringList{"Width", "Length", "Height"}));
    EXPECT_EQ(labels(S::stageRows(drawn)), (QStringList{"Width", "Depth", "Deck height"})) << "no shape rows when drawn";
    EXPECT_EQ(S::roomRows(drawn)[0].max, 100);

    Stage shallow;
    shallow.houseDepth = 1.5;
    ASSERT_LT(backOfHouse(shallow) - downstageEdge(shallow), 2);
    EXPECT_EQ(S::pitRow(shallow).max, 1);
    shallow.rake = 0.01;
    EXPECT_FALSE(S::showsPit(shallow));
    shallow.rake = 1;
    EXPECT_TRUE(S::showsPit(shallow));
}

Stage withDrawing(Stage s) {
    s.roomDrawing = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    s.deckDrawing = {{2, 0}, {8, 0}, {8, 4}};
    return s;
}

TEST(StageShapeRules, RoomKindTradesSizesAndMovesTheRigByHalfTheDepth) {
    Stage box;
    box.width = 12;
    box.depth = 8;
    box.roomWidth = 18;
    EXPECT_FALSE(S::roomKindChange(box, Stage::Room::drawn)) << "no drawing: draw it first";
    Stage line = box;
    line.roomDrawing = {{0, 0}, {5, 0}, {9, 0}};
    line.deckDrawing = {{2, 0}, {8, 0}, {8, 4}};
    EXPECT_FALSE(S::roomKindChange(line, Stage::Room::drawn)) << "an outline with no depth is no drawing";

    const auto toDrawn = S::roomKindChange(withDrawing(box), Stage::Room::drawn);
    ASSERT_TRUE(toDrawn);
    EXPECT_EQ(toDrawn->stage.room, Stage::Room::drawn);
    EXPECT_EQ(toDrawn->stage.otherSizes, (StageSizes{12, 8, 18}));
    EXPECT_EQ(toDrawn->stage.depth, 8);
    EXPECT_EQ(toDrawn->shift, (Vec3{0, 0, 0}));

    Stage drawn = toDrawn->stage;
    drawn.depth = 5;
    drawn.width = 10;
    const auto back = S::roomKindChange(drawn, Stage::Room::box);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stage.depth, 8);
    EXPECT_EQ(back->stage.width, 12);
    EXPECT_EQ(back->stage.otherSizes, (StageSizes{10, 5, 18}));
    EXPECT_EQ(back->shift, (Vec3{0, 0, -1.5})) << "old depth minus new, halved";
    EXPECT_EQ(back->stage.roomDrawing, drawn.roomDrawing);
}

// The Stage tab over a store: the form below the three choices.
struct StageTab {
    StageTab() : view(&w.quiet.settings, &w.store(), [this](const QString& id) { opened << id; }) {}
    StageShapeEditor& form() { return *view.roomAndStage(); }
    const Stage& stage() { return w.store().show().stage; }
    static void settle() { QCoreApplication::processEvents(); }

    uitest::Window w;
    QStringList opened;
    StageSettingsView view;
};

TEST(StageShapeEditor, ADragIsOneUndoStepAndTheSliderStays) {
    StageTab tab;
    setLengthUnit(tab.w.quiet.settings, LengthUnit::metric);
    tab.settle();
    QSlider* width = tab.form().slider("Stage", "Width");
    ASSERT_TRUE(width);
    EXPECT_EQ(tab.form().valueText("Stage", "Width")->text(), "12.0 m");
    // 2 m to 40 m by half metres.
    EXPECT_EQ(width->maximum(), 76);
    EXPECT_EQ(width->value(), 20);
    emit width->sliderPressed();
    for (int i : {21, 22, 24}) {
        width->setValue(i);
        tab.settle();
        ASSERT_EQ(tab.form().slider("Stage", "Width"), width) << "the slider under the hand stays";
    }
    EXPECT_EQ(tab.stage().width, 14);
    EXPECT_EQ(tab.form().valueText("Stage", "Width")->text(), "14.0 m");
    emit width->sliderReleased();
    tab.settle();
    ASSERT_TRUE(tab.view.undoHistory()->canUndo());
    tab.view.undoHistory()->undo();
    EXPECT_EQ(tab.stage().width, 12);
    EXPECT_FALSE(tab.view.undoHistory()->canUndo()) << "the drag was one step";
    tab.view.undoHistory()->redo();
    EXPECT_EQ(tab.stage().width, 14);
    tab.settle();
    EXPECT_EQ(tab.form().valueText("Stage", "Width")->text(), "14.0 m");

    // A step of the keys is a step of its own.
    QSlider* trim = tab.form().slider("Rig", "Trim");
    trim->setValue(trim->value() + 1);
    EXPECT_EQ(tab.stage().height, 6.5);
    tab.view.undoHistory()->undo();
    EXPECT_EQ(tab.stage().height, 6);
}

// The tab's edits are the show's: its history is the store's, and its Ctrl+Z steps whatever the
// show's last step is, a step that waits saying why in a message box.
TEST(StageShapeEditor, TheTabStepsTheShowsOneHistory) {
    StageTab tab;
    EXPECT_EQ(tab.view.undoHistory(), tab.w.store().history());
    QSlider* trim = tab.form().slider("Rig", "Trim");
    trim->setValue(trim->value() + 1);
    EXPECT_EQ(tab.w.store().history()->undoName(), tab.view.undoHistory()->undoName());

    const ShowStore::LookMemo before = tab.w.store().lookMemo();
    LookState look = tab.w.store().currentLook();
    look.states[QUuid::createUuid()].intensity = 1;
    tab.w.store().setLook(look);
    tab.w.store().registerLookUndo(before, "Level", tab.w.store().history());
    tab.w.store().enterBlind();
    tab.view.show();
    QApplication::setActiveWindow(&tab.view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab.view));
    tab.settle();
    QSlider* under = tab.form().slider("Rig", "Trim");  // the rows are built afresh after a change
    under->setFocus();
    QTest::keyClick(under, Qt::Key_Z, Qt::ControlModifier);
    auto* box = tab.view.findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "That change was made live; close Blind to undo it.");
    EXPECT_EQ(tab.w.store().history()->undoName(), "Level");
    box->close();
}

TEST(StageShapeEditor, LengthsFollowTheUnitChosenAbove) {
    StageTab tab;
    tab.view.metric()->click();
    tab.settle();
    EXPECT_EQ(tab.form().valueText("Rig", "Trim")->text(), "6.0 m");
    EXPECT_TRUE(tab.form().footnoteLabel()->text().startsWith("In meters"));
    tab.view.imperial()->click();
    tab.settle();
    EXPECT_EQ(tab.form().valueText("Rig", "Trim")->text(), "19' 8\"");
    EXPECT_TRUE(tab.form().footnoteLabel()->text().startsWith("In feet and inches"));
    // 7 ft to 65 ft by feet; a step writes whole feet.
    QSlider* trim = tab.form().slider("Rig", "Trim");
    EXPECT_EQ(trim->maximum(), 58);
    EXPECT_EQ(trim->value(), 13) << "6 m is nearest 20 ft";
    trim->setValue(14);
    EXPECT_NEAR(tab.stage().height, 21 * foot, 1e-9);
}

TEST(StageShapeEditor, ShapeSlopeAndStoredValuesOutsideTheRange) {
    StageTab tab;
    setLengthUnit(tab.w.quiet.settings, LengthUnit::metric);
    Stage s = tab.stage();
    s.width = 3;
    s.thrustWidth = 4;
    tab.w.store().updateStage(s);
    tab.settle();
    EXPECT_FALSE(tab.form().slider("Stage", "Thrust width"));
    tab.form().choice("Thrust")->click();
    EXPECT_EQ(tab.stage().shape, Stage::Shape::thrust);
    tab.settle();
    QSlider* thrust = tab.form().slider("Stage", "Thrust width");
    ASSERT_TRUE(thrust);
    EXPECT_EQ(thrust->value(), thrust->maximum()) << "a stored width past the deck sits at the end";
    EXPECT_EQ(tab.form().valueText("Stage", "Thrust width")->text(), "4.0 m") << "and shows its own figure";
    EXPECT_EQ(tab.stage().thrustWidth, 4) << "drawing writes nothing";

    EXPECT_FALSE(tab.form().slider("Audience floor", "Pit"));
    tab.form().slider("Audience floor", "Slope")->setValue(12);
    EXPECT_EQ(tab.stage().rake, 12);
    tab.settle();
    EXPECT_EQ(tab.form().valueText("Audience floor", "Slope")->text(), "12°");
    EXPECT_TRUE(tab.form().slider("Audience floor", "Pit"));
    tab.form().slider("Audience floor", "Slope")->setValue(0);
    tab.settle();
    EXPECT_EQ(tab.form().valueText("Audience floor", "Slope")->text(), "Level");
    EXPECT_FALSE(tab.form().slider("Audience floor", "Pit"));
}

TEST(StageShapeEditor, DrawnRoomWithoutADrawingOpensTheDrawingWindow) {
    StageTab tab;
    const Stage before = tab.stage();
    tab.form().choice("Drawn")->click();
    tab.settle();
    EXPECT_EQ(tab.opened, QStringList{"draw-room"});
    EXPECT_EQ(tab.stage(), before);
    EXPECT_TRUE(tab.form().choice("Box")->isChecked()) << "the choice keeps showing the stored kind";
    EXPECT_FALSE(tab.view.undoHistory()->canUndo());

    // A stored drawn room without a usable drawing: the drawn rows and "Draw the room…".
    Stage drawn = before;
    drawn.room = Stage::Room::drawn;
    tab.w.store().updateStage(drawn);
    tab.settle();
    ASSERT_TRUE(tab.form().drawButton());
    EXPECT_EQ(tab.form().drawButton()->text(), "Draw the room…");
    EXPECT_TRUE(tab.form().slider("Room", "Length"));
    EXPECT_FALSE(tab.form().choice("Thrust"));
    tab.form().drawButton()->click();
    EXPECT_EQ(tab.opened.size(), 2);
}

TEST(StageShapeEditor, SwitchingTheRoomMovesTheRigAndUndoMovesItBack) {
    StageTab tab;
    Stage s = withDrawing(tab.stage());
    s.otherSizes = StageSizes{10, 5, 20};
    tab.w.store().updateStage(s);
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.profileID = "par";
    f.position = {1, 5, 2};
    ShowFile show = tab.w.store().show();
    show.fixtures = {f};
    tab.w.store().setShow(show);
    tab.settle();

    tab.form().choice("Drawn")->click();
    EXPECT_EQ(tab.stage().room, Stage::Room::drawn);
    EXPECT_EQ(tab.stage().depth, 5);
    EXPECT_EQ(tab.w.store().show().fixtures[0].position, (Vec3{1, 5, 2 + 1.5}));
    tab.settle();
    EXPECT_EQ(tab.form().drawButton()->text(), "Redraw the room…");
    tab.view.undoHistory()->undo();
    EXPECT_EQ(tab.stage(), s);
    EXPECT_EQ(tab.w.store().show().fixtures[0].position, (Vec3{1, 5, 2}));
}


// A form's list rebuilt with rows that are layouts of their own.
TEST(SettingsForm, RemoveAllEmptiesNestedRowsOnce) {
    QWidget owner;
    auto* list = new QVBoxLayout(&owner);
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        auto* inner = new QVBoxLayout;
        inner->addWidget(new QLabel(QStringLiteral("row %1").arg(i), &owner));
        row->addLayout(inner);
        row->addWidget(new QLabel(QStringLiteral("value"), &owner));
        list->addLayout(row);
    }
    settings_form::removeAll(list);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(owner.findChildren<QLabel*>().isEmpty());
}

}  // namespace lumora::stage_shape_test
