// The paint picker over the inspector's colour pad, white and gradient controls.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "model/busking/BuskTexts.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/PaintPicker.h"
#include "ui/inspector/rules/ColorPickerMath.h"

namespace lumora::paint_picker_test {

// A picker over its own draft, shown offscreen so that the pointer and the keys reach it.
struct PaintRig {
    // The picker keeps a pointer to this draft, so the draft is declared first: members are
    // destroyed in reverse order and the picker goes before it. A rig must also stay where it was
    // built, because the pointer and the edit callback both refer into it.
    BuskDraft draft;
    int edits = 0;
    std::unique_ptr<PaintPicker> picker;

    // The draft can be filled in before the picker sees it, so tests set the mode and stops first
    // and then build the rig. The fixed size keeps the layout steady for tests that click at pixel
    // positions.
    explicit PaintRig(BuskDraft d = {}) : draft(std::move(d)) {
        picker = std::make_unique<PaintPicker>(&draft, [this] { ++edits; });
        picker->resize(460, 420);
        picker->show();
    }
    // The controls of the current build: new ones show once events run, the ones deleted later
    // are hidden at once.
    template <class T>
    T* shown(const QString& name) const {
        // Events run before the search, so a caller gets the controls left after its last action,
        // not those about to be replaced.
        settle();
        for (T* w : picker->findChildren<T*>(name))
            if (w->isVisibleTo(picker.get())) return w;
        // Null means that no control of this type and name is visible within the picker.
        return nullptr;
    }
    QWidget* wheel() const { return shown<QWidget>("colorWheel"); }
    void settle() const { QCoreApplication::processEvents(); }
    void chooseMenuItem(const QString& button, const QString& item) const {
        // Returning straight after the trigger ends the walk over the menu, so a rebuild set off
        // by the action cannot disturb it.
        for (QAction* a : shown<QToolButton>(button)->menu()->actions())
            if (a->text() == item) return a->trigger();
        // FAIL returns from the function it stands in, which is why this helper has to be void.
        FAIL() << item.toStdString();
    }
};

RGB libraryColor(const QString& name) {
    for (const NamedColor& c : busk::colorLibrary())
        if (c.name == name) return c.rgb;
    // ADD_FAILURE marks the test as failed without returning, which a function with a result
    // needs; the caller then goes on with a default colour.
    ADD_FAILURE() << name.toStdString();
    return {};
}

// The match is on the whole label text, and no events are run here, so call it after something
// that settles the picker.
bool showsText(const PaintRig& rig, const QString& text) {
    for (QLabel* l : rig.picker->findChildren<QLabel*>())
        if (l->isVisibleTo(rig.picker.get()) && l->text() == text) return true;
    return false;
}

// Three different colours, so that any reordering or overwriting of a stop shows up in a
// comparison of the lists.
const GradientFill redGreenBlue{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ColorGradient::Direction::leftToRight,
                                ColorGradient::Style::blend};

TEST(PaintPicker, DefaultDraftShowsRedOnTheInspectorsPad) {
    PaintRig rig;
    EXPECT_EQ(rig.picker->modePicker()->current(), 1);
    ASSERT_TRUE(rig.wheel());
    // This search counts hidden children too, so it comes before the first edit, while no replaced
    // swatches can be waiting for deletion.
    EXPECT_EQ(rig.picker->findChildren<QAbstractButton*>(QRegularExpression("^swatch:")).size(), 16);
    EXPECT_EQ(rig.shown<QLabel>("paintColorName")->text(), "Red");
    EXPECT_EQ(rig.picker->valuePicker()->current(), 0);
    EXPECT_TRUE(showsText(rig, "A key or button turns them this, and brings them up if they’re dark."));
    rig.shown<QAbstractButton>("swatch:Blue")->click();
    EXPECT_EQ(rig.draft.color, libraryColor("Blue"));
    EXPECT_EQ(rig.shown<QLabel>("paintColorName")->text(), "Blue");
    EXPECT_EQ(rig.edits, 1);
    EXPECT_EQ(rig.draft.kind, DraftKind::color) << "the picker touches only the colour fields";
}

// The wheel under the hand stays for the whole drag: each move picks a colour, and the picker
// catches up (name, swatch rings) when the button lets go.
TEST(PaintPicker, DraggingOnTheWheelKeepsTheWheel) {
    PaintRig rig;
    // A QPointer turns null when its widget is deleted, so a new wheel that happens to get the old
    // address cannot pass for the old one.
    QPointer<QWidget> wheel = rig.wheel();
    ASSERT_TRUE(wheel);
    const QPoint from(20, 48), to(48, 80);
    QTest::mousePress(wheel, Qt::LeftButton, Qt::NoModifier, from);
    ASSERT_EQ(rig.wheel(), wheel.data()) << "the press replaced the wheel under the hand";
    for (int y = from.y(); y <= to.y(); y += 8) {
        // Integer steps along the straight line between the points: y of 48, 56, 64, 72 and 80
        // gives x of 20, 27, 34, 41 and 48.
        QTest::mouseMove(wheel, QPoint(from.x() + (y - from.y()) * (to.x() - from.x()) / (to.y() - from.y()), y));
        ASSERT_EQ(rig.wheel(), wheel.data()) << "a move replaced the wheel under the hand";
    }
    QTest::mouseMove(wheel, to);
    // The expected colour comes from the inspector's own wheel maths, so this checks that the
    // pointer position reaches it, not the formula itself.
    const RGB expected = inspector::HueWheel::colorAt(to, 48);
    EXPECT_EQ(rig.draft.color, expected);
    EXPECT_EQ(rig.shown<QLabel>("paintColorName")->text(), busk::colorName(expected)) << "the name keeps up mid-drag";
    QTest::mouseRelease(wheel, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_TRUE(rig.wheel());
    EXPECT_NE(rig.wheel(), wheel.data()) << "after the drag the pad is drawn afresh";
    EXPECT_TRUE(rig.picker->wheelFocused());
    EXPECT_TRUE(rig.wheel()->hasFocus()) << "the arrow keys stay with the wheel";
    // The nudge starts from the colour the drag left behind, so it has to be saved before the key
    // changes the draft.
    const RGB before = rig.draft.color;
    QTest::keyClick(rig.wheel(), Qt::Key_Right);
    EXPECT_EQ(rig.draft.color, inspector::HueWheel::nudged(before, inspector::HueWheel::Arrow::right, false));
}

// The gradient editor is the inspector's: the picked stop is what the pad edits.
TEST(PaintPicker, GradientStopsThroughTheInspectorsControls) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::gradient;
    d.gradient = redGreenBlue;
    PaintRig rig(d);
    EXPECT_TRUE(rig.shown<QWidget>("gradientControls"));
    EXPECT_TRUE(rig.shown<QToolButton>("gradientRemove")->isEnabled());

    struct Step {
        const char* button;
        std::vector<RGB> stops;
        int active;
    };
    // Reverse keeps the picked colour picked; add copies the picked stop after it; remove picks the one before.
    const std::vector<Step> steps{
        {"gradientReverse", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, 2},
        {"gradientAdd", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}}, 3},
        {"gradientRemove", {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, 2},
        {"gradientRemove", {{0, 0, 1}, {0, 1, 0}}, 1},
    };
    // Each row goes on from the result of the one before, so their order matters. Red starts
    // picked at 0, reversing takes it to 2, adding picks its copy at 3, and the two removals step
    // back to 2 and then 1.
    for (const Step& s : steps) {
        // The button is looked up anew each time, since a click may have replaced the controls.
        rig.shown<QToolButton>(s.button)->click();
        EXPECT_EQ(rig.draft.gradient.stops, s.stops) << s.button;
        EXPECT_EQ(rig.picker->activeStop(), s.active) << s.button;
    }
    EXPECT_FALSE(rig.shown<QToolButton>("gradientRemove")->isEnabled()) << "never below two stops";

    // A swatch colours the picked stop only.
    rig.shown<QAbstractButton>("swatch:White")->click();
    // Stop 1 was picked after the last removal, so green turns white and blue at stop 0 is
    // untouched.
    EXPECT_EQ(rig.draft.gradient.stops, (std::vector<RGB>{{0, 0, 1}, libraryColor("White")}));

    rig.chooseMenuItem("gradientDirection", "Center out");
    EXPECT_EQ(rig.draft.gradient.direction, ColorGradient::Direction::centerOut);
    EXPECT_EQ(rig.draft.gradient.style, ColorGradient::Style::blend) << "the direction alone";
    EXPECT_EQ(rig.shown<QToolButton>("gradientDirection")->text(), "Center out");
    EXPECT_EQ(rig.draft.mode, BuskDraft::ColorMode::gradient);
}

TEST(PaintPicker, PickingAStopOnTheBarHandsTheKeysToTheWheel) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::gradient;
    d.gradient = redGreenBlue;
    PaintRig rig(d);
    QWidget* bar = rig.shown<QWidget>("gradientStopBar");
    // The bar must be laid out with its stops well apart: at a width of 120 they sit near x 7, 60
    // and 113, so a click at 60 can only mean the middle one.
    ASSERT_GE(bar->width(), 120);
    const int edits = rig.edits;
    // Stop 2 of 3 sits in the middle of the bar.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 8));
    // The picked stop is read from the picker directly, without the settling that a lookup does,
    // so events are run here first.
    rig.settle();
    EXPECT_EQ(rig.picker->activeStop(), 1);
    EXPECT_EQ(rig.edits, edits) << "picking a stop changes nothing in the draft";
    ASSERT_TRUE(rig.wheel());
    EXPECT_TRUE(rig.wheel()->hasFocus());
    QTest::keyClick(rig.wheel(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(rig.draft.gradient.stops[0], (RGB{1, 0, 0}));
    // The last argument stands for Shift: true here, false for the plain arrow key in the wheel
    // drag test.
    EXPECT_EQ(rig.draft.gradient.stops[1], inspector::HueWheel::nudged({0, 1, 0}, inspector::HueWheel::Arrow::right, true));
    EXPECT_EQ(rig.draft.gradient.stops[2], (RGB{0, 0, 1}));
}

// A stop dragged along the bar takes its new place when let go, and stays picked; the bar under
// the hand stays for the whole drag.
TEST(PaintPicker, DraggingAStopMovesIt) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::gradient;
    d.gradient = redGreenBlue;
    PaintRig rig(d);
    struct Drag {
        int from;
        double toFraction;  // of the bar's width
        std::vector<RGB> stops;
        int active;
    };
    // The drags are chained too: each index refers to the order left by the row before, so red is
    // at 2 when the second drag starts.
    const std::vector<Drag> drags{
        {0, 1.0, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2},   // red to the end
        {2, 0.45, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, 1},  // back to the middle
        {1, 0.55, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, 1},  // let go where it was: only picked
    };
    for (const Drag& drag : drags) {
        QPointer<QWidget> bar = rig.shown<QWidget>("gradientStopBar");
        ASSERT_TRUE(bar);
        const int y = 8;
        // Turns a fraction of the bar into a point, leaving 7 pixels at each end: on a bar 120
        // wide, 0 gives x 7, 0.5 gives 60 and 1 gives 113.
        const auto at = [&](double fraction) { return QPoint(int(7 + fraction * (bar->width() - 14)), y); };
        // A copy, not a reference, so that a change to the draft during the move would show.
        const std::vector<RGB> before = rig.draft.gradient.stops;
        // With three stops, the index over 2.0 is the stop's fraction: 0, 0.5 or 1. An integer
        // division would send stop 1 to the start of the bar.
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at(drag.from / 2.0));
        QTest::mouseMove(bar, at((drag.from / 2.0 + drag.toFraction) / 2));
        ASSERT_EQ(rig.shown<QWidget>("gradientStopBar"), bar.data()) << "the bar under the hand stays";
        EXPECT_EQ(rig.draft.gradient.stops, before) << "nothing moves before it is let go";
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at(drag.toFraction));
        EXPECT_EQ(rig.draft.gradient.stops, drag.stops) << drag.from;
        EXPECT_EQ(rig.picker->activeStop(), drag.active) << drag.from;
    }
}

TEST(PaintPicker, AGradientWithoutStopsStartsWithThePickedColor) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::gradient;
    d.gradient.stops.clear();
    PaintRig rig(d);
    EXPECT_TRUE(rig.shown<QToolButton>("gradientAdd")->isEnabled());
    rig.shown<QToolButton>("gradientAdd")->click();
    rig.shown<QToolButton>("gradientReverse")->click();
    // Adding has no stop to copy and reversing has nothing to turn round, so both clicks must
    // leave the list empty even though the add button is enabled.
    EXPECT_TRUE(rig.draft.gradient.stops.empty()) << "nothing is written before a stop exists";
    rig.shown<QAbstractButton>("swatch:Blue")->click();
    // With no stop to recolour, the swatch creates the first one; from then on adding has
    // something to copy.
    ASSERT_EQ(rig.draft.gradient.stops.size(), 1u);
    rig.shown<QToolButton>("gradientAdd")->click();
    EXPECT_EQ(rig.draft.gradient.stops.size(), 2u);
}

TEST(PaintPicker, WhiteThroughTheInspectorsTemperatureControls) {
    BuskDraft d;
    d.mode = BuskDraft::ColorMode::white;
    // Set on purpose so that the last check can tell whether editing the white disturbed it.
    d.value = BuskValue::mix;
    PaintRig rig(d);
    EXPECT_EQ(rig.shown<QLabel>("kelvinReadout")->text(), "3200 K");
    rig.shown<QAbstractButton>("preset:Daylight")->click();
    EXPECT_EQ(rig.draft.kelvin, 5600);
    EXPECT_EQ(rig.shown<QLabel>("kelvinReadout")->text(), "5600 K");

    // A drag on the slider keeps the slider; the readout follows it.
    QPointer<QSlider> slider = rig.shown<QSlider>("kelvinSlider");
    // The signals are sent by hand to stand for a held slider, so the test needs no handle
    // position; the value changes between pressed and released count as the drag.
    emit slider->sliderPressed();
    // A slider reports only real changes of value, and the Daylight preset has just moved it off
    // this end, so 0 does reach the picker as 2000 K.
    slider->setValue(0);
    ASSERT_EQ(rig.shown<QSlider>("kelvinSlider"), slider.data()) << "the slider under the hand stays";
    EXPECT_EQ(rig.draft.kelvin, 2000);
    slider->setValue(1000);
    ASSERT_EQ(rig.shown<QSlider>("kelvinSlider"), slider.data());
    EXPECT_EQ(rig.draft.kelvin, 10000);
    EXPECT_EQ(rig.shown<QLabel>("kelvinReadout")->text(), "10000 K") << "the readout follows the slider";
    emit slider->sliderReleased();
    // Runs whatever the release has queued, so the readout is checked once more after the drag is
    // over.
    rig.settle();
    EXPECT_EQ(rig.shown<QLabel>("kelvinReadout")->text(), "10000 K");
    EXPECT_EQ(rig.draft.color, (RGB{1, 0, 0})) << "the colour is kept while the white is edited";
    EXPECT_EQ(rig.draft.value, BuskValue::mix);
}

}  // namespace lumora::paint_picker_test
