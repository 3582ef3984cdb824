/*
 * Drives the real screens editor against a show store and reads the outcome from both sides: what
 * the layout holds and what the widgets show. A test fills the store, opens the sheet on an item,
 * works a control and then looks at the stored layout, the selection and the undo history. A
 * stored change makes the sheet rebuild its detail through the event loop, so tests run
 * processEvents and look their widgets up again before the next step. Small lookup helpers serve
 * this, and they return null when another kind of detail is shown. Some tests also save pictures
 * of the widgets.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "fixtures/BuiltInProfiles.h"
#include "model/geometry/LengthUnit.h"
#include "model/screens/ScreenTemplate.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/CommitFields.h"
#include "ui/kit/CompactLabel.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/screens/LookOutputPictures.h"
#include "ui/screens/OutputIdleRows.h"
#include "ui/screens/editor/AngleColumnsForm.h"
#include "ui/screens/editor/AreaPlacementRow.h"
#include "ui/screens/editor/AreaRow.h"
#include "ui/screens/editor/CanvasAreasView.h"
#include "ui/screens/editor/CanvasDetail.h"
#include "ui/screens/editor/EdgeColumnsRow.h"
#include "ui/screens/editor/PlacementSection.h"
#include "ui/screens/editor/DeviceFields.h"
#include "ui/screens/editor/InputDetail.h"
#include "ui/screens/editor/OutputDetail.h"
#include "ui/screens/editor/OutputFeedSection.h"
#include "ui/screens/editor/SliceRow.h"
#include "ui/screens/editor/ScreensEditor.h"
#include "ui/screens/editor/StartPicker.h"
#include "ui/stage/MainViewState.h"
#include "ui/stage/StageToolbar.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"

using namespace lumora;

namespace {

// Searches the whole tree below the widget, hidden labels included, since findChildren doesn't
// look at visibility.
QStringList labelTexts(const QWidget* w) {
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty()) texts << l->text();
    return texts;
}

// Matches the full text of one label, not a part of it. A null widget counts as not showing the
// text, so a missing detail fails the expectation instead of crashing.
bool showsText(const QWidget* w, const QString& text) { return w && labelTexts(w).contains(text); }

// A canvas with an area of no size and an output whose slice names no canvas: one problem each.
void troubledLayout(ShowStore& store) {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Wall";
    wall.size = {1920, 1080};
    // Its rect is left at the default, which is what gives it no size.
    ScreenArea flat;
    flat.id = "flat";
    flat.name = "Flat";
    wall.areas.push_back(flat);
    ScreenOutput out;
    out.id = "clean";
    out.name = "Clean";
    out.size = {1920, 1080};
    out.slices.push_back(ScreenSlice{.canvas = "gone"});
    store.setScreens({wall}, {out}, {});
}

// The sheet is declared after the window and so is destroyed first, while the store it works on
// still exists.
struct ScreensSheet : ::testing::Test {
    uitest::Window w;
    std::unique_ptr<ScreensEditor> sheet;
    std::vector<ScreenTemplate> asked;
    bool answer = true;

    // Builds a sheet on the current store, so the layout must be filled before this call if the
    // opening state matters. The confirmation is replaced by a recorder that notes the template
    // asked for and replies with `answer`, so no dialog blocks the test.
    ScreensEditor& open(std::optional<ScreensItem> selection = std::nullopt) {
        sheet = std::make_unique<ScreensEditor>(w.store(), std::move(selection));
        sheet->confirmReplacing = [this](ScreenTemplate t) {
            asked.push_back(t);
            return answer;
        };
        sheet->show();
        return *sheet;
    }
    ShowStore& store() { return w.store(); }
    // A reference into the live show: it follows every change. Tests that compare before and after
    // take a copy first.
    const ScreenLayout& layout() { return w.store().show().screens; }
    void chooseStartOver(ScreenTemplate t) {
        // Relies on the menu listing Empty first and the video wall second, the same order as the
        // templates.
        const auto actions = sheet->startOverButton()->menu()->actions();
        actions[t == ScreenTemplate::empty ? 0 : 1]->trigger();
    }
};

}  // namespace

TEST(ScreensEditorOpening, TheScreensButtonOpensTheSheetOverTheWindow) {
    uitest::Window w;
    MainViewState state;
    QWidget window;
    // The window is the toolbar's parent and deletes it, and it's declared last so that it goes
    // before the state and environment the toolbar was given.
    auto* bar = new StageToolbar(w.env, &state, &window);
    window.resize(1200, 800);
    window.show();
    state.setEditingLayout(true);
    bar->screensButton()->click();
    EXPECT_TRUE(bar->editingScreens());
    const auto sheets = window.findChildren<ScreensEditor*>();
    // The sheet is found as a child of the window, which shows that it opened over it; the count
    // must hold before the list is indexed.
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_TRUE(sheets[0]->isVisible());
    EXPECT_EQ(sheets[0]->selection(), std::nullopt);
    sheets[0]->doneButton()->click();
    EXPECT_FALSE(bar->editingScreens());
}

TEST_F(ScreensSheet, AShowWithNoScreensOpensOnTheStartPicker) {
    open();
    ASSERT_NE(sheet->startPicker(), nullptr);
    // isHidden reads the button's own flag, so it doesn't depend on whether the windows around it
    // are on screen.
    EXPECT_TRUE(sheet->startOverButton()->isHidden());
    EXPECT_TRUE(showsText(sheet.get(), "Nothing set up yet."));
    const auto cards = static_cast<StartPicker*>(sheet->startPicker())->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]->accessibleName(), "Empty");
    EXPECT_EQ(cards[1]->accessibleName(), "Video wall with confidence and lower thirds");
}

TEST_F(ScreensSheet, PickingEmptyShowsTheSectionsAndTheEmptyPane) {
    open();
    auto* cards = static_cast<StartPicker*>(sheet->startPicker());
    // Anywhere on the card, right of its text included.
    QWidget* card = cards->cards()[0];
    // Six pixels in from the right edge, at half height, which is past the text, so the card as a
    // whole has to take the click.
    uitest::clickAt(card, QPoint(card->width() - 6, card->height() / 2));
    EXPECT_TRUE(sheet->started());
    EXPECT_EQ(sheet->startPicker(), nullptr);
    EXPECT_NE(sheet->addButton(ScreensItem::Kind::canvas), nullptr);
    EXPECT_NE(sheet->addButton(ScreensItem::Kind::input), nullptr);
    // Started but empty: the sections and their add buttons are there, with no rows in them yet.
    EXPECT_TRUE(sheet->rows().empty());
    EXPECT_TRUE(showsText(sheet->detail(), "Add a canvas to start: a picture plane, like the video wall."));
    EXPECT_TRUE(showsText(sheet.get(), "Nothing set up yet."));
    EXPECT_EQ(layout().revision, 0);  // nothing changed in the show
}

TEST_F(ScreensSheet, PickingTheVideoWallSelectsItsWallCanvas) {
    open();
    QWidget* card = static_cast<StartPicker*>(sheet->startPicker())->cards()[1];
    // Unlike Empty, this pick stores a layout, so the revision moves on and the wall gets both a
    // row and the selection.
    uitest::clickAt(card, QPoint(card->width() - 6, 8));
    ASSERT_NE(layout().canvas("wall"), nullptr);
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("wall"));
    EXPECT_GT(layout().revision, 0);
    ASSERT_NE(sheet->row(ScreensItem::ofCanvas("wall")), nullptr);
    EXPECT_FALSE(sheet->startOverButton()->isHidden());
}

TEST_F(ScreensSheet, NewCanvasesAreScreenThenScreen2AndEachIsSelected) {
    open();
    // Picks the template directly; without it the picker would stand in place of the add buttons.
    sheet->startFrom(ScreenTemplate::empty);
    sheet->addButton(ScreensItem::Kind::canvas)->click();
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("screen"));
    // The id "screen" is taken by now, so the second canvas gets the first free number, which is
    // 2.
    sheet->addButton(ScreensItem::Kind::canvas)->click();
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("screen-2"));
    ASSERT_EQ(layout().canvases.size(), 2u);
    EXPECT_EQ(layout().canvases[1].size, (ScreenSize{1920, 1080}));
    sheet->addButton(ScreensItem::Kind::output)->click();
    ASSERT_EQ(layout().outputs.size(), 1u);
    EXPECT_EQ(layout().outputs[0].device.kind, ScreenDevice::Kind::display);
    // The id is read back from the layout, so the test doesn't depend on what a new output is
    // called.
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput(layout().outputs[0].id));
    sheet->addButton(ScreensItem::Kind::input)->click();
    ASSERT_EQ(layout().inputs.size(), 1u);
    EXPECT_EQ(layout().inputs[0].device.kind, ScreenDevice::Kind::deckLink);
    EXPECT_EQ(sheet->rows().size(), 4u);
}

TEST_F(ScreensSheet, OpenedWithNoSelectionShowsTheFirstCanvasWithoutSelectingItsRow) {
    troubledLayout(store());
    open();
    // Showing and selecting are separate: the detail falls back to the first canvas while the
    // selection stays empty.
    EXPECT_EQ(sheet->selection(), std::nullopt);
    ASSERT_NE(sheet->detail(), nullptr);
    auto* canvas = sheet->detail()->findChild<CanvasDetail*>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->nameField()->text(), "Wall");
    EXPECT_EQ(canvas->idField()->text(), "wall");
    sheet->row(ScreensItem::ofOutput("clean"))->click();
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("clean"));
}

TEST_F(ScreensSheet, ProblemRowsSelectTheCanvasOfAnAreaAndTheOutputOfASlice) {
    troubledLayout(store());
    open();
    ASSERT_EQ(sheet->problemRows().size(), 2u);
    EXPECT_TRUE(showsText(sheet.get(), "2 problems"));
    // The rows follow the layout's order, canvases before outputs, so row 1 is the slice's problem
    // and row 0 the area's. Clicking 1 first makes both clicks change the selection.
    sheet->problemRows()[1]->click();
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("clean"));
    sheet->problemRows()[0]->click();
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("wall"));
    // The canvas detail receives its area's problem.
    EXPECT_TRUE(showsText(sheet->detail(), "\u201CFlat\u201D has no size."));
}

TEST_F(ScreensSheet, StartingOverFromEmptyBringsTheStartPickerBack) {
    troubledLayout(store());
    open(ScreensItem::ofOutput("clean"));
    // The confirmation is answered with yes here, so the layout is emptied. Starting over with
    // Empty also forgets that anything was started, and that brings the picker back.
    chooseStartOver(ScreenTemplate::empty);
    ASSERT_EQ(asked, std::vector<ScreenTemplate>{ScreenTemplate::empty});
    EXPECT_TRUE(ScreensEditorRules::nothingSetUp(layout()));
    EXPECT_EQ(sheet->selection(), std::nullopt);
    EXPECT_NE(sheet->startPicker(), nullptr);
}

TEST_F(ScreensSheet, CancellingTheConfirmationChangesNothing) {
    troubledLayout(store());
    open(ScreensItem::ofOutput("clean"));
    // A copy, since layout() returns a reference that would compare equal to itself whatever
    // happened.
    const ScreenLayout before = layout();
    answer = false;
    chooseStartOver(ScreenTemplate::videoWall);
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("clean"));
}

TEST_F(ScreensSheet, RemovingTheLastRecordKeepsTheSectionsOnceATemplateWasPicked) {
    open();
    sheet->startFrom(ScreenTemplate::empty);
    sheet->addButton(ScreensItem::Kind::input)->click();
    // Empties the show behind the sheet's back, as an undo or another window might. The sheet
    // still remembers that a template was picked, so it shows the empty pane and not the picker.
    store().setScreens({}, {}, {});
    EXPECT_EQ(sheet->startPicker(), nullptr);
    EXPECT_TRUE(showsText(sheet->detail(), "Add a canvas to start: a picture plane, like the video wall."));
}

TEST_F(ScreensSheet, TheNameFieldCommitsTrimmedNamesToTheStore) {
    troubledLayout(store());
    open(ScreensItem::ofCanvas("wall"));
    auto* field = sheet->detail()->findChild<CanvasDetail*>()->nameField();
    field->setFocus();
    // Selecting everything first makes the typed text replace the old name instead of adding to
    // it.
    field->selectAll();
    QTest::keyClicks(field, "  Back Wall  ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(layout().canvas("wall")->name, "Back Wall");
    EXPECT_TRUE(sheet->isVisible());  // Return in a field doesn't close the sheet
    // Lets the waiting rebuild run. The old field may be gone afterwards, so the new one is looked
    // up before its text is read.
    QApplication::processEvents();
    auto* redrawn = sheet->detail()->findChild<CanvasDetail*>()->nameField();
    EXPECT_EQ(redrawn->text(), "Back Wall");
}

TEST_F(ScreensSheet, ReturnPressesDone) {
    open();
    // With the focus on the sheet and not in a field, Return goes to the default button, and the
    // dialog ends as accepted.
    sheet->setFocus();
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ScreensSheet, SnapshotTheStartPickerAndTheWall) {
    // Has to outlive every save below, since the folder may lie inside it and is removed with it.
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    open();
    sheet->grab().save(folder + "/screens-editor-start.png");
    sheet->startFrom(ScreenTemplate::videoWall);
    // The detail must be rebuilt before the grab, or the picture would still show the previous
    // item.
    QApplication::processEvents();
    const QPixmap wall = sheet->grab();
    EXPECT_FALSE(wall.isNull());
    wall.save(folder + "/screens-editor-wall.png");
    ASSERT_FALSE(layout().outputs.empty());
    sheet->setSelection(ScreensItem::ofOutput(layout().outputs[1].id));
    QApplication::processEvents();
    sheet->grab().save(folder + "/screens-editor-output.png");
    sheet->setSelection(ScreensItem::ofCanvas(layout().canvases.at(0).id));
    QApplication::processEvents();
    sheet->grab().save(folder + "/screens-editor-canvas.png");
    sheet->setSelection(ScreensItem::ofInput(layout().inputs.at(0).id));
    QApplication::processEvents();
    sheet->grab().save(folder + "/screens-editor-input.png");
}

namespace {

// Two canvases, an output showing "wall", and a live backdrop on the wall.
void twoCanvases(ShowStore& store) {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Wall";
    wall.size = {1920, 1080};
    // Copied from the wall, so both canvases are 1920 x 1080 and differ only in id and name.
    ScreenCanvas side = wall;
    side.id = "side";
    side.name = "Side";
    ScreenOutput out;
    out.id = "clean";
    out.name = "Clean";
    out.size = {1920, 1080};
    out.slices.push_back(ScreenSlice{.canvas = "wall"});
    store.setScreens({wall, side}, {out}, {});
}

// Looks the detail up afresh on each call, because a rebuild replaces it. Null when nothing is
// shown or when the shown item isn't a canvas.
CanvasDetail* canvasDetail(ScreensEditor& sheet) {
    return sheet.detail() ? sheet.detail()->findChild<CanvasDetail*>() : nullptr;
}

}  // namespace

TEST_F(ScreensSheet, ANewCanvasIDCarriesTheSlicesAndKeepsTheCanvasShown) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    // The typed text becomes "front-wall". The slice that named "wall" has to follow in the same
    // change, or it would point at a canvas that no longer exists, and so does the selection.
    canvasDetail(*sheet)->changeID("Front Wall!");
    ASSERT_NE(layout().canvas("front-wall"), nullptr);
    EXPECT_EQ(layout().canvas("wall"), nullptr);
    EXPECT_EQ(layout().outputs[0].slices[0].canvas, "front-wall");
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("front-wall"));
    EXPECT_EQ(canvasDetail(*sheet)->idField()->text(), "front-wall");
}

TEST_F(ScreensSheet, ATakenCanvasIDIsRefusedAndTheFieldShowsTheOldOne) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("side"));
    const ScreenLayout before = layout();
    auto* field = canvasDetail(*sheet)->idField();
    field->setFocus();
    field->selectAll();
    // "WALL" becomes "wall", which the other canvas holds. A canvas id is refused in that case,
    // where an output's or input's would get a number added.
    QTest::keyClicks(field, "WALL");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(layout(), before);
    // Nothing was stored, so there was no rebuild and the same field can still be read; it has
    // gone back to the old id.
    EXPECT_EQ(field->text(), "side");
    EXPECT_EQ(sheet->selection(), ScreensItem::ofCanvas("side"));
}

TEST_F(ScreensSheet, TypedSizesAreHeldAndRoundedToWholePixels) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    struct Case {
        const char* typed;
        qint64 width;
    };
    // The order matters: "nan" is no usable size and leaves the width alone, so it expects the
    // 65,536 that the case before it stored.
    const Case cases[] = {{"0", 1}, {"-5", 1}, {"1919.5", 1920}, {"1920.4", 1920}, {"1e12", 65'536}, {"nan", 65'536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Looked up again in each round, since the previous commit led to a rebuild.
        auto* field = canvasDetail(*sheet)->widthField();
        field->setText(c.typed);
        field->commit();
        QApplication::processEvents();
        EXPECT_EQ(layout().canvas("wall")->size.width, c.width);
    }
}

TEST_F(ScreensSheet, KeyBlueAndBlackSetTheBackground) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    canvasDetail(*sheet)->keyBlueButton()->click();
    EXPECT_EQ(layout().canvas("wall")->background, (ScreenColor{0, 0, 1, 1}));
    // Each button belongs to a detail that the last change replaces, so the rebuild runs before
    // the next one is looked up.
    QApplication::processEvents();
    canvasDetail(*sheet)->blackButton()->click();
    EXPECT_EQ(layout().canvas("wall")->background, (ScreenColor{0, 0, 0, 1}));
    QApplication::processEvents();
    canvasDetail(*sheet)->backdropBox()->click();
    EXPECT_FALSE(layout().canvas("wall")->backdrop);
}

TEST_F(ScreensSheet, RemovingACanvasIsOneClickAndOneUndoStepWithItsSlices) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    const ScreenLayout before = layout();
    // No question is asked: the canvas and the slices showing it go at once, and the selection is
    // cleared because it named the canvas.
    canvasDetail(*sheet)->removeButton()->click();
    EXPECT_EQ(layout().canvas("wall"), nullptr);
    EXPECT_TRUE(layout().outputs[0].slices.empty());
    EXPECT_EQ(sheet->selection(), std::nullopt);
    QApplication::processEvents();
    ASSERT_NE(canvasDetail(*sheet), nullptr);  // the first remaining canvas
    EXPECT_EQ(canvasDetail(*sheet)->idField()->text(), "side");
    auto history = store().history();
    ASSERT_TRUE(history->canUndo());
    EXPECT_EQ(history->undoName(), "Remove Canvas");
    history->undo();
    // The two lists are compared rather than the whole layout, which leaves the revision out of
    // it. One undo has to bring back the canvas and the slice together.
    EXPECT_EQ(layout().canvases, before.canvases);
    EXPECT_EQ(layout().outputs, before.outputs);
    history->redo();
    EXPECT_EQ(layout().canvas("wall"), nullptr);
}

namespace {

Backdrop backdropOn(const QString& canvas) {
    Backdrop b;
    b.canvas = canvas;
    return b;
}

// A canvas, two outputs ("clean" shows the wall) and live backdrops aimed at each output.
void twoOutputs(ShowStore& store) {
    // Builds on the two canvases, so "clean" already has its slice and the added output starts
    // with none.
    twoCanvases(store);
    ScreenOutput main;
    main.id = "main-wall";
    main.name = "Main";
    main.size = {1920, 1080};
    ScreenLayout l = store.show().screens;
    l.outputs.push_back(main);
    store.setScreens(l.canvases, l.outputs, l.inputs);
    // A target written "output:" plus an id aims at an output, while a bare id such as "wall" aims
    // at a canvas. One of each kind lets a test see that only the right ones change.
    store.changeShow([](ShowFile& s) {
        s.live.backdrops = {backdropOn("output:clean"), backdropOn("output:main-wall"), backdropOn("wall")};
    });
}

OutputDetail* outputDetail(ScreensEditor& sheet) {
    return sheet.detail() ? sheet.detail()->findChild<OutputDetail*>() : nullptr;
}

QStringList liveTargets(ShowStore& store) {
    QStringList t;
    for (const Backdrop& b : store.show().live.backdrops) t << b.canvas;
    // Sorted so that the comparison rests on which targets there are and not on how they are
    // stored.
    t.sort();  // the look keeps its backdrops in target order
    return t;
}

}  // namespace

TEST_F(ScreensSheet, AnOutputsNewIDIsMadeUniqueAndItsLooksFollow) {
    twoOutputs(store());
    open(ScreensItem::ofOutput("clean"));
    const qint64 revision = layout().revision;
    // "Main Wall!" becomes "main-wall", which the other output has, so this one gets
    // "main-wall-2". The backdrop aimed at "output:clean" must move to the new id, while the one
    // on "output:main-wall" stays.
    outputDetail(*sheet)->changeID("Main Wall!");
    ASSERT_NE(layout().output("main-wall-2"), nullptr);
    EXPECT_EQ(layout().output("clean"), nullptr);
    // Exactly one step, so the rename isn't split into several layout changes.
    EXPECT_EQ(layout().revision, revision + 1);
    EXPECT_EQ(liveTargets(store()), (QStringList{"output:main-wall", "output:main-wall-2", "wall"}));
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("main-wall-2"));
}

TEST_F(ScreensSheet, ReturnInATypedFieldCommitsItAndKeepsTheSheetOpen) {
    twoOutputs(store());
    open(ScreensItem::ofOutput("main-wall"));
    // A field only gets the real keyboard focus in the active window, and the key handling under
    // test depends on it.
    QApplication::setActiveWindow(sheet.get());
    CommitField* id = outputDetail(*sheet)->idField();
    id->setFocus();
    id->selectAll();
    QTest::keyClicks(id, "Stage Feed");
    // The commit redraws the detail, so the field has gone by the time the key reaches the sheet.
    QTest::keyClick(id, Qt::Key_Return);
    EXPECT_NE(layout().output("stage-feed"), nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("stage-feed"));
    QApplication::processEvents();
    // Elsewhere, Return still presses Done.
    sheet->setFocus();
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ScreensSheet, AnOutputsUnchangedIDStillSelectsIt) {
    twoOutputs(store());
    open();
    sheet->row(ScreensItem::ofOutput("main-wall"))->click();
    const ScreenLayout before = layout();
    // This comes out as "main-wall", the id it already has. Its own id must not count as taken, or
    // the output would be renamed to "main-wall-2".
    outputDetail(*sheet)->changeID("MAIN WALL");
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(sheet->selection(), ScreensItem::ofOutput("main-wall"));
}

TEST_F(ScreensSheet, TheOutputsDeviceSizeRateAndSlicesAreSetFromItsControls) {
    twoOutputs(store());
    open(ScreensItem::ofOutput("main-wall"));
    auto* d = outputDetail(*sheet);
    ASSERT_NE(d, nullptr);
    d->kindMenu()->setCurrentIndex(1);
    // Setting the index from code doesn't emit activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand.
    emit d->kindMenu()->activated(1);
    EXPECT_EQ(layout().output("main-wall")->device.kind, ScreenDevice::Kind::deckLink);
    // Switching to this kind of device starts at port 1 rather than with none.
    EXPECT_EQ(layout().output("main-wall")->device.port, 1);
    QApplication::processEvents();
    // Held to whole pixels: 2.4 rounds to 2. The odd size also makes it plain when the first slice
    // sets a new one.
    outputDetail(*sheet)->setWidth(2.4);
    EXPECT_EQ(layout().output("main-wall")->size.width, 2);
    QApplication::processEvents();
    // The rate in use has to be in the menu to be shown as current, and 48 is listed at the top.
    outputDetail(*sheet)->setFrameRate(48);
    QApplication::processEvents();
    EXPECT_EQ(outputDetail(*sheet)->frameRateMenu()->itemText(0), "48 fps");
    EXPECT_EQ(outputDetail(*sheet)->frameRateMenu()->currentText(), "48 fps");
    // A first slice sizes the output; a second leaves the size alone.
    const auto slices = outputDetail(*sheet)->addSliceButton()->menu()->actions();
    ASSERT_EQ(slices.size(), 4);
    slices[1]->trigger();  // Wall: fitted into 1080p
    EXPECT_EQ(layout().output("main-wall")->size, (ScreenSize{1920, 1080}));
    QApplication::processEvents();
    // Moves the size away from 1920 x 1080 on purpose. Otherwise a second slice that wrongly
    // fitted the output again could store the same size and go unnoticed.
    outputDetail(*sheet)->sizesButton()->menu()->actions()[1]->trigger();
    EXPECT_EQ(layout().output("main-wall")->size, (ScreenSize{1280, 720}));
    QApplication::processEvents();
    outputDetail(*sheet)->addSliceButton()->menu()->actions()[0]->trigger();
    EXPECT_EQ(layout().output("main-wall")->slices.size(), 2u);
    EXPECT_EQ(layout().output("main-wall")->size, (ScreenSize{1280, 720}));
}

TEST_F(ScreensSheet, RemovingAnOutputDropsItsBackdropsAndUndoPutsItBack) {
    twoOutputs(store());
    open(ScreensItem::ofOutput("clean"));
    const ScreenLayout before = layout();
    outputDetail(*sheet)->removeButton()->click();
    EXPECT_EQ(layout().output("clean"), nullptr);
    // Only the backdrop aimed at this output goes. The wall's stays, although the output was
    // showing that canvas.
    EXPECT_EQ(liveTargets(store()), (QStringList{"output:main-wall", "wall"}));
    EXPECT_EQ(sheet->selection(), std::nullopt);
    ASSERT_TRUE(store().history()->canUndo());
    EXPECT_EQ(store().history()->undoName(), "Remove Output");
    // The layout and the look change in one undo step, so a single undo has to restore both, and
    // the redo has to drop both again.
    store().history()->undo();
    EXPECT_EQ(layout().outputs, before.outputs);
    EXPECT_EQ(liveTargets(store()), (QStringList{"output:clean", "output:main-wall", "wall"}));
    store().history()->redo();
    EXPECT_EQ(layout().output("clean"), nullptr);
    EXPECT_EQ(liveTargets(store()), (QStringList{"output:main-wall", "wall"}));
}

namespace {

// Two inputs and a live backdrop showing the camera.
void twoInputs(ShowStore& store) {
    // Has a kind but no port, so the port menu starts at "Not set".
    const ScreenDevice sdi{ScreenDevice::Kind::deckLink, std::nullopt, std::nullopt};
    store.setScreens({}, {}, {ScreenInput{"camera", "Camera", sdi}, ScreenInput{"camera-1", "Other", sdi}});
    store.changeShow([](ShowFile& s) {
        Backdrop b;
        b.canvas = "wall";
        // The backdrop refers to the input by its id, so a rename has to reach into the look as
        // well as the layout.
        b.media = ScreenMedia::inputMedia("camera");
        s.live.backdrops = {b};
    });
}

InputDetail* inputDetail(ScreensEditor& sheet) {
    return sheet.detail() ? sheet.detail()->findChild<InputDetail*>() : nullptr;
}

}  // namespace

TEST_F(ScreensSheet, AnInputsNewIDCarriesTheLooksShowingIt) {
    twoInputs(store());
    open(ScreensItem::ofInput("camera"));
    // "Camera 1" becomes "camera-1", which the other input holds, so the result is "camera-1-2".
    inputDetail(*sheet)->changeID("Camera 1");
    ASSERT_NE(layout().input("camera-1-2"), nullptr);
    EXPECT_EQ(store().show().live.backdrops.at(0).media.input, "camera-1-2");
    EXPECT_EQ(sheet->selection(), ScreensItem::ofInput("camera-1-2"));
    QApplication::processEvents();
    // Nothing in "..." can be part of an id, so the fallback "screen" is used.
    inputDetail(*sheet)->changeID("...");
    EXPECT_NE(layout().input("screen"), nullptr);
}

TEST_F(ScreensSheet, AnInputsSourceAndPortAreChosenAndItsRemovalUndoes) {
    twoInputs(store());
    open(ScreensItem::ofInput("camera"));
    auto* d = inputDetail(*sheet);
    ASSERT_NE(d, nullptr);
    auto* port = d->deviceFields()->portMenu();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->currentText(), "Not set");
    const qint64 revision = layout().revision;
    emit port->activated(0);
    EXPECT_EQ(layout().revision, revision);  // "Not set" again changes nothing
    // Entry 0 is "Not set", which makes the index equal to the port number: 3 is port 3.
    emit port->activated(3);
    EXPECT_EQ(layout().input("camera")->device.port, 3);
    QApplication::processEvents();
    emit inputDetail(*sheet)->sourceMenu()->activated(1);
    // Changing the source starts with a fresh device, so the port 3 chosen above is gone.
    EXPECT_EQ(layout().input("camera")->device, (ScreenDevice{ScreenDevice::Kind::ndi, std::nullopt, std::nullopt}));
    QApplication::processEvents();
    inputDetail(*sheet)->removeButton()->click();
    EXPECT_EQ(layout().input("camera"), nullptr);
    EXPECT_EQ(sheet->selection(), std::nullopt);
    EXPECT_EQ(store().history()->undoName(), "Remove Input");
    store().history()->undo();
    EXPECT_NE(layout().input("camera"), nullptr);
}

namespace {

// A pointer drag through the given points, pressed at the first and released at the last.
void dragThrough(QWidget* w, std::initializer_list<QPointF> points) {
    // Needs at least one point. The loop begins with the first point again, so a single point
    // gives a press, a move on the spot and a release, which amounts to a click.
    const QPointF first = *points.begin();
    QMouseEvent press(QEvent::MouseButtonPress, first, w->mapToGlobal(first), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QPointF last = first;
    for (const QPointF& p : points) {
        // For a move Qt expects no button as the cause and the held one in the set of pressed
        // buttons; without the held button the view couldn't tell a drag from a hover.
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        last = p;
    }
    // The left button is the cause here and is no longer among the pressed ones.
    QMouseEvent release(QEvent::MouseButtonRelease, last, w->mapToGlobal(last), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Null when no canvas detail is shown, so a test can assert on it before use.
CanvasAreasView* areasView(ScreensEditor& sheet) {
    CanvasDetail* d = canvasDetail(sheet);
    return d ? d->areasView() : nullptr;
}

OutputDetail* shownOutput(ScreensEditor& sheet) {
    return sheet.detail() ? sheet.detail()->findChild<OutputDetail*>() : nullptr;
}

}  // namespace

TEST_F(ScreensSheet, AnAreaIsDrawnMovedAndSizedByTheMouse) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    QApplication::processEvents();
    CanvasAreasView* view = areasView(*sheet);
    ASSERT_NE(view, nullptr);
    // Widget pixels for one canvas pixel. The points below are written in canvas pixels and
    // multiplied by it, and a zero scale would put them all in one place.
    const double s = view->canvasScale();
    ASSERT_GT(s, 0);
    const auto at = [s](double x, double y) { return QPointF(x * s, y * s); };

    dragThrough(view, {at(100, 100), at(300, 200), at(500, 400)});
    ASSERT_EQ(layout().canvas("wall")->areas.size(), 1u);
    // A copy, because the moves below change the stored area.
    const ScreenArea drawn = layout().canvas("wall")->areas[0];
    EXPECT_EQ(drawn.id, "area");
    // Mouse points and rounding can shift an edge slightly, so one canvas pixel is allowed. The
    // width is 500 - 100 = 400.
    EXPECT_NEAR(drawn.rect.x, 100, 1);
    EXPECT_NEAR(drawn.rect.width, 400, 1);
    QApplication::processEvents();
    view = areasView(*sheet);
    EXPECT_EQ(view->selected(), QString("area"));

    // Moved by its middle; then its bottom-right handle pulled out.
    const ScreenRect r = drawn.rect;
    // Pressed 50 pixels inside the corner, away from the edges, so it moves by 200 and 100 and
    // lands at about 300, 200. The width is compared exactly, since a move must not resize.
    dragThrough(view, {at(r.x + 50, r.y + 50), at(r.x + 250, r.y + 150)});
    const ScreenRect moved = layout().canvas("wall")->areas[0].rect;
    EXPECT_NEAR(moved.x, r.x + 200, 1);
    EXPECT_NEAR(moved.y, r.y + 100, 1);
    EXPECT_EQ(moved.width, r.width);
    QApplication::processEvents();
    view = areasView(*sheet);
    EXPECT_EQ(view->selected(), QString("area"));
    // Pressed on the corner itself. The opposite corner must stay where it is, so x is compared
    // exactly while the size grows by 100 and 60.
    dragThrough(view, {at(moved.x + moved.width, moved.y + moved.height),
                       at(moved.x + moved.width + 100, moved.y + moved.height + 60)});
    const ScreenRect sized = layout().canvas("wall")->areas[0].rect;
    EXPECT_EQ(sized.x, moved.x);
    EXPECT_NEAR(sized.width, moved.width + 100, 1);
    EXPECT_NEAR(sized.height, moved.height + 60, 1);

    // A click on free canvas clears the selection and adds nothing.
    QApplication::processEvents();
    view = areasView(*sheet);
    // By now the area covers about 300 to 800 across and 200 to 560 down, so this point is clear
    // of it. One point makes a click, too small to draw an area.
    dragThrough(view, {at(1900, 20)});
    EXPECT_EQ(view->selected(), std::nullopt);
    EXPECT_EQ(layout().canvas("wall")->areas.size(), 1u);
}

TEST_F(ScreensSheet, TheCarriesSectionStoresTheFeedAndVideoFillBlacksTheBlindLook) {
    twoCanvases(store());
    open(ScreensItem::ofOutput("clean"));
    OutputFeedSection* feed = shownOutput(*sheet)->feedSection();
    ASSERT_NE(feed, nullptr);
    // There is a fit to choose only once the feed carries video, so the menu is missing until the
    // toggle below is clicked.
    EXPECT_EQ(feed->fitMenu(), nullptr);
    feed->partToggle(ScreenPart::lowerThirds)->click();
    QApplication::processEvents();
    // Looked up again after the rebuild. The second part has to join the first in the stored feed,
    // not replace it.
    shownOutput(*sheet)->feedSection()->partToggle(ScreenPart::backdrop)->click();
    EXPECT_EQ(layout().output("clean")->feed,
              (ScreenFeed{{ScreenPart::lowerThirds, ScreenPart::backdrop}, false, ScreenFit::fit}));
    QApplication::processEvents();
    shownOutput(*sheet)->feedSection()->videoToggle()->click();
    QApplication::processEvents();
    feed = shownOutput(*sheet)->feedSection();
    ASSERT_NE(feed->fitMenu(), nullptr);
    EXPECT_EQ(feed->fitMenu()->currentText(), "Fit");
    EXPECT_EQ(feed->fitMenu()->toolTip(), "All of it shows, letterboxed or pillarboxed");

    // Black between videos chosen in Blind: only the Blind look holds it, and its picture says so.
    store().enterBlind();
    OutputIdleRows rows(store());
    LookOutputPictures pictures(store());
    ASSERT_EQ(rows.rows().size(), 1u);
    emit rows.rows()[0].menu->activated(1);
    EXPECT_TRUE(ShowStore::blackBetweenVideos("clean", store().blind()->backdrops));
    EXPECT_FALSE(ShowStore::blackBetweenVideos("clean", store().show().live.backdrops));
    ASSERT_EQ(pictures.views().size(), 1u);
    // No layers to draw is how the picture shows black.
    EXPECT_TRUE(LookOutputDrawing::layers(*layout().output("clean"), store().blind()->backdrops, layout().canvases).empty());
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    // These widgets are never shown, so they get a size by hand before the grab.
    rows.resize(420, rows.sizeHint().height());
    rows.grab().save(folder + "/screens-idle-rows.png");
    pictures.resize(420, pictures.sizeHint().height());
    pictures.grab().save(folder + "/screens-look-pictures.png");
    QApplication::processEvents();
    sheet->grab().save(folder + "/screens-editor-feed.png");
}

TEST_F(ScreensSheet, ASliceRowSetsItsCanvasFitRectanglesAndGoes) {
    troubledLayout(store());
    ScreenCanvas wide = *layout().canvas("wall");
    wide.size = {2304, 768};
    // Makes the wall 3:1, so its full rectangle can't be mistaken for the output's 1920 x 1080
    // later on.
    store().updateCanvas("wall", [&](ScreenCanvas& c) { c.size = wide.size; });
    open(ScreensItem::ofOutput("clean"));
    ASSERT_EQ(shownOutput(*sheet)->sliceRows().size(), 1u);
    SliceRow* row = shownOutput(*sheet)->sliceRows()[0];
    // The slice names a gone canvas: its id stays selected, and its problem stands on the card.
    EXPECT_EQ(row->canvasMenu()->currentText(), "gone (missing)");
    EXPECT_FALSE(row->findChildren<QLabel*>().empty());
    const QStringList texts = labelTexts(row);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains("gone"); })) << texts.join(" | ").toStdString();

    // The missing id takes entry 0 and the wall entry 1. Once the slice names a real canvas the
    // extra entry goes, which leaves a count of 1.
    emit row->canvasMenu()->activated(1);
    EXPECT_EQ(layout().output("clean")->slices[0].canvas, "wall");
    QApplication::processEvents();
    row = shownOutput(*sheet)->sliceRows()[0];
    EXPECT_EQ(row->canvasMenu()->count(), 1);
    const qint64 revision = layout().revision;
    row->fitButton(ScreenFit::fit)->click();  // the fit it has: nothing stored
    EXPECT_EQ(layout().revision, revision);
    row->fitButton(ScreenFit::fill)->click();
    EXPECT_EQ(layout().output("clean")->slices[0].fit, ScreenFit::fill);

    QApplication::processEvents();
    // Turning the whole canvas off starts the cut at the full canvas, so nothing jumps on screen
    // until a number is changed.
    shownOutput(*sheet)->sliceRows()[0]->wholeCanvasToggle()->click();
    EXPECT_EQ(layout().output("clean")->slices[0].from, (ScreenRect{0, 0, 2304, 768}));
    QApplication::processEvents();
    row = shownOutput(*sheet)->sliceRows()[0];
    ASSERT_EQ(row->fields(true).size(), 4u);
    // The four fields are x, y, width and height, so index 2 is the width; 99.5 is rounded to 100
    // and the other three stay.
    NumberField* w = row->fields(true)[2];
    w->setText("99.5");
    w->commit();
    EXPECT_EQ(layout().output("clean")->slices[0].from, (ScreenRect{0, 0, 100, 768}));
    QApplication::processEvents();
    row = shownOutput(*sheet)->sliceRows()[0];
    // Text that isn't a number is dropped, and the stored rectangle stays as it was.
    row->fields(true)[0]->setText("left");
    row->fields(true)[0]->commit();
    EXPECT_EQ(layout().output("clean")->slices[0].from, (ScreenRect{0, 0, 100, 768}));
    QTemporaryDir temp;
    row->grab().save(uitest::keptPictures(temp) + "/screens-editor-slice.png");
    // Back on, the rectangle is cleared rather than set to the full size, so the slice has no cut
    // of its own.
    row->wholeCanvasToggle()->click();
    EXPECT_EQ(layout().output("clean")->slices[0].from, std::nullopt);

    QApplication::processEvents();
    shownOutput(*sheet)->sliceRows()[0]->removeButton()->click();
    EXPECT_TRUE(layout().output("clean")->slices.empty());
    // Removing the last slice leaves the output's size alone, even though a first slice may set
    // it.
    EXPECT_EQ(layout().output("clean")->size, (ScreenSize{1920, 1080}));
}

namespace {

// Checks the index against the cards that exist, so a card that has gone gives null and not a bad
// access.
AreaRow* areaRow(ScreensEditor& sheet, size_t i) {
    CanvasDetail* d = canvasDetail(sheet);
    return d && i < d->areaRows().size() ? d->areaRows()[i] : nullptr;
}

}  // namespace

TEST_F(ScreensSheet, AnAreaCardEditsItsAreaAndItsRemovalUndoes) {
    twoCanvases(store());
    store().updateCanvas("wall", [](ScreenCanvas& c) {
        // Two halves of the 1920 wide canvas, side by side: 0 to 960 and 960 to 1920.
        c.appendArea(ScreenArea{.id = "main", .name = "Main", .rect = {0, 0, 960, 1080}});
        c.appendArea(ScreenArea{.id = "left", .name = "Left", .rect = {960, 0, 960, 1080}});
    });
    Backdrop red;
    red.canvas = "wall";
    red.area = QString("main");
    red.media = ScreenMedia::colorMedia({1, 0, 0, 1});
    ASSERT_TRUE(store().setBackdrop(red, red.target()));
    open(ScreensItem::ofCanvas("wall"));
    ASSERT_NE(areaRow(*sheet, 0), nullptr);

    // The space, sign and space between the words become one hyphen. The backdrop on this area is
    // found by canvas and area id, so it must follow the rename or it would lose its place.
    areaRow(*sheet, 0)->changeID("Photos & Video");
    EXPECT_NE(layout().canvas("wall")->area("photos-video"), nullptr);
    EXPECT_NE(Backdrop::find(store().show().live.backdrops, {"wall", QString("photos-video")}), nullptr);
    QApplication::processEvents();

    // Kept out: no fit menu, the sentence instead of the uses; allowed again, the uses come back.
    areaRow(*sheet, 1)->addUse("lyrics");
    QApplication::processEvents();
    areaRow(*sheet, 1)->contentButton(ScreenArea::Content::excluded)->click();
    QApplication::processEvents();
    EXPECT_EQ(areaRow(*sheet, 1)->fitMenu(), nullptr);
    EXPECT_TRUE(showsText(areaRow(*sheet, 1), AreaRowRules::kKeptOut));
    areaRow(*sheet, 1)->contentButton(ScreenArea::Content::allowed)->click();
    QApplication::processEvents();
    // Keeping content out only hides the uses; the one added before is still stored when content
    // is allowed again.
    EXPECT_EQ(layout().canvas("wall")->area("left")->uses, QStringList{"lyrics"});
    EXPECT_EQ(areaRow(*sheet, 1)->usesButton()->menu()->actions().size(), 5);

    // The area already has this use. It isn't added twice, and the field is emptied all the same.
    areaRow(*sheet, 1)->ownUseField()->setText("lyrics");
    QTest::keyClick(areaRow(*sheet, 1)->ownUseField(), Qt::Key_Return);
    EXPECT_EQ(layout().canvas("wall")->area("left")->uses, QStringList{"lyrics"});
    EXPECT_TRUE(areaRow(*sheet, 1)->ownUseField()->text().isEmpty());

    NumberField* x = areaRow(*sheet, 1)->rectFields()[0];
    // Rounded to 1920, the right edge of the canvas. The area now lies wholly outside it and is
    // stored that way, since the position isn't held to the canvas.
    x->setText("1919.6");
    x->commit();
    EXPECT_EQ(layout().canvas("wall")->area("left")->rect.x, 1920);
    QApplication::processEvents();

    // A click on the card selects it, on the picture too.
    uitest::clickAt(areaRow(*sheet, 1), QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_TRUE(areaRow(*sheet, 1)->isSelected());
    EXPECT_EQ(areasView(*sheet)->selected(), QString("left"));

    const ScreenLayout before = layout();
    areaRow(*sheet, 1)->removeButton()->click();
    EXPECT_EQ(layout().canvas("wall")->area("left"), nullptr);
    EXPECT_EQ(store().history()->undoName(), "Remove Area");
    store().history()->undo();
    EXPECT_EQ(layout().canvas("wall")->areas, before.canvas("wall")->areas);
    QApplication::processEvents();
    QTemporaryDir temp;
    canvasDetail(*sheet)->grab().save(uitest::keptPictures(temp) + "/screens-editor-areas.png");
}

TEST_F(ScreensSheet, AnAreaIsPlacedOnItsOwnWhereItStandsAndTakenBack) {
    twoCanvases(store());
    store().updateCanvas("wall", [](ScreenCanvas& c) {
        // 1920 pixels over 7.2 m is 3.75 mm a pixel, which the sizes expected below follow from.
        // The turn of 15 shows whether the area takes over the canvas's yaw.
        c.placement = ScreenPlacement{{0, 2.625, -3.85}, 7.2, 15};
        c.appendArea(ScreenArea{.id = "left", .name = "Left", .rect = {0, 0, 480, 1080}});
    });
    // Typed lengths are read in the chosen unit, so it's fixed here for the numbers below to mean
    // meters.
    setLengthUnit(store().settings(), LengthUnit::metric);
    open(ScreensItem::ofCanvas("wall"));
    // Both look up the current state on each call, so they stay valid across the rebuilds.
    const auto row = [&] { return areaRow(*sheet, 0)->placementRow(); };
    const auto placed = [&] { return layout().canvas("wall")->area("left")->placement; };
    ASSERT_NE(row(), nullptr);
    EXPECT_FALSE(row()->placedBox()->isChecked());
    EXPECT_EQ(row()->centreField(0), nullptr);
    EXPECT_FALSE(showsText(row(), AreaPlacementRules::kNotInRoom));  // the canvas is in the room

    // It starts where it stands: the canvas's scale, the room point of its middle, the canvas's yaw.
    row()->placedBox()->click();
    ASSERT_TRUE(placed());
    const ScreenCanvas& wall = *layout().canvas("wall");
    // 480 pixels at 3.75 mm are 1.8 m, and 1080 are 4.05 m.
    EXPECT_NEAR(placed()->width, 1.8, 1e-9);
    EXPECT_NEAR(placed()->height, 4.05, 1e-9);
    EXPECT_EQ(placed()->yaw, 15);
    EXPECT_EQ(placed()->pitch, 0);
    EXPECT_EQ(placed()->roll, 0);
    // Pixel 240, 540 is the middle of the 480 x 1080 area. The canvas itself turns it into a room
    // point, so its yaw is counted in.
    const Vec3 middle = wall.placement->point(240, 540, wall.size);
    EXPECT_NEAR(placed()->center.x, middle.x, 1e-9);
    EXPECT_NEAR(placed()->center.y, middle.y, 1e-9);
    EXPECT_NEAR(placed()->center.z, middle.z, 1e-9);
    const qint64 revision = layout().revision;
    QApplication::processEvents();

    LengthField* height = row()->sizeField(AreaPlacementRules::Size::height);
    ASSERT_NE(height, nullptr);
    // Half a centimetre is too small for a size, so it's refused: the height stays and the
    // revision doesn't move.
    height->setText("0.005");
    height->commit();
    EXPECT_NEAR(placed()->height, 4.05, 1e-9);
    EXPECT_EQ(layout().revision, revision);
    NumberField* yaw = row()->angleField(AreaPlacementRules::Angle::yaw);
    // A full turn drops out, which leaves 40.
    yaw->setText("400");
    yaw->commit();
    EXPECT_EQ(placed()->yaw, 40);
    QApplication::processEvents();
    LengthField* x = row()->centreField(0);
    x->setText("-2.5");
    x->commit();
    EXPECT_NEAR(placed()->center.x, -2.5, 1e-9);
    // Two steps, one for the yaw and one for x; the refused height counted for nothing.
    EXPECT_EQ(layout().revision, revision + 2);
    QApplication::processEvents();
    QTemporaryDir temp;
    areaRow(*sheet, 0)->grab().save(uitest::keptPictures(temp) + "/screens-editor-area-placed.png");

    // Off again, it lies on the canvas; with the canvas out of the room, the row says so.
    row()->placedBox()->click();
    EXPECT_FALSE(placed());
    store().updateCanvas("wall", [](ScreenCanvas& c) { c.setPlacement(std::nullopt, true); });
    QApplication::processEvents();
    EXPECT_EQ(row()->centreField(0), nullptr);
    EXPECT_TRUE(showsText(row(), AreaPlacementRules::kNotInRoom));

    // On a canvas not in the room, a 400 x 800 area stands 2 m wide at the back of the stage.
    store().updateCanvas("wall", [](ScreenCanvas& c) { c.replaceArea(ScreenArea{.id = "left", .rect = {0, 0, 400, 800}}); });
    QApplication::processEvents();
    row()->placedBox()->click();
    ASSERT_TRUE(placed());
    // 2 m over 400 pixels is 5 mm each, so 800 pixels make 4 m. The bottom stands 0.6 m above the
    // deck, which puts the center at 0.6 + 2 = 2.6, and z is 0.15 in front of the back edge.
    EXPECT_EQ(placed()->width, 2);
    EXPECT_EQ(placed()->height, 4);
    EXPECT_EQ(placed()->center, (Vec3{0, 2.6, 0.15 - store().show().stage.depth / 2}));
}

TEST_F(ScreensSheet, MainWithEdgeColumnsThenTwoASide) {
    twoCanvases(store());
    // The full width has to leave room beside a 2:1 main area. At 768 high that area is 1536 wide,
    // and the remaining 768 is split into 384 on each side, for three columns each.
    store().updateCanvas("wall", [](ScreenCanvas& c) { c.size = {2304, 768}; });
    open(ScreensItem::ofCanvas("wall"));
    EdgeColumnsRow* row = canvasDetail(*sheet)->edgeColumnsRow();
    ASSERT_NE(row->startButton(), nullptr);
    EXPECT_EQ(row->startButton()->text(), "Main with Edge Columns");
    row->startButton()->click();
    QStringList ids;
    for (const ScreenArea& a : layout().canvas("wall")->areas) ids << a.id;
    // Areas are listed from left to right, while the numbers count outward from the main area, so
    // the left side runs 3, 2, 1.
    EXPECT_EQ(ids, (QStringList{"left-column-3", "left-column-2", "left-column", "main", "right-column", "right-column-2",
                                "right-column-3"}));
    EXPECT_EQ(layout().canvas("wall")->area("main")->rect, (ScreenRect{384, 0, 1536, 768}));
    QApplication::processEvents();
    row = canvasDetail(*sheet)->edgeColumnsRow();
    EXPECT_EQ(row->startButton(), nullptr);
    NumberField* count = row->field(EdgeColumnsRules::Field::perSide);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "3");
    count->setText("2");
    // Going from three to two takes away the outermost pair; the inner columns keep their ids. The
    // store is changed at once, so the ids can be read without waiting for the rebuild.
    count->commit();
    ids.clear();
    for (const ScreenArea& a : layout().canvas("wall")->areas) ids << a.id;
    EXPECT_EQ(ids, (QStringList{"left-column-2", "left-column", "main", "right-column", "right-column-2"}));
    EXPECT_EQ(layout().canvas("wall")->edgeColumnLayout()->perSide, 2);

    // The wide canvas is not offered the start while narrow.
    sheet->setSelection(ScreensItem::ofCanvas("side"));
    QApplication::processEvents();
    EXPECT_EQ(canvasDetail(*sheet)->edgeColumnsRow()->startButton(), nullptr);
}

TEST_F(ScreensSheet, ACanvasIsPutInTheRoomTurnedAndTakenOut) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("side"));
    PlacementSection* section = canvasDetail(*sheet)->placementSection();
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->inRoomToggle()->isChecked());
    // The button needs a placement to work on, so it's missing while the canvas is out of the
    // room.
    EXPECT_EQ(section->backOfStageButton(), nullptr);
    section->inRoomToggle()->click();
    ASSERT_TRUE(layout().canvas("side")->placement);
    EXPECT_EQ(*layout().canvas("side")->placement,
              PlacementRules::defaultPlacement({1920, 1080}, store().show().stage));
    QApplication::processEvents();
    section = canvasDetail(*sheet)->placementSection();
    NumberField* faces = section->facesField();
    ASSERT_NE(faces, nullptr);
    // Stored as 540 - 360 = 180, which also gives the button below a turn to undo.
    faces->setText("540");
    faces->commit();
    EXPECT_EQ(layout().canvas("side")->placement->yaw, 180);
    QApplication::processEvents();
    section = canvasDetail(*sheet)->placementSection();
    section->setWidth(0.04);  // too narrow: ignored
    EXPECT_NE(layout().canvas("side")->placement->width, 0.04);
    // The width above was ignored and nothing was rebuilt, so this section is still the current
    // one.
    section->backOfStageButton()->click();
    EXPECT_EQ(layout().canvas("side")->placement->yaw, 0);
    QApplication::processEvents();
    QTemporaryDir temp;
    canvasDetail(*sheet)->placementSection()->grab().save(uitest::keptPictures(temp) + "/screens-editor-placement.png");
    canvasDetail(*sheet)->placementSection()->inRoomToggle()->click();
    EXPECT_FALSE(layout().canvas("side")->placement);
}

TEST_F(ScreensSheet, ColumnsAreFlattenedAndAngledWithTheirLightsOrWithout) {
    const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store().show().stage);
    store().setScreens(wall.canvases, wall.outputs, wall.inputs);
    // A copy, because flattening below changes the stored canvas while the plane and the column
    // are still needed.
    const ScreenCanvas angled = *layout().canvas("wall");
    const ScreenArea column = angled.edgeColumnPieces().at(0);
    const ScreenPlane plane = *angled.plane(column);
    const auto added = store().addFixtures(builtInRGBWPar(), "5ch D RGBW", 1, 2, 1, QString("Wall light"));
    ASSERT_EQ(added.fixtures.size(), 1u);
    const QUuid light = added.fixtures[0].id;
    // Puts the light in the middle of the column's width, 256 pixels down, and 5 cm out along the
    // direction it faces, close enough to count as set into it.
    store().moveFixtures({{light, plane.point(column.rect.x + column.rect.width / 2, 256) + plane.facing() * 0.05}});
    const auto positionOf = [&] { return store().fixture(light)->position; };
    const Vec3 onAngled = positionOf();

    // Carry off: the columns go flat, the light stays.
    store().settings().setValue(PlacementRules::kCarryVazariKey, false);
    open(ScreensItem::ofCanvas("wall"));
    PlacementSection* section = canvasDetail(*sheet)->placementSection();
    ASSERT_NE(section->flatAgainButton(), nullptr);
    section->flatAgainButton()->click();
    EXPECT_FALSE(layout().canvas("wall")->edgeColumnPieces().at(0).placement);
    EXPECT_EQ(positionOf(), onAngled);

    // Carry on: angled from the form, the light set into the flat column rides along.
    const ScreenCanvas flat = *layout().canvas("wall");
    const ScreenPlane flatPlane = *flat.plane(flat.edgeColumnPieces().at(0));
    // The light stayed behind when the columns went flat, so it's set into the flat column anew;
    // otherwise there would be none for the next step to carry.
    store().moveFixtures({{light, flatPlane.point(column.rect.x + column.rect.width / 2, 256) + flatPlane.facing() * 0.05}});
    const Vec3 onFlat = positionOf();
    store().settings().setValue(PlacementRules::kCarryVazariKey, true);
    // Lets the section take in the moved light and the changed setting before its button is used.
    QApplication::processEvents();
    section = canvasDetail(*sheet)->placementSection();
    ASSERT_NE(section->angleButton(), nullptr);
    section->angleButton()->click();
    ASSERT_NE(section->anglingPopup(), nullptr);
    auto* form = section->anglingPopup()->findChild<AngleColumnsForm*>();
    ASSERT_NE(form, nullptr);
    // The wording is for one light, which shows that the form found exactly the one set into the
    // columns.
    EXPECT_EQ(form->carryBox()->text(), "Move the light set into the columns with them");
    form->angleButton()->click();
    EXPECT_TRUE(layout().canvas("wall")->edgeColumnPieces().at(0).placement);
    EXPECT_NE(positionOf(), onFlat);
}

// The legend under the picture: the two outlines the picture draws areas with, before the lights
// text and the edge columns.
TEST_F(ScreensSheet, TheLegendShowsBothOutlinesBeforeTheEdgeColumns) {
    twoCanvases(store());
    open(ScreensItem::ofCanvas("wall"));
    // Rendering makes the layouts settle, so the positions compared below are real ones.
    sheet->grab();
    CanvasDetail* detail = canvasDetail(*sheet);
    ASSERT_NE(detail, nullptr);
    auto* allowed = detail->findChild<QWidget*>("legend:Content allowed");
    auto* kept = detail->findChild<QWidget*>("legend:Content kept out");
    ASSERT_TRUE(allowed && kept);
    // Positions are taken in the detail's coordinates, because the entries and the columns row may
    // have different parents.
    const auto leftOf = [&](QWidget* w) { return w->mapTo(detail, QPoint(0, 0)).x(); };
    EXPECT_LT(leftOf(allowed), leftOf(kept));
    EXPECT_LT(leftOf(kept), leftOf(detail->edgeColumnsRow()));
    EXPECT_EQ(allowed->mapTo(detail, QPoint(0, 0)).y(), kept->mapTo(detail, QPoint(0, 0)).y()) << "one row";
    // Along the top edge: solid accent, then warning with gaps.
    const auto topEdge = [](QWidget* entry) {
        // Counts the swatch as 16 by 12 units, so the same spots are hit at any pixel ratio. Units
        // 4 to 11 keep off the corners, and one unit down lies on the top line.
        const QImage picture = entry->findChild<QWidget*>("swatch")->grab().toImage();
        std::vector<QColor> out;
        for (int x = 4; x < 12; ++x) out.push_back(picture.pixelColor(x * picture.width() / 16, picture.height() / 12));
        return out;
    };
    // Of the colour's hue where the line covers most of the pixel.
    const auto near = [](const QColor& c, const QColor& of) {
        // Smoothing changes how strong a pixel is but hardly its hue, so the hue may be off by 15
        // while saturation and brightness need only a minimum. A grey pixel has no hue and fails
        // on saturation first.
        return c.hsvSaturation() > 100 && std::abs(c.hsvHue() - of.hsvHue()) < 15 && c.value() > of.value() * 6 / 10;
    };
    for (const QColor& c : topEdge(allowed)) EXPECT_TRUE(near(c, Color::accent())) << c.name().toStdString();
    int warned = 0, gaps = 0;
    // Picks which of the two counters to raise. A solid line would leave no gaps and a missing
    // line no warning pixels, so both have to be above zero.
    for (const QColor& c : topEdge(kept)) (near(c, Color::warning()) ? warned : gaps) += 1;
    EXPECT_GT(warned, 0);
    EXPECT_GT(gaps, 0) << "dashed";
}
