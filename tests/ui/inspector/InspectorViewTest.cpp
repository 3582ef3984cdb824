// The inspector on the offscreen platform: its controls change the look being edited, live and in
// Blind, one undo step a gesture; the column follows the selection.
#include <cmath>
#include <limits>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "engine/EngineRigs.h"
#include "engine/RigBuilders.h"
#include "model/show/SettingsStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/InspectorView.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/inspector/PositionEffectEditor.h"
#include "ui/inspector/rules/CardPlan.h"

using namespace lumora;

namespace {

// A moving head with two slotted channels, gobo and wheel. The tests rely on where the slots
// start, 8 for Gobo 2 and 10 for Red, because a pick stores that value.
FixtureProfile spotProfile() {
    using test::F;
    using K = Capability::Kind;
    FixtureProfile p = test::named(
        test::profileOf({test::channel("dim", F::intensity), test::channel("pan", F::pan), test::channel("tilt", F::tilt),
                         test::channel("shutter", F::shutter), test::channel("zoom", F::zoom),
                         test::channel("gobo", F::gobo, {test::capability(0, 7, K::open, "Open"),
                                                         test::capability(8, 15, K::gobo, "Gobo 2")}),
                         test::channel("wheel", F::colorWheel, {test::capability(0, 9, K::open, "White"),
                                                                test::colored(test::capability(10, 19, K::color, "Red"), "#ff0000")})}),
        "spot", FixtureKind::spot);
    p.model = QStringLiteral("Beam Spot");
    // The range is the whole travel, so pan runs from -270 to 270; the tests of the pan limit
    // depend on it.
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    return p;
}

// A window with three pars and one spot, numbered 1 to 4, and an inspector on top of its store.
// The show is in place before the view is built. The undo registrar is declared before the view,
// so it is ready when the constructor hands it over and is destroyed after it.
struct InspectorRig : uitest::Window {
    InspectorRig() {
        ShowFile show = store().show();
        for (const FixtureProfile& p : {test::parProfile(), spotProfile()}) show.profiles[p.id] = p;
        show.fixtures = {test::patched(1, "par", 1, 1), test::patched(2, "par", 1, 10), test::patched(3, "par", 1, 20),
                         test::patched(4, "spot", 1, 40)};
        show.fixtures[0].name = QStringLiteral("Front Wash");
        store().setShow(std::move(show));
        store().pushRig();
        view = std::make_unique<InspectorView>(store(), &keys, undo);
        view->resize(340, 1200);
    }
    // Queued events run first and then the column is rebuilt from the store. Widgets may be
    // replaced by that, so the tests look them up again afterwards and do not keep old pointers.
    void settle() {
        QApplication::processEvents();
        view->rebuild();
    }
    // A missing widget records a failure but the null pointer is still returned, so a bare call
    // serves as a check that something is there. To check that something is absent, the tests call
    // findChild directly.
    template <class W = QWidget>
    W* find(const QString& name) {
        W* w = view->widget()->findChild<W*>(name);
        EXPECT_TRUE(w) << qPrintable(name);
        return w;
    }
    // This reads the look being edited, which in Blind is not the live one. Comparing it with
    // liveHolds shows where a change went.
    FixtureState edited(int n) { return store().state(test::idOf(n)); }
    bool liveHolds(int n) { return store().show().live.states.contains(test::idOf(n)); }

    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    std::unique_ptr<InspectorView> view;
};

// A drag: pressed, moved through the values, released.
void drag(LevelSlider* s, std::initializer_list<int> steps) {
    // Setting the slider down and up makes Qt emit the pressed and released signals, which mark
    // the values between them as one gesture.
    s->slider()->setSliderDown(true);
    for (int v : steps) s->slider()->setValue(v);
    s->slider()->setSliderDown(false);
}

TEST(InspectorView, ASliderDragIsOneUndoStepLiveAndInBlind) {
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind);
        InspectorRig rig;
        rig.store().setSelection({test::idOf(1), test::idOf(2)});
        if (blind) rig.store().enterBlind();
        rig.settle();
        // The last value counts: 1500 on a scale of 2000 is 0.75.
        drag(rig.find<LevelSlider>("slider:Level"), {400, 1000, 1500});
        EXPECT_DOUBLE_EQ(rig.edited(1).intensity, 0.75);
        EXPECT_DOUBLE_EQ(rig.edited(2).intensity, 0.75);
        EXPECT_EQ(rig.liveHolds(1), !blind);
        EXPECT_EQ(rig.find<LevelSlider>("slider:Level")->valueText(), "75%");

        // One undo takes back all three values, and nothing may be left behind it, or the drag
        // would have registered a step for every move.
        rig.undo->undo();
        EXPECT_EQ(rig.edited(1).intensity, 0);
        EXPECT_FALSE(rig.undo->canUndo());
    }
}

TEST(InspectorView, QuickLevelsAndStrobeGoToTheSelection) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(4)});
    rig.settle();
    QTest::mouseClick(rig.find<QPushButton>("quick:Full"), Qt::LeftButton);
    EXPECT_EQ(rig.edited(4).intensity, 1);
    // This is under the strobe's floor of 0.02, so 0 is stored and not a flicker too slow to mean
    // anything.
    rig.find<LevelSlider>("slider:Strobe")->moveTo(0.015);
    EXPECT_EQ(rig.edited(4).strobe, 0);
    rig.find<LevelSlider>("slider:Strobe")->moveTo(0.5);
    EXPECT_EQ(rig.edited(4).strobe, 0.5);
    EXPECT_EQ(rig.undo->undoName(), "Strobe");
}

TEST(InspectorView, NumbersThatAreNotNumbersNeverReachTheStore) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(4)});
    rig.settle();
    // A full copy, so the comparison below covers the whole live look and not just the two values
    // being pushed.
    const ShowFile before = rig.store().show();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        rig.find<LevelSlider>("slider:Level")->moveTo(bad);
        // The minus sign adds negative infinity to the cases, on a slider whose range goes below
        // zero.
        rig.find<LevelSlider>("slider:Pan")->moveTo(-bad);
    }
    EXPECT_EQ(rig.store().show().live, before.live);
    EXPECT_FALSE(rig.undo->canUndo());
    // Out of range is held at the range's end.
    rig.find<LevelSlider>("slider:Pan")->moveTo(1000);
    // Half of the 540 degrees of travel is the end of the range.
    EXPECT_EQ(rig.edited(4).pan, 270);
}

TEST(InspectorView, PickingAColourLiveAndInBlindIsOneStep) {
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind);
        InspectorRig rig;
        rig.store().setSelection({test::idOf(1)});
        if (blind) rig.store().enterBlind();
        rig.settle();
        QTest::mouseClick(rig.find<QAbstractButton>("swatch:Blue"), Qt::LeftButton);
        EXPECT_EQ(rig.edited(1).color, (RGB{0, 0, 1}));
        EXPECT_EQ(rig.edited(1).intensity, 1);  // a dark fixture comes up
        EXPECT_EQ(rig.liveHolds(1), !blind);
        // The colour and the rise in intensity belong to one step, so a single undo empties the
        // stack.
        rig.undo->undo();
        EXPECT_NE(rig.edited(1).color, (RGB{0, 0, 1}));
        EXPECT_FALSE(rig.undo->canUndo());
    }
}

TEST(InspectorView, WhiteModeSetsATemperature) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(1)});
    rig.settle();
    QTest::mouseClick(rig.find<QPushButton>("mode:White"), Qt::LeftButton);
    // The preset buttons belong to the white mode, so the column has to be rebuilt before they can
    // be found.
    rig.settle();
    QTest::mouseClick(rig.find<QPushButton>("preset:Tungsten"), Qt::LeftButton);
    EXPECT_EQ(rig.edited(1).cct, 3200);
    rig.settle();
    EXPECT_EQ(rig.find<QLabel>("kelvinReadout")->text(), "3200 K");
    auto* slider = rig.find<QSlider>("kelvinSlider");
    slider->setSliderDown(true);
    // The slider runs to 1000, so 500 is position 0.5: 300 mireds, or 3333 K, rounded to 3330.
    slider->setValue(500);
    slider->setSliderDown(false);
    EXPECT_EQ(rig.edited(1).cct, 3330);
}

TEST(InspectorView, AWheelSlotAndAGoboGoToTheProfilesFixturesOnly) {
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind);
        InspectorRig rig;
        // The par comes first in the selection but has neither wheel nor gobo, so the clicks have
        // to reach the spot and pass the par by.
        rig.store().setSelection({test::idOf(1), test::idOf(4)});
        if (blind) rig.store().enterBlind();
        rig.settle();
        QTest::mouseClick(rig.find<QAbstractButton>("slot:Red"), Qt::LeftButton);
        QTest::mouseClick(rig.find<QAbstractButton>("slot:Gobo 2"), Qt::LeftButton);
        // A pick is keyed by channel name and holds the first value of the slot's range: 8 from 8
        // to 15, and 10 from 10 to 19.
        EXPECT_EQ(rig.edited(4).picks, (std::map<QString, int>{{"gobo", 8}, {"wheel", 10}}));
        EXPECT_TRUE(rig.edited(1).picks.empty());
        EXPECT_EQ(rig.liveHolds(4), !blind);
        rig.settle();
        // Clearing removes the channel's entry altogether; it does not store 0, which would be a
        // pick of the open slot.
        QTest::mouseClick(rig.find<QPushButton>("clear:gobo"), Qt::LeftButton);
        EXPECT_EQ(rig.edited(4).picks, (std::map<QString, int>{{"wheel", 10}}));
        // Two picks and one clear are three clicks and so three steps.
        rig.undo->undo();
        rig.undo->undo();
        rig.undo->undo();
        EXPECT_TRUE(rig.edited(4).picks.empty());
    }
}

TEST(InspectorView, TheColumnFollowsTheSelection) {
    InspectorRig rig;
    rig.settle();
    EXPECT_EQ(rig.find<QLabel>("headerTitle")->text(), "Nothing selected");
    EXPECT_TRUE(rig.find<QLabel>("hint")->text().startsWith("Select fixtures or a screen"));
    // This wording belongs to the empty selection, when no card for lights is built.
    EXPECT_FALSE(rig.view->widget()->findChild<QWidget*>("card:intensity"));

    rig.store().setSelection({test::idOf(1)});
    rig.settle();
    EXPECT_EQ(rig.find<QLabel>("headerTitle")->text(), "Front Wash");
    // The par has no pan, tilt or shutter, so neither the card nor the slider is offered.
    EXPECT_FALSE(rig.view->widget()->findChild<QWidget*>("card:position"));
    EXPECT_FALSE(rig.view->widget()->findChild<QWidget*>("slider:Strobe"));

    rig.store().setSelection({test::idOf(1), test::idOf(4)});
    rig.settle();
    EXPECT_EQ(rig.find<QLabel>("headerTitle")->text(), "2 fixtures");
    // Adding the spot is enough to bring in its cards, though the par can use none of them.
    rig.find<QWidget>("card:position");
    rig.find<QWidget>("card:beam");
    rig.find<QWidget>("card:picks:spot");

    // A fixture disabled is noted, and its cards stay: changes wait in the look.
    rig.store().setDisabled(true, {test::idOf(4)});
    rig.settle();
    rig.find<QWidget>("disabledNotice");
    rig.find<QWidget>("card:intensity");
}

// A beat count set elsewhere (the control API takes any) is shown as it is, in its place among the
// steps, and choosing a step from there stores the step.
TEST(InspectorView, AnEffectsBeatsOffTheStepsAreShownTruly) {
    struct Case {
        double beats;
        QString shown;
        QString word;
    };
    // The text may be shortened, as 2.75 shows as 2.8, but the item's data must keep the exact
    // number. A quarter has its own sign, and the word is singular for 1 alone.
    const Case cases[] = {{3, "3", "beats"}, {0.75, "0.75", "beats"}, {2.75, "2.8", "beats"}, {1, "1", "beat"}, {0.25, "¼", "beats"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beats);
        InspectorRig rig;
        rig.store().setSelection({test::idOf(1)});
        rig.store().addEffect(LightEffect::Kind::dimmer, std::nullopt);
        // The effect is copied out, changed and handed back through updateEffect, so the view sees
        // the new count as it would one set elsewhere.
        LightEffect effect = rig.store().currentLook().effects.front();
        effect.beats = c.beats;
        rig.store().updateEffect(effect);
        rig.settle();
        auto* beats = rig.find<QComboBox>("beats");
        ASSERT_TRUE(beats);
        EXPECT_EQ(beats->currentText(), c.shown);
        EXPECT_EQ(beats->currentData().toDouble(), c.beats);
        QStringList items;
        for (int i = 0; i < beats->count(); ++i) items << beats->itemText(i);
        // The first item with this text is the current one, so the value was not added a second
        // time beside a step of the same name.
        EXPECT_EQ(items.indexOf(c.shown), beats->currentIndex());
        // Even with a value slotted in, the list still begins with the smallest step.
        EXPECT_TRUE(items.startsWith("¼")) << qPrintable(items.join(' '));
        bool wordShown = false;
        // The word is a separate label beside the box, so the labels of the shared parent are
        // searched for it.
        for (QLabel* l : beats->parentWidget()->findChildren<QLabel*>()) wordShown |= l->text() == c.word;
        EXPECT_TRUE(wordShown);
    }
    InspectorRig rig;
    rig.store().setSelection({test::idOf(1)});
    rig.store().addEffect(LightEffect::Kind::dimmer, std::nullopt);
    LightEffect effect = rig.store().currentLook().effects.front();
    effect.beats = 3;
    rig.store().updateEffect(effect);
    rig.settle();
    auto* beats = rig.find<QComboBox>("beats");
    ASSERT_TRUE(beats);
    const int eight = beats->findText("8");
    beats->setCurrentIndex(eight);
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    emit beats->activated(eight);
    EXPECT_EQ(rig.store().currentLook().effects.front().beats, 8);
}

// With pars and moving heads selected, the Position card shows where the heads point, not the
// first selected par's pan and tilt of 0.
TEST(InspectorView, ThePositionCardOfAMixedSelectionShowsTheMovers) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(4)});
    // The angles go to whatever is selected, so the head is aimed while it is selected alone. Done
    // after the next line, the pars would be included.
    rig.store().setSelectionPanTilt(std::nullopt, 90.0, -45.0);
    rig.store().setSelection({test::idOf(1), test::idOf(2), test::idOf(4)});
    rig.settle();
    EXPECT_EQ(rig.find<LevelSlider>("slider:Pan")->valueText(), "90°");
    EXPECT_EQ(rig.find<LevelSlider>("slider:Tilt")->valueText(), "-45°");
    // The one-value cards still show the first light.
    EXPECT_EQ(rig.edited(1).pan, 0);
    // The plan's state comes from the first light, here par 1, so the Position card cannot take
    // its values from there.
    EXPECT_EQ(CardPlan::of(rig.store().selectedFixtures(), rig.store(), false).state.pan, 0);
}

// The Position card's help names the Aim key in bold, as the other help names keys, and shows no
// Markdown marks.
TEST(InspectorView, ThePositionHelpShowsTheAimKeyInBold) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(4)});
    rig.settle();
    auto* help = rig.find<QLabel>("positionHelp");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->textFormat(), Qt::MarkdownText);
    // Rendering the text as Markdown gives what a reader sees. Any mark left in the plain text
    // would then fail the comparison.
    QTextDocument shown;
    shown.setMarkdown(help->text());
    EXPECT_EQ(shown.toPlainText(), "Drag the pad to move every selected mover together — or hold Ctrl and click on the stage "
                                   "where they should point.");
    QStringList bold;
    // A fragment is a run of text in one format, so a bold key comes out as one piece, and the
    // list shows that nothing else is bold.
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) bold << it.fragment().text();
    EXPECT_EQ(bold, QStringList{"Ctrl"});
}

// The column scrolls only when its cards overflow: an empty track reads as something broken.
TEST(InspectorView, AScrollBarOnlyWhileTheCardsOverflow) {
    InspectorRig rig;
    rig.view->resize(340, 700);
    // A scroll bar counts as visible only when its window is shown, so without this the first
    // check would pass for the wrong reason.
    rig.view->show();
    rig.settle();
    QApplication::processEvents();
    EXPECT_FALSE(rig.view->verticalScrollBar()->isVisible());
    rig.store().setSelection({test::idOf(1), test::idOf(4)});
    rig.settle();
    // The cards of two fixtures do not fit into 300, while the empty column above fitted into 700.
    // The events are processed so that the layout and the bar catch up with the new size.
    rig.view->resize(340, 300);
    QApplication::processEvents();
    EXPECT_TRUE(rig.view->verticalScrollBar()->isVisible());
}

// A long name ends in "…" at the column's edge, never cut through a letter; the whole is its tip.
TEST(InspectorView, ALongNameInTheHeaderEndsInAnEllipsis) {
    InspectorRig rig;
    const QString name = QStringLiteral("Front wash over the choir loft, stage left of the pulpit");
    rig.store().changeShow([&](ShowFile& show) { show.fixtures[0].name = name; });
    rig.store().setSelection({test::idOf(1)});
    rig.view->resize(340, 700);
    // The text is shortened to the width the label really has, so the view must be shown and laid
    // out before the label is measured.
    rig.view->show();
    rig.settle();
    QApplication::processEvents();
    auto* title = qobject_cast<ElidedLabel*>(rig.find<QLabel>("headerTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fullText(), name);
    EXPECT_TRUE(title->isElided());
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    // The shortened text has to fit in full; otherwise the ellipsis itself would be cut off.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
    EXPECT_EQ(title->toolTip(), name);
}

TEST(InspectorView, FoldingACardIsRememberedAndBuildsNoBody) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(1)});
    rig.settle();
    QTest::mouseClick(rig.find<InspectorCard>("card:intensity")->foldButton(), Qt::LeftButton);
    rig.settle();
    // The card's key is stored without the prefix of its object name, and it is kept in the
    // settings, so a rebuild finds it again.
    EXPECT_EQ(rig.store().settings().value("inspectorFolded").toString(), "intensity");
    EXPECT_TRUE(rig.find<InspectorCard>("card:intensity")->isFolded());
    // A folded card keeps its header, but its controls are not created at all, so there is no
    // hidden slider to find.
    EXPECT_FALSE(rig.view->widget()->findChild<QWidget*>("slider:Level"));
}

TEST(InspectorView, PartOfAGradientOffersTheWholeAndThenEditsItInPlace) {
    InspectorRig rig;
    GradientFill fill;
    fill.stops = {RGB{1, 0, 0}, RGB{0, 0, 1}};
    fill.direction = ColorGradient::Direction::selectionOrder;
    rig.store().setSelection({test::idOf(1), test::idOf(2), test::idOf(3)});
    rig.store().applyGradient(fill);
    // The three members share this id, which is how the rest of the gradient is found from a part
    // of it.
    const QUuid link = rig.edited(1).gradient->id;
    rig.store().setSelection({test::idOf(1), test::idOf(2)});
    rig.settle();
    // With two of the three members selected, the card stays in color mode and offers to select
    // the whole. Once all three are selected it switches to Gradient.
    EXPECT_TRUE(rig.find<QPushButton>("mode:Color")->isChecked());
    QTest::mouseClick(rig.find<QPushButton>("selectWholeGradient"), Qt::LeftButton);
    rig.settle();
    EXPECT_EQ(rig.store().selection().size(), 3u);
    EXPECT_TRUE(rig.find<QPushButton>("mode:Gradient")->isChecked());

    // Editing the picked stop repaints the same members under the same id.
    QTest::mouseClick(rig.find<QAbstractButton>("swatch:Green"), Qt::LeftButton);
    // The first stop starts out picked, and fixture 1 is first in selection order, so it takes
    // that stop's colour itself.
    EXPECT_EQ(rig.edited(1).color, (RGB{0, 1, 0}));
    EXPECT_EQ(rig.edited(3).gradient->id, link);
    EXPECT_EQ(rig.edited(3).gradient->fill.stops.front(), (RGB{0, 1, 0}));
    rig.settle();
    QTest::mouseClick(rig.find<QToolButton>("gradientAdd"), Qt::LeftButton);
    // The third stop reaches the other members too, still under the same id; a new id would split
    // the gradient from its former members.
    EXPECT_EQ(rig.edited(2).gradient->fill.stops.size(), 3u);
    EXPECT_EQ(rig.edited(2).gradient->id, link);
}

}  // namespace

namespace {

TEST(InspectorView, DraggingInsideTheGraphMovesEveryBoxAsOneStep) {
    InspectorRig rig;
    rig.store().setSelection({test::idOf(4)});
    rig.store().addEffect(LightEffect::Kind::position, std::nullopt);
    rig.settle();
    ASSERT_EQ(rig.store().currentLook().effects.size(), 1u);
    const LightEffect before = rig.store().currentLook().effects.front();
    ASSERT_TRUE(before.boxes && before.boxes->contains(test::idOf(4)));
    // The box is copied, because the drag replaces the effect in the look and the original is
    // needed for the sums below.
    const PanTiltBox box = before.boxes->at(test::idOf(4));

    auto* graph = rig.find<PositionGraphView>("positionGraph");
    const GraphFrame frame = graph->frame();
    // The middle of the box is clear of its edges and corners, so the press takes hold of the
    // whole box.
    const QPoint inside = frame.rect(box).center().toPoint();
    QTest::mousePress(graph, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseMove(graph, inside + QPoint(10, 0));
    QTest::mouseMove(graph, inside + QPoint(20, 0));
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::NoModifier, inside + QPoint(20, 0));

    const PanTiltBox moved = rig.store().currentLook().effects.front().boxes->at(test::idOf(4));
    // The drag covers 20 points, and dividing by the scale turns them into degrees. The shift
    // stops where the box's right side reaches 270, half the pan travel. The larger of the two
    // edges is taken because a box may be inverted.
    const double shift = std::min(20 / frame.scale, 270 - std::max(box.panMin, box.panMax));
    EXPECT_NEAR(moved.panMin, box.panMin + shift, 1e-9);
    EXPECT_NEAR(moved.panMax, box.panMax + shift, 1e-9);
    // The drag was level, so tilt has to stay exactly the same and is compared without a
    // tolerance.
    EXPECT_EQ(moved.tiltMin, box.tiltMin);
    EXPECT_EQ(rig.undo->undoName(), "Position Boxes");
    rig.undo->undo();
    EXPECT_EQ(rig.store().currentLook().effects.front().boxes->at(test::idOf(4)), box);
    // The effect was added straight through the store, so the drag is the one step this registrar
    // held.
    EXPECT_FALSE(rig.undo->canUndo());
}

}  // namespace
