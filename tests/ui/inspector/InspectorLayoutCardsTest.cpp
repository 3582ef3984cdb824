// The inspector's layout cards (truss, mounting, stage beam), the shaped pixels with the cell-layout
// button, the look items of the selection menu, Line Up and the disabled pill, on the offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "engine/EngineRigs.h"
#include "engine/RigBuilders.h"
#include "fixtures/CellPlaces.h"
#include "fixtures/CellShapePreview.h"
#include "model/geometry/LengthUnit.h"
#include "model/show/SettingsStore.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/CellLayoutButton.h"
#include "ui/inspector/DisabledPill.h"
#include "ui/inspector/InspectorView.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/main/MainView.h"
#include "ui/shapes/CellShapeFields.h"
#include "ui/stage/MainViewState.h"
#include "ui/stage/StageToolbar.h"

using namespace lumora;

namespace {

// Sets both the number of red channels and the size of the shape, so the two agree. Texts such as
// "3, 10" and "this fixture has 13" in the tests below depend on it.
constexpr int kRingCells = 13;

// The zoom channel is what keeps this head out of the stage beam card, which takes fixed beams.
// Pan and tilt make it the mover that Line Up is tested with.
FixtureProfile zoomingHeadProfile() {
    using test::F;
    FixtureProfile p = test::named(test::profileOf({test::channel("dim", F::intensity), test::channel("pan", F::pan),
                                                    test::channel("tilt", F::tilt), test::channel("zoom", F::zoom)}),
                                   "head", FixtureKind::spot);
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    p.physical.beamMin = 10;
    p.physical.beamMax = 40;
    return p;
}

// Thirteen cells in rings of 1, 6 and 6... as the standard circle lays them out.
FixtureProfile ringProfile() {
    using test::F;
    std::vector<ChannelDef> channels{test::channel("dim", F::intensity)};
    // Cells count from 1, so the loop runs from r1 to r13 and the last cell is included.
    for (int c = 1; c <= kRingCells; ++c)
        channels.push_back(test::inCell(test::channel(qPrintable(QStringLiteral("r%1").arg(c)), F::red), c));
    FixtureProfile p = test::named(test::profileOf(channels), "ring", FixtureKind::effect);
    p.physical.shape = CellShape::standard(CellShape::Kind::circle, kRingCells);
    return p;
}

// Pars 1–3, a zooming head 4, a ring 5, and one truss across the stage with pars 1 and 2 on it.
struct LayoutRig : uitest::Window {
    // The order matters: the unit is set before the view exists, the truss is in the show before
    // fixtures are mounted on it, and the view is built last, over a finished rig.
    LayoutRig() {
        store().settings().setValue(QString::fromLatin1(lengthUnitKey), QStringLiteral("metric"));
        // This is a copy, so nothing below reaches the store until setShow.
        ShowFile show = store().show();
        for (const FixtureProfile& p : {test::parProfile(), zoomingHeadProfile(), ringProfile()}) show.profiles[p.id] = p;
        show.fixtures = {test::patched(1, "par", 1, 1), test::patched(2, "par", 1, 10), test::patched(3, "par", 1, 20),
                         test::patched(4, "head", 1, 40), test::patched(5, "ring", 1, 60)};
        Truss t;
        t.id = QUuid::createUuid();
        t.name = QStringLiteral("Overhead");
        // Six metres long, with its middle at x = 0; the truss test works out its expected ends
        // from this.
        t.start = {-3, 5, 0};
        t.end = {3, 5, 0};
        show.trusses = {t};
        truss = t.id;
        store().setShow(std::move(show));
        store().pushRig();
        store().mount({test::idOf(1), test::idOf(2)}, FixtureMount::onTruss(truss, MountSide::bottom));
        view = std::make_unique<InspectorView>(store(), &keys, undo);
        view->resize(340, 1400);
    }
    // Runs queued events and then rebuilds the view. Widgets found earlier may be gone afterwards,
    // so the tests look them up again.
    void settle() {
        QApplication::processEvents();
        view->rebuild();
    }
    // A missing widget fails the test but does not stop it, and null is returned. A call whose
    // result is unused is therefore a check that the widget exists; for one that should be absent,
    // use has, which records no failure.
    template <class W = QWidget>
    W* find(const QString& name) {
        W* w = view->widget()->findChild<W*>(name);
        EXPECT_TRUE(w) << qPrintable(name);
        return w;
    }
    bool has(const QString& name) { return view->widget()->findChild<QWidget*>(name) != nullptr; }
    // Gives a reference into the store and needs n to be patched. Copy the fixture to keep its
    // values from before an edit.
    const PatchedFixture& fixture(int n) { return *store().fixture(test::idOf(n)); }
    // Setting the text from code does not emit editingFinished, so it is emitted here to commit
    // the value. The field is not touched after settle.
    void type(const QString& field, const QString& text) {
        auto* line = find<QLineEdit>(field);
        line->setText(text);
        emit line->editingFinished();
        settle();
    }

    // Declared before the view, so it is ready when the constructor hands it over and outlives the
    // view's own destruction.
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    std::unique_ptr<InspectorView> view;
    QUuid truss;
};

TEST(InspectorLayoutCards, APickedTrussHasItsCardOnlyWhileTheLayoutIsEdited) {
    LayoutRig rig;
    // Picking the truss is not enough to bring up its card; layout editing has to be on as well.
    rig.store().setPickedTruss(rig.truss);
    rig.settle();
    EXPECT_FALSE(rig.has("card:truss"));

    rig.view->setEditingLayout(true);
    rig.settle();
    EXPECT_FALSE(rig.has("selectionHeader"));
    EXPECT_FALSE(rig.has("hint"));
    EXPECT_EQ(rig.find<QLabel>("riders")->text(), "2 fixtures on it");

    // Too short a length is ignored; a real one stretches it about its middle.
    rig.type("trussLength", "0.04");
    EXPECT_NEAR(rig.store().truss(rig.truss)->length(), 6, 1e-9);
    rig.type("trussLength", "3");
    EXPECT_NEAR(rig.store().truss(rig.truss)->length(), 3, 1e-9);
    // The middle stays at x = 0, so a length of 3 puts the start at -1.5.
    EXPECT_NEAR(rig.store().truss(rig.truss)->start.x, -1.5, 1e-9);
    // One end's coordinate alone.
    rig.type("y", "4");
    // Both ends began at y = 5. Moving one to 4 gives 4 + 5 = 9, whichever end the field belongs
    // to; moving both would give 8.
    EXPECT_NEAR(rig.store().truss(rig.truss)->start.y + rig.store().truss(rig.truss)->end.y, 9, 1e-9);

    QTest::mouseClick(rig.find<QPushButton>("selectRiders"), Qt::LeftButton);
    EXPECT_EQ(rig.store().selection(), (std::set<QUuid>{test::idOf(1), test::idOf(2)}));
    // Selecting the riders also lets go of the truss.
    EXPECT_EQ(rig.store().pickedTruss(), std::nullopt);
}

TEST(InspectorLayoutCards, TheMountingCardMovesAndTurnsTheSelection) {
    LayoutRig rig;
    // Fixture 1 hangs on the truss and fixture 3 does not, which is why the target reads "Several
    // places".
    rig.store().setSelection({test::idOf(1), test::idOf(3)});
    rig.view->setEditingLayout(true);
    rig.settle();
    auto* on = rig.find<QComboBox>("mountTarget");
    ASSERT_EQ(on->currentText(), "Several places");
    ASSERT_EQ(on->itemText(2), "The ground");
    // Changing a combo box's index from code does not emit activated, the signal a user's pick
    // sends, so the test emits it. The check above makes sure that index 2 is the ground.
    emit on->activated(2);
    rig.settle();
    for (int n : {1, 3})
        EXPECT_EQ(rig.store().effectiveMount(rig.fixture(n), rig.store().show().trusses).on, FixtureMount::On::ground);
    // Looked up again because settle has rebuilt the view.
    on = rig.find<QComboBox>("mountTarget");
    EXPECT_EQ(on->currentText(), "The ground");
    // Onto the member: from the ground they go on its first side.
    emit on->activated(on->findText("Overhead"));
    rig.settle();
    EXPECT_EQ(rig.store().effectiveMount(rig.fixture(3), rig.store().show().trusses),
              FixtureMount::onTruss(rig.truss, MountSide::bottom));
    // The choice of side has to be there once both fixtures are on the truss.
    rig.find<QWidget>("choice:Side");

    // A copy, so that before.yaw keeps the old value while the store changes.
    const PatchedFixture before = rig.fixture(1);
    rig.type("number:Rotation", "not a turn");
    EXPECT_EQ(rig.fixture(1).yaw, before.yaw);
    // Turns wrap round a full circle: 370 - 360 = 10 here, and 270 - 360 = -90 for the roll below.
    rig.type("number:Rotation", "370");
    EXPECT_DOUBLE_EQ(rig.fixture(1).yaw, 10);
    EXPECT_DOUBLE_EQ(rig.fixture(3).yaw, 10);
    rig.type("number:Roll", "270");
    EXPECT_DOUBLE_EQ(rig.fixture(3).roll, -90);
    // Two fixtures: align, no distribute.
    rig.find<QToolButton>("align:Left");
    EXPECT_FALSE(rig.has("distribute:Horizontally"));
}

TEST(InspectorLayoutCards, FixturesOnOneSideTypeTheirPlaceAndSpreadAlongIt) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(1), test::idOf(2)});
    rig.view->setEditingLayout(true);
    rig.settle();
    // Along a member several fixtures differ on purpose: no along field, and Spread Evenly.
    EXPECT_FALSE(rig.has("place:along"));
    rig.find<QWidget>("place:out");
    QTest::mouseClick(rig.find<QPushButton>("spreadEvenly"), Qt::LeftButton);
    // Fixtures 1 and 2 share a member and a side, so the frame of one serves to measure both.
    const MountFrame frame = rig.store().mountFrame(rig.fixture(1));
    ASSERT_TRUE(frame.range);
    const double span = frame.range->upper - frame.range->lower;
    std::vector<double> along{frame.place(rig.fixture(1).position).along, frame.place(rig.fixture(2).position).along};
    // Sorted because the test does not care which fixture ends up first.
    std::sort(along.begin(), along.end());
    // The outer two stop a tenth of the span short of its ends: on a range from 0 to 6 they would
    // sit at 0.6 and 5.4.
    EXPECT_NEAR(along[0], frame.range->lower + 0.1 * span, 1e-6);
    EXPECT_NEAR(along[1], frame.range->lower + 0.9 * span, 1e-6);

    // Typing one coordinate sets it for both; the note says when they differ.
    rig.settle();
    // The name belongs to a widget around the line edit, so the rig's type helper, which looks for
    // a named line edit, does not fit here.
    auto* out = rig.find<QWidget>("place:out")->findChild<QLineEdit*>();
    out->setText("0.5");
    emit out->editingFinished();
    rig.settle();
    for (int n : {1, 2}) EXPECT_NEAR(frame.place(rig.fixture(n).position).out, 0.5, 1e-6);
    // The note is empty because both now have the same place outwards.
    EXPECT_EQ(rig.find<QLabel>("placesNote")->text(), "");
}

TEST(InspectorLayoutCards, TheStageBeamCardDrawsFixedBeamsOnly) {
    LayoutRig rig;
    // A par with a fixed beam and a head with a zoom: the card must count and change the par
    // alone.
    rig.store().setSelection({test::idOf(3), test::idOf(4)});
    rig.view->setEditingLayout(true);
    rig.settle();
    auto* card = rig.find<QWidget>("card:stageBeam");
    EXPECT_TRUE(card->findChild<QToolButton*>("fold")->text().startsWith("Beam (1 of them)"));
    // With no override stored yet there is nothing to put back, so the button is absent.
    EXPECT_FALSE(rig.has("asItsType"));

    rig.find<LevelSlider>("slider:Spread")->moveTo(40);
    EXPECT_EQ(rig.fixture(3).beamAngle, 40);
    // The head is selected too, but the slider must leave it without an override.
    EXPECT_EQ(rig.fixture(4).beamAngle, std::nullopt);
    rig.settle();
    rig.find<QPushButton>("asItsType");
    // Back onto the type's own angle drops the override, and with it the button.
    rig.find<LevelSlider>("slider:Spread")->moveTo(25.3);
    EXPECT_EQ(rig.fixture(3).beamAngle, std::nullopt);
    // A value this small must leave the falloff empty instead of storing an override.
    rig.find<LevelSlider>("slider:Falloff")->moveTo(0.004);
    EXPECT_EQ(rig.fixture(3).beamFalloff, std::nullopt);
    rig.settle();
    EXPECT_FALSE(rig.has("asItsType"));

    // Only the head: no card at all.
    rig.store().setSelection({test::idOf(4)});
    rig.settle();
    EXPECT_FALSE(rig.has("card:stageBeam"));
    // The mounting card is still there, so the beam card is missing because of the head and not
    // because the inspector is empty.
    rig.find<QWidget>("card:mounting");
}

// The left button's press, drag or release, delivered straight to the widget.
void pointer(QWidget* w, QEvent::Type type, QPoint at) {
    // Follows Qt's rules for mouse events: a release no longer counts its own button as held, and
    // a move names no button of its own but still reports the left one as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(InspectorLayoutCards, ShapedPixelsGrabADotABoxOrAWholeRing) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(5)});
    rig.settle();
    auto* drawing = rig.find<QWidget>("pixelShape:5");
    // Works out the dots with the same shape and the widget's own rectangle, so that clicks can be
    // aimed at real cells.
    const CellShape shape = ringProfile().physical.shape->fitted(kRingCells);
    const FittedCells cells = flatPoints(shape, QRectF(drawing->rect()));
    ASSERT_EQ(cells.points.size(), size_t(kRingCells));
    // Points count from 0 and cells from 1, so index 6 is cell 7.
    const QPoint seventh = cells.points[6].toPoint();

    QTest::mouseClick(drawing, Qt::LeftButton, Qt::NoModifier, seventh);
    EXPECT_EQ(rig.store().cellSelection(), (std::set<CellRef>{{test::idOf(5), 7}}));

    std::set<CellRef> ring;
    for (int c : group(shape, 7)) ring.insert(CellRef{test::idOf(5), c});
    // A ring of one cell would make the double click look just like the single click before it.
    ASSERT_GT(ring.size(), 1u);
    QTest::mouseDClick(drawing, Qt::LeftButton, Qt::NoModifier, seventh);
    EXPECT_EQ(rig.store().cellSelection(), ring);

    // Shift-click on a grabbed dot lets go of it alone.
    QTest::mouseClick(drawing, Qt::LeftButton, Qt::ShiftModifier, seventh);
    ring.erase(CellRef{test::idOf(5), 7});
    EXPECT_EQ(rig.store().cellSelection(), ring);

    // A box over every dot grabs them all; the drawing under the pointer stays through the drag.
    drawing = rig.find<QWidget>("pixelShape:5");
    // A QPointer turns null when its widget is destroyed, so the check after the first move shows
    // whether the drag has replaced the drawing.
    QPointer<QWidget> held = drawing;
    QPointF far(0, 0);
    for (const QPointF& p : cells.points) far = QPointF(std::max(far.x(), p.x()), std::max(far.y(), p.y()));
    // The furthest dot centres plus the radius and one pixel, so the box closes outside the last
    // dots.
    const QPoint corner = (far + QPointF(cells.radius + 1, cells.radius + 1)).toPoint();
    pointer(drawing, QEvent::MouseButtonPress, QPoint(0, 0));
    pointer(drawing, QEvent::MouseMove, corner / 2);
    // Gives a queued rebuild its chance to run in the middle of the drag, where losing the widget
    // would cut the gesture short.
    QApplication::processEvents();
    ASSERT_TRUE(held);
    pointer(drawing, QEvent::MouseMove, corner);
    pointer(drawing, QEvent::MouseButtonRelease, corner);
    EXPECT_EQ(rig.store().cellSelection().size(), size_t(kRingCells));
    // Picking cells is no look edit: nothing to undo.
    EXPECT_FALSE(rig.undo->canUndo());
}

TEST(InspectorLayoutCards, TheCellLayoutButtonChangesTheTypeForTheShow) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(5)});
    rig.settle();
    auto* button = rig.find<CellLayoutButton>("cellLayout");
    EXPECT_EQ(button->text(), "Circle…");
    QFrame* popover = button->openPopover();
    auto* choice = popover->findChild<SegmentedPicker*>("cellsAreIn");
    ASSERT_TRUE(choice);
    // Segment 1 is the grid. Thirteen cells start at 4 columns, and the shape is cleared because a
    // grid takes its place.
    emit choice->chosen(1);
    EXPECT_EQ(rig.store().show().profiles.at("ring").physical.columns, 4);
    EXPECT_EQ(rig.store().show().profiles.at("ring").physical.shape, std::nullopt);
    // Queued changes to the popover have to finish before its LED field is looked up.
    QApplication::processEvents();
    auto* leds = popover->findChild<QSpinBox*>("ledsPerCell");
    ASSERT_TRUE(leds);
    leds->setValue(3);
    EXPECT_EQ(rig.store().show().profiles.at("ring").physical.ledsPerCell, 3);
    popover->close();
}

TEST(InspectorMenus, TheSelectionMenuCopiesAndPastesLooks) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(1)});
    rig.settle();
    auto* menu = rig.find<QToolButton>("selectionMenu")->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    // Emits aboutToShow before each search, so the actions are as fresh as when a user opens the
    // menu. Ask for an action again rather than keeping its pointer, since the next call may
    // refill the menu. Null means that no action has this title.
    const auto action = [&](const QString& title) -> QAction* {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text() == title) return a;
        return nullptr;
    };
    ASSERT_TRUE(action("Copy Look"));
    ASSERT_TRUE(action("Paste Look"));
    // Nothing has been copied yet, so the item is offered but disabled.
    EXPECT_FALSE(action("Paste Look")->isEnabled());
    action("Copy Look")->trigger();
    EXPECT_TRUE(rig.store().copied().has_value());
    EXPECT_TRUE(action("Paste Look")->isEnabled());
    EXPECT_TRUE(action("Paste Only"));
}

TEST(InspectorMenus, LineUpIsOfferedForOneMoverAndCallsTheSheet) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(4)});
    rig.settle();
    // One mover is selected, yet the button stays disabled until setLineUp supplies something to
    // call.
    EXPECT_FALSE(rig.find<QPushButton>("lineUp")->isEnabled());
    std::vector<QUuid> asked;
    rig.view->setLineUp([&](const QUuid& id) { asked.push_back(id); });
    rig.settle();
    QTest::mouseClick(rig.find<QPushButton>("lineUp"), Qt::LeftButton);
    EXPECT_EQ(asked, std::vector<QUuid>{test::idOf(4)});

    // A second head makes two movers. The position card stays and Line Up goes, since it works on
    // a single one.
    ShowFile show = rig.store().show();
    PatchedFixture second = test::patched(6, "head", 2, 1);
    show.fixtures.push_back(second);
    rig.store().setShow(std::move(show));
    rig.store().setSelection({test::idOf(4), test::idOf(6)});
    rig.settle();
    rig.find<QWidget>("card:position");
    EXPECT_FALSE(rig.has("lineUp"));
}

TEST(DisabledPillView, CountsTheDisabledAndOffersThemBack) {
    LayoutRig rig;
    DisabledPill pill(rig.store());
    EXPECT_TRUE(pill.isHidden());
    rig.store().setDisabled(true, {test::idOf(2), test::idOf(3)});
    EXPECT_TRUE(pill.toolTip().startsWith("Disabled: dark, their DMX held, until enabled again.\n2 · Fixture 2\n3 · Fixture 3"));
    // Called directly because the test never opens the menu.
    pill.fillMenu();
    QStringList titles;
    for (QAction* a : pill.menu()->actions()) titles << a->text();
    // The tests below trigger by position in this list: 1 is Select Them and 4 is fixture 3, with
    // the untitled entry at 2 counted.
    EXPECT_EQ(titles, (QStringList{"Enable All", "Select Them", "", "Enable 2 · Fixture 2", "Enable 3 · Fixture 3"}));
    pill.menu()->actions()[1]->trigger();
    EXPECT_EQ(rig.store().selection(), (std::set<QUuid>{test::idOf(2), test::idOf(3)}));
    pill.menu()->actions()[4]->trigger();
    // A disabled fixture is one with held set. Enabling fixture 3 must leave fixture 2 as it was.
    EXPECT_FALSE(rig.fixture(3).held.has_value());
    EXPECT_TRUE(rig.fixture(2).held.has_value());
    rig.store().setLocked(true);
    EXPECT_FALSE(pill.isEnabled());
}

TEST(DisabledPillView, TheMainWindowShowsItOnlyWhileTheLayoutIsEdited) {
    LayoutRig rig;
    rig.store().setDisabled(true, {test::idOf(1)});
    MainView view(rig.env, true);
    view.resize(1440, 900);
    ASSERT_TRUE(view.disabledPill());
    // The window is never shown, so isVisible would be false either way; isHidden tells whether
    // the pill itself was hidden.
    EXPECT_FALSE(view.disabledPill()->isHidden());
    view.state()->setEditingLayout(false);
    EXPECT_TRUE(view.disabledPill()->isHidden());
    view.state()->setEditingLayout(true);
    EXPECT_FALSE(view.disabledPill()->isHidden());
    // Layout editing is still on here, so the pill hides because no fixture is left disabled.
    rig.store().enableAll();
    EXPECT_TRUE(view.disabledPill()->isHidden());
}

}  // namespace

TEST(InspectorLayoutCards, TheCellLayoutPopoverEditsTheShapeOneUndoStepAnEdit) {
    LayoutRig rig;
    rig.store().setSelection({test::idOf(5)});
    rig.settle();
    QFrame* frame = rig.find<CellLayoutButton>("cellLayout")->openPopover();
    auto* popover = dynamic_cast<CellLayoutPopover*>(frame);
    ASSERT_TRUE(popover);
    // Returns a copy read anew at each call. It needs the profile to have a shape, so it must not
    // be used after a switch to a row or a grid.
    const auto stored = [&] { return *rig.store().show().profiles.at("ring").physical.shape; };
    // Searches the popover, where the rig's helper searches the inspector, and does not rebuild
    // the view. A missing field ends this lambda but not the test around it.
    const auto type = [&](const char* name, const QString& text) {
        auto* field = popover->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(field) << name;
        field->setText(text);
        emit field->editingFinished();
        QApplication::processEvents();
    };
    CellShapeFields* fields = popover->shapeFields();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->label(shapes::ShapeRow::runs), "Rings, from the middle out");
    EXPECT_EQ(popover->findChild<QLineEdit*>("shapeAcross")->text(), "0.60 m");
    EXPECT_EQ(fields->footerText(), QString());

    const CellShape before = stored();
    // A space separates runs as well as a comma does; the field then shows its own form, "4, 9".
    type("shapeRuns", "4 9");
    EXPECT_EQ(stored().runs, std::vector<int>({4, 9}));
    EXPECT_EQ(popover->findChild<QLineEdit*>("shapeRuns")->text(), "4, 9");
    // Runs that miss the type's cells are kept, and the footer says so.
    type("shapeRuns", "4, 5");
    EXPECT_EQ(fields->footerText(), "That’s 9 cells; this fixture has 13. Until they match, the rings are worked out from the 13.");
    EXPECT_TRUE(fields->footerWarns());
    // A run of 0 is refused as a whole: the stored runs stay, and the field goes back to them.
    type("shapeRuns", "0, 5");
    EXPECT_EQ(stored().runs, std::vector<int>({4, 5}));
    EXPECT_EQ(popover->findChild<QLineEdit*>("shapeRuns")->text(), "4, 5");
    // The diameter stops at 60 metres, so 75 is stored as 60.
    type("shapeAcross", "75");
    EXPECT_EQ(stored().diameter, 60);
    // Three undos for "4 9", "4, 5" and the diameter. The refused "0, 5" must have left no step,
    // or the shape would not be back at its start.
    rig.undo->undo();
    rig.undo->undo();
    rig.undo->undo();
    QApplication::processEvents();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(popover->findChild<QLineEdit*>("shapeRuns")->text(), "3, 10");

    // A cone: its own rows, its angles clamped; each edit undoes on its own.
    emit popover->findChild<SegmentedPicker*>("cellsAreIn")->chosen(4);
    QApplication::processEvents();
    // The old fields belonged to the circle, so they are fetched again after the change of kind.
    fields = popover->shapeFields();
    ASSERT_TRUE(fields);
    EXPECT_EQ(stored().kind, CellShape::Kind::cone);
    EXPECT_EQ(fields->label(shapes::ShapeRow::cellOneIs), "Cell 1 is");
    EXPECT_EQ(fields->field(shapes::ShapeRow::runs), nullptr);  // the type's cells are fixed
    // Five degrees is raised to the least sweep, 10. The start row is then labelled by its middle.
    type("shapeAround", "5");
    EXPECT_EQ(stored().sweep, 10);
    EXPECT_EQ(fields->label(shapes::ShapeRow::start), "Middle at");
    type("shapeTurns", "0.1");
    EXPECT_EQ(stored().turns, 0.25);
    rig.undo->undo();
    // The undo takes back the turns, from 0.25 to the cone's starting 3, and leaves the sweep edit
    // before it alone.
    EXPECT_EQ(stored().turns, 3);
    EXPECT_EQ(stored().sweep, 10);
    rig.undo->redo();
    EXPECT_EQ(stored().turns, 0.25);
    popover->close();
}

TEST(InspectorLayoutCards, TheShapeFieldsShowLengthsInTheUnitInForce) {
    LayoutRig rig;
    // Replaces the metric setting made by the rig, before the popover is opened.
    setLengthUnit(rig.store().settings(), LengthUnit::imperial);
    rig.store().setSelection({test::idOf(5)});
    rig.settle();
    QFrame* popover = rig.find<CellLayoutButton>("cellLayout")->openPopover();
    auto* across = popover->findChild<QLineEdit*>("shapeAcross");
    ASSERT_TRUE(across);
    EXPECT_EQ(across->text(), feetAndInches(0.6));
    across->setText("6 ft");
    emit across->editingFinished();
    // The profile keeps metres whatever unit is shown: 6 × 0.3048 = 1.8288.
    EXPECT_NEAR(rig.store().show().profiles.at("ring").physical.shape->diameter, 1.8288, 1e-9);
    popover->close();
}
