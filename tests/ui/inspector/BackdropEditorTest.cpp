// The backdrop editor on the offscreen platform: each control writes the target's backdrop in the
// look being edited, live or in Blind, as one undo step.
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "model/show/ShowFile.h"
#include "store/UndoRegistrar.h"
#include "ui/inspector/BackdropEditor.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/media/MediaSearchPanel.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"

namespace lumora::backdrops {
namespace {

// The whole screen, and one area on it; the ids have to match the canvas and area that EditorRig
// builds.
const BackdropTarget wallTarget{QStringLiteral("wall"), std::nullopt};
const BackdropTarget leftTarget{QStringLiteral("wall"), QStringLiteral("left")};

// The hash is one digit repeated 64 times, so a test can name an item's media as QString(64, 'a')
// without looking it up. The file name is that hash plus an ending chosen by kind.
MediaItem editorItem(const char* name, MediaItem::Kind kind, QChar digit) {
    MediaItem m;
    m.name = QString::fromUtf8(name);
    m.kind = kind;
    m.sha256 = QString(64, digit);
    m.fileName = m.sha256 + (kind == MediaItem::Kind::video ? ".mp4" : ".jpg");
    return m;
}

// A window whose show has one 1920 by 1080 screen, an area over its left half, two video inputs,
// one group and, if asked for, two media items. Tests rely on the order: media[0] is the video
// Sunrise, media[1] the picture Cross, groups[0] the wash.
struct EditorRig : uitest::Window {
    explicit EditorRig(bool withMedia = true) {
        // Works on a copy and replaces it whole, so that the store never holds a screen without
        // its areas or inputs.
        ShowFile show = store().show();
        ScreenCanvas wall;
        wall.id = QStringLiteral("wall");
        wall.name = QStringLiteral("Wall");
        wall.size = {1920, 1080};
        ScreenArea left;
        left.id = QStringLiteral("left");
        left.name = QStringLiteral("Left");
        left.rect = {0, 0, 960, 1080};
        wall.areas = {left};
        show.screens.canvases = {wall};
        show.screens.inputs = {ScreenInput{QStringLiteral("cam1"), QStringLiteral("Font")},
                               ScreenInput{QStringLiteral("cam2"), QStringLiteral("Pulpit")}};
        FixtureGroup wash;
        wash.id = QUuid::createUuid();
        wash.name = QStringLiteral("Main wash");
        show.groups = {wash};
        if (withMedia)
            show.media = {editorItem("Sunrise", MediaItem::Kind::video, 'a'), editorItem("Cross", MediaItem::Kind::image, 'b')};
        store().setShow(std::move(show));
    }

    // Writes past the editor, as a change from elsewhere in the program would; the editor catches
    // up at the next settle().
    void put(const Backdrop& b) { store().setBackdrop(b, b.target()); }
    // Reads the look being edited, so in Blind it does not show the live one. It is null when that
    // look has nothing for the target. Ask again after a write instead of keeping the pointer.
    const Backdrop* shown(const BackdropTarget& t = wallTarget) { return Backdrop::find(store().currentLook().backdrops, t); }
    std::unique_ptr<BackdropEditor> open(const BackdropTarget& t = wallTarget) {
        auto editor = std::make_unique<BackdropEditor>(context, t);
        editor->resize(360, 600);
        return editor;
    }
    // Lets the editor's deferred work run: a chip's choice and a redraw after a store change.
    static void settle() {
        // One round can post work for the next, such as a choice that changes the store and
        // thereby asks for a redraw, hence three rounds. Deferred deletes are sent explicitly
        // because processEvents does not carry them out when no event loop is running; without
        // that, replaced controls would still be found by name.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Declared before the context, which is built from it: members are initialised in the order of
    // their declaration.
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    InspectorContext context{store(), nullptr, undo};
};

// Takes both parts of the target, so that target() on the result gives it back and put() writes to
// the right place. Whatever is not set here keeps its default.
Backdrop editorBackdrop(ScreenMedia media, const BackdropTarget& t = wallTarget) {
    Backdrop b;
    b.canvas = t.canvas;
    b.area = t.area;
    b.media = std::move(media);
    return b;
}

// A missing child is reported by name and null is returned, which the callers do not check.
// QString() as the name matches the first child of that type.
template <class W>
W* editorFind(QWidget* root, const QString& name) {
    W* w = root->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// The menu may be set on the button or merely be a child of it. Titles must match exactly, and an
// unknown one gives null.
QAction* menuItem(QToolButton* button, const QString& title) {
    QMenu* menu = button->menu() ? button->menu() : button->findChild<QMenu*>();
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == title) return a;
    return nullptr;
}

// Visibility is asked relative to the root, because the editor is never shown in most tests and
// isVisible() would be false for its labels.
QStringList noteTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(QStringLiteral("note")))
        if (l->isVisibleTo(root)) out << l->text();
    return out;
}

// Runs the action and checks what it wrote, then that one undo step brings the look back, as
// it is left for the next action.
void changesOnce(EditorRig& rig, const std::function<void()>& act, const std::function<void(const Backdrop*)>& check) {
    // A new registrar leaves out steps from before the action. The context holds its own pointer
    // and must be changed as well; this relies on an editor that is already open using the
    // registrar the context has at the time of the edit.
    rig.undo = std::make_shared<UndoRegistrar>();
    rig.context.undo = rig.undo;
    const LookState before = rig.store().currentLook();
    act();
    // Some choices are written later than the click, so the look can be checked only after this.
    EditorRig::settle();
    // Hands over the whole screen's backdrop, so this helper does not suit an action on the left
    // area.
    check(rig.shown());
    // A failed ASSERT leaves this function but not the test that called it.
    ASSERT_TRUE(rig.undo->canUndo());
    rig.undo->undo();
    EXPECT_EQ(rig.store().currentLook(), before);
    // If the action had recorded two steps, one would still be left here.
    EXPECT_FALSE(rig.undo->canUndo()) << "one step";
    // Lets the editor redraw from the look put back, so that the next action starts from its
    // controls.
    EditorRig::settle();
}

TEST(BackdropEditor, KindRowWritesTheLookOnceLiveAndInBlind) {
    for (bool blind : {false, true}) {
        SCOPED_TRACE(blind ? "blind" : "live");
        EditorRig rig;
        // Put in place before Blind is entered, so both passes start from the same red.
        rig.put(editorBackdrop(ScreenMedia::colorMedia({1, 0, 0, 1})));
        if (blind) rig.store().enterBlind();
        const LookState liveBefore = rig.store().show().live;
        auto editor = rig.open();
        // Red is carried over as the first stop, while the second stop and the angle of 0 come
        // with the change of kind.
        changesOnce(rig, [&] { editorFind<QPushButton>(editor.get(), "choose:Gradient")->click(); }, [](const Backdrop* b) {
            ASSERT_TRUE(b);
            EXPECT_EQ(b->media, ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0.5, 0, 0.6, 1}}, 0));
        });
        if (blind) EXPECT_EQ(rig.store().show().live, liveBefore) << "Blind leaves the live look alone";

        // The undo has put the colour back, so Colour is what the look already holds. The click
        // still has to move the choice from Gradient to Colour, though it leaves no undo step.
        rig.undo = std::make_shared<UndoRegistrar>();
        rig.context.undo = rig.undo;
        editorFind<QPushButton>(editor.get(), "choose:Colour")->click();
        EditorRig::settle();
        EXPECT_FALSE(rig.undo->canUndo()) << "the kind it has: nothing written";
        EXPECT_EQ(editor->state().chosen, Backdrop::Kind::color);

        // None takes the entry out of the look instead of writing an empty one, so the check gets
        // null. The note can be read inside the check because the helper has settled by then.
        changesOnce(rig, [&] { editorFind<QPushButton>(editor.get(), "choose:None")->click(); }, [&](const Backdrop* b) {
            EXPECT_FALSE(b);
            EXPECT_EQ(noteTexts(editor.get()), QStringList{"Nothing on this screen in this look."});
        });
    }
}

TEST(BackdropEditor, TextsForWhatCannotBeShown) {
    // No media, and no inputs either once they are cleared below, so neither kind has anything to
    // offer.
    EditorRig rig(false);
    ShowFile show = rig.store().show();
    show.screens.inputs.clear();
    rig.store().setShow(show);
    // The left area has its own wording, since a screen's backdrop shows through an area that has
    // none.
    auto editor = rig.open(leftTarget);
    EXPECT_EQ(noteTexts(editor.get()), QStringList{"Nothing of its own here: the screen's backdrop shows through."});
    // Picking a kind that has nothing to show changes the editor alone; the last line of the test
    // confirms that no backdrop came of it.
    editorFind<QPushButton>(editor.get(), "choose:Media")->click();
    EditorRig::settle();
    EXPECT_EQ(noteTexts(editor.get()),
              QStringList{"The media library is empty. Import pictures or videos below, then drag one here."});
    EXPECT_FALSE(editor->findChild<QPushButton*>("searchMedia")) << "no search service, no Search…";
    editorFind<QPushButton>(editor.get(), "choose:Camera")->click();
    EditorRig::settle();
    EXPECT_EQ(noteTexts(editor.get()), QStringList{"There are no video inputs yet. Add one in Edit Layout ▸ Screens."});
    EXPECT_FALSE(rig.shown(leftTarget)) << "nothing was written";
}

TEST(BackdropEditor, APickedKindHoldsUntilTheOperatorPicksAgain) {
    EditorRig rig;
    rig.put(editorBackdrop(ScreenMedia::colorMedia({1, 0, 0, 1})));
    auto editor = rig.open();
    editorFind<QPushButton>(editor.get(), "choose:Gradient")->click();
    EditorRig::settle();
    // The look now holds the picture Cross while the editor stays on Gradient. Since that is not
    // the kind on view, the note says nothing is here rather than the editor jumping to Media
    // under the operator's hand.
    rig.store().putMedia(rig.store().show().media[1], wallTarget);  // a drop on the Screens card
    EditorRig::settle();
    EXPECT_EQ(noteTexts(editor.get()), QStringList{"Nothing on this screen in this look."});
    EXPECT_TRUE(editorFind<QPushButton>(editor.get(), "choose:Gradient")->isChecked());
}

TEST(BackdropEditor, SharedControlsEachWriteOnce) {
    EditorRig rig;
    // A picture has no colours of its own to edit, which leaves the controls shared by the kinds
    // to be tested.
    Backdrop picture = editorBackdrop(ScreenMedia::imageMedia(QString(64, 'b')));
    rig.put(picture);
    auto editor = rig.open();

    changesOnce(rig, [&] { editorFind<LevelSlider>(editor.get(), "opacity")->moveTo(0.5); },
                [](const Backdrop* b) { EXPECT_DOUBLE_EQ(b->opacity, 0.5); });
    // Ticking the box starts with a tint of one half and no group.
    changesOnce(rig, [&] { editorFind<QCheckBox>(editor.get(), "followLights")->click(); }, [](const Backdrop* b) {
        EXPECT_EQ(b->follow, (BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.5}));
    });

    // changesOnce took the tick back, but the controls below exist only while the backdrop follows
    // the lights, so the state is set again through the store.
    rig.store().editBackdrop(wallTarget, [](Backdrop& b) { b.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.5}; });
    rig.undo = std::make_shared<UndoRegistrar>();
    rig.context.undo = rig.undo;
    EditorRig::settle();
    // The amount of 0.5 reads as 50%.
    EXPECT_EQ(editorFind<LevelSlider>(editor.get(), "followTint")->valueText(), "50%");
    changesOnce(rig, [&] { editorFind<LevelSlider>(editor.get(), "followTint")->moveTo(0.4); },
                [](const Backdrop* b) { EXPECT_DOUBLE_EQ(b->follow->amount, 0.4); });
    changesOnce(rig, [&] {
        auto* whose = editorFind<QComboBox>(editor.get(), "followGroup");
        // The show has one group, so two entries mean one that stands before the groups. A group's
        // index in the box is thus its position in the show plus one: entry 1 is groups[0].
        ASSERT_EQ(whose->count(), 2);
        whose->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test sends it.
        emit whose->activated(1);
    }, [&](const Backdrop* b) { EXPECT_EQ(b->follow->group, rig.store().show().groups[0].id); });
    changesOnce(rig, [&] {
        // Index 0 is checked by its text first, so a reordered list fails there and not as a wrong
        // mode.
        auto* mode = editorFind<QComboBox>(editor.get(), "followMode");
        EXPECT_EQ(mode->itemText(0), "Their colour");
        mode->setCurrentIndex(0);
        emit mode->activated(0);
    }, [](const Backdrop* b) { EXPECT_EQ(b->follow->mode, BackdropFollow::Mode::color); });
}

TEST(BackdropEditor, EffectsAddChangeAndRemove) {
    EditorRig rig;
    rig.put(editorBackdrop(ScreenMedia::colorMedia({0, 0, 1, 1})));
    auto editor = rig.open();
    // The helper undoes this tint again, which is why the next lines add one more before the other
    // two.
    changesOnce(rig, [&] { menuItem(editorFind<QToolButton>(editor.get(), "addEffect"), "Tint")->trigger(); }, [](const Backdrop* b) {
        ASSERT_EQ(b->effects.size(), 1u);
        EXPECT_EQ(b->effects[0], ScreenEffect::defaults(ScreenEffect::Kind::tint));
    });
    // Added in the order tint, pulse, hue, which become effects 0, 1 and 2; the rows are named by
    // these numbers.
    menuItem(editorFind<QToolButton>(editor.get(), "addEffect"), "Tint")->trigger();
    menuItem(editorFind<QToolButton>(editor.get(), "addEffect"), "Pulse on the beat")->trigger();
    menuItem(editorFind<QToolButton>(editor.get(), "addEffect"), "Hue")->trigger();
    rig.undo = std::make_shared<UndoRegistrar>();
    rig.context.undo = rig.undo;
    EditorRig::settle();
    ASSERT_EQ(rig.shown()->effects.size(), 3u);
    QWidget* pulse = editorFind<QWidget>(editor.get(), "effect:1");
    EXPECT_EQ(editorFind<QToolButton>(pulse, "beats")->text(), "1 beat");
    // The slider has no name to go by, so the search is kept to the pulse's own row and takes the
    // first one there.
    EXPECT_EQ(editorFind<LevelSlider>(pulse, QString())->valueText(), "40%");
    // The row is looked up again in the check, since the redraw after the write may have replaced
    // it and the button with it.
    changesOnce(rig, [&] { menuItem(editorFind<QToolButton>(pulse, "beats"), "Every half beat")->trigger(); },
                [&](const Backdrop* b) {
                    EXPECT_EQ(b->effects[1].beats, 0.5);
                    EXPECT_EQ(editorFind<QToolButton>(editorFind<QWidget>(editor.get(), "effect:1"), "beats")->text(), "½ beat");
                });
    // Fetched after the pulse was changed and undone, not together with the pulse's row, because
    // each of those redraws can replace the rows.
    QWidget* tint = editorFind<QWidget>(editor.get(), "effect:0");
    changesOnce(rig, [&] { menuItem(editorFind<QToolButton>(tint, "tintColour"), "Amber")->trigger(); },
                [](const Backdrop* b) { EXPECT_EQ(b->effects[0].color, (ScreenColor{1, 0.6, 0, 1})); });
    // Removing effect 0 moves the others down: the pulse goes from 1 to 0 and the hue from 2 to 1.
    changesOnce(rig, [&] { editorFind<QToolButton>(editorFind<QWidget>(editor.get(), "effect:0"), "removeEffect")->click(); },
                [](const Backdrop* b) {
                    ASSERT_EQ(b->effects.size(), 2u);
                    EXPECT_EQ(b->effects[0].kind, ScreenEffect::Kind::beatPulse);
                    EXPECT_EQ(b->effects[1].kind, ScreenEffect::Kind::hue);
                });
}

TEST(BackdropEditor, GradientStopsAndDirection) {
    EditorRig rig;
    // Three different colours, the last one half transparent, so that a swapped stop or a lost
    // alpha shows in the comparison.
    const ScreenColor a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 0.5};
    rig.put(editorBackdrop(ScreenMedia::gradientMedia({a, b, c}, 45)));
    auto editor = rig.open();
    EXPECT_EQ(editorFind<QToolButton>(editor.get(), "direction")->text(), "45°");
    editorFind<QAbstractButton>(editor.get(), "stop:1")->click();
    EditorRig::settle();
    EXPECT_EQ(editor->state().activeStop, 1);
    EXPECT_FALSE(rig.undo->canUndo()) << "picking a stop writes nothing";
    // The new stop is a copy of the picked one, set right after it: with stop 1 picked, a b c
    // becomes a b b c, and the pick moves on to the copy.
    changesOnce(rig, [&] { editorFind<QToolButton>(editor.get(), "addStop")->click(); }, [&](const Backdrop* d) {
        EXPECT_EQ(d->media, ScreenMedia::gradientMedia({a, b, b, c}, 45));
    });
    // The undo put back three stops; the pick stays where the add left it, and acts on stop 2.
    EXPECT_EQ(editor->state().activeStop, 2);
    // Stop 2 of a b c is c, so a b is left. The pick would then point past the end and falls back
    // to 1, the last stop there is.
    changesOnce(rig, [&] { editorFind<QToolButton>(editor.get(), "removeStop")->click(); }, [&](const Backdrop* d) {
        EXPECT_EQ(d->media, ScreenMedia::gradientMedia({a, b}, 45));
    });
    // The undo brings the third stop back, but the pick belongs to the editor and is not part of
    // the look, so it stays at 1.
    EXPECT_EQ(editor->state().activeStop, 1);
    // The direction is stored as an angle, where top to bottom is 90.
    changesOnce(rig, [&] { menuItem(editorFind<QToolButton>(editor.get(), "direction"), "Top → bottom")->trigger(); },
                [](const Backdrop* d) { EXPECT_EQ(d->media.angle, 90); });
    // With the pick at 1, cyan has to land on the middle stop. The last stop keeps its alpha of
    // 0.5.
    changesOnce(rig, [&] { editorFind<QAbstractButton>(editor.get(), "swatch:Cyan")->click(); }, [&](const Backdrop* d) {
        ASSERT_TRUE(d->media.colors);
        EXPECT_EQ((*d->media.colors)[1], (ScreenColor{0, 1, 1, 1})) << "the picked stop";
        EXPECT_EQ((*d->media.colors)[2], c) << "the others as they were";
    });

    // Two stops are the fewest a gradient may have here, so there is none to remove.
    rig.put(editorBackdrop(ScreenMedia::gradientMedia({a, b}, 0)));
    EditorRig::settle();
    EXPECT_FALSE(editorFind<QToolButton>(editor.get(), "removeStop")->isEnabled());
}

// Laid out wider than the inspector's column, the editor's media rows were drawn over each other.
TEST(BackdropEditor, ALongMediaNameStillFitsTheInspectorsColumn) {
    EditorRig rig(false);
    ShowFile show = rig.store().show();
    // The name is too long for the column and has markup in it, so one item tests both the
    // shortening and the escaping.
    show.media = {editorItem("Blue Waves Over The Sea At Dawn <b>Loop</b>", MediaItem::Kind::video, 'a')};
    rig.store().setShow(std::move(show));
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    rig.put(editorBackdrop(video));
    auto editor = rig.open();
    auto* pick = editorFind<QToolButton>(editor.get(), "mediaItem");
    // Ends in an ellipsis character, which shows that the name was cut to fit.
    EXPECT_TRUE(pick->text().endsWith(QChar(0x2026))) << pick->text().toStdString();
    // A tooltip would read the tags as rich text, so they must arrive escaped.
    EXPECT_TRUE(pick->toolTip().contains(QStringLiteral("&lt;b&gt;Loop&lt;/b&gt;"))) << "the whole name, as plain text";
    // The minimum width is what counts: a column cannot make the editor narrower than that. The
    // 360 that open() sets would hide the trouble.
    EXPECT_LE(editor->minimumSizeHint().width(), 290);
}

TEST(BackdropEditor, MediaItemPlaybackFitAndCamera) {
    EditorRig rig;
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    // Set on purpose, so that the checked Once button must come from the backdrop. The fit is left
    // at its default, which the Fill check reads.
    video.playback = ScreenMedia::Playback::once;
    rig.put(editorBackdrop(video));
    auto editor = rig.open();
    EXPECT_EQ(editorFind<QToolButton>(editor.get(), "mediaItem")->text(), "Sunrise");
    EXPECT_TRUE(editorFind<QPushButton>(editor.get(), "choose:Once")->isChecked());
    EXPECT_TRUE(editorFind<QPushButton>(editor.get(), "choose:Fill")->isChecked());
    EXPECT_EQ(editorFind<QWidget>(editor.get(), "fits")->toolTip(), "It covers the space, cropped");
    changesOnce(rig, [&] { editorFind<QPushButton>(editor.get(), "choose:Hold last")->click(); },
                [](const Backdrop* b) { EXPECT_EQ(b->media.playback, ScreenMedia::Playback::holdLast); });
    // The 1:1 button stands for no scaling at all, stored as ScreenFit::none.
    changesOnce(rig, [&] { editorFind<QPushButton>(editor.get(), "choose:1:1")->click(); },
                [](const Backdrop* b) { EXPECT_EQ(b->fit, ScreenFit::none); });
    // The media is replaced as a whole: the result equals a plain picture, with nothing kept from
    // the video.
    changesOnce(rig, [&] { menuItem(editorFind<QToolButton>(editor.get(), "mediaItem"), "Cross")->trigger(); },
                [](const Backdrop* b) { EXPECT_EQ(b->media, ScreenMedia::imageMedia(QString(64, 'b'))); });

    // No item in the library has this hash, so the look names media that is gone. The editor says
    // so and leaves the reference as it is.
    rig.put(editorBackdrop(ScreenMedia::imageMedia(QString(64, 'f'))));
    EditorRig::settle();
    EXPECT_EQ(editorFind<QToolButton>(editor.get(), "mediaItem")->text(), "Missing media");
    EXPECT_FALSE(editor->findChild<QPushButton*>("choose:Loop")) << "a picture has no Plays line";

    // An input kind with no input chosen yet.
    ScreenMedia camera;
    camera.kind = ScreenMedia::Kind::input;
    rig.put(editorBackdrop(camera));
    EditorRig::settle();
    auto* input = editorFind<QComboBox>(editor.get(), "input");
    // The box shows the first input for want of a choice, so what it displays need not be what the
    // look holds.
    EXPECT_EQ(input->currentText(), "Font") << "no input named: the first";
    // The box lists inputs by name, but the look stores the id: the entry for Pulpit is written as
    // cam2.
    changesOnce(rig, [&] {
        input->setCurrentIndex(1);
        emit input->activated(1);
    }, [](const Backdrop* b) { EXPECT_EQ(b->media, ScreenMedia::inputMedia(QStringLiteral("cam2"))); });
}

TEST(BackdropEditor, FollowedColoursAndThePaletteRequest) {
    EditorRig rig;
    Backdrop followed = editorBackdrop(ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 0, 1, 1}}, 0));
    rig.put(followed);
    auto editor = rig.open();
    auto* colour = editorFind<QPushButton>(editor.get(), "colourLights");
    colour->click();
    // Asserted first, because the next lines read through it.
    ASSERT_TRUE(rig.store().paletteRequest());
    // The request carries the backdrop as it stands, and its target is the look being edited
    // rather than a stored one.
    EXPECT_EQ(std::get<Backdrop>(rig.store().paletteRequest()->source), followed);
    EXPECT_EQ(rig.store().paletteRequest()->target, PaletteTarget{PaletteTarget::Editing{}});

    // In this mode the colours come from the lights. The stops would have no effect, so their
    // controls and the button to colour the lights from them give way to a single line.
    followed.follow = BackdropFollow{BackdropFollow::Mode::gradient, std::nullopt, 0.5};
    rig.put(followed);
    // The redraw may delete the button held above, so it must not be used after this.
    EditorRig::settle();
    EXPECT_TRUE(editor->findChild<QWidget*>("followedLine"));
    EXPECT_FALSE(editor->findChild<QWidget*>("gradientControls"));
    EXPECT_FALSE(editor->findChild<QPushButton*>("colourLights"));
}

// The button needs a scene without a parent, with an owned map, whose owned backdrops include this
// target and whose preset still exists. The cases further down take these conditions away one by
// one.
TEST(BackdropEditor, BackToThePresetForAPartialSceneThatOwnsTheTarget) {
    EditorRig rig;
    LightPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = QStringLiteral("Sunday");
    Backdrop presetOwn = editorBackdrop(ScreenMedia::colorMedia({0, 1, 0, 1}));
    preset.look.backdrops = {presetOwn};
    VazarIcene scene;
    scene.id = QUuid::createUuid();
    // An empty map still counts: that it is there marks the scene as partial, not what is in it.
    scene.owned = OwnedAttributes{};
    scene.presetID = preset.id;
    scene.ownedBackdrops = {wallTarget};
    scene.look.backdrops = {editorBackdrop(ScreenMedia::colorMedia({1, 0, 0, 1}))};
    ShowFile show = rig.store().show();
    show.presets = {preset};
    show.scenes = {scene};
    show.activeSceneID = scene.id;
    // The live look is given the active scene's backdrop too, so that the editor opens on what the
    // scene owns.
    show.live.backdrops = scene.look.backdrops;
    rig.store().setShow(show);
    auto editor = rig.open();
    auto* back = editorFind<QPushButton>(editor.get(), "backToPreset");
    EXPECT_EQ(back->text(), "Back to “Sunday”");
    back->click();
    EditorRig::settle();
    // Going back gives up the scene's claim to the target, so the preset decides again.
    EXPECT_TRUE(rig.store().scene(scene.id)->ownedBackdrops.empty());

    struct Case {
        const char* what;
        std::function<void(ShowFile&)> change;
    };
    const std::vector<Case> cases{
        {"a sub-scene", [](ShowFile& s) { s.scenes[0].parentID = QUuid::createUuid(); }},
        {"no owned map", [](ShowFile& s) { s.scenes[0].owned.reset(); }},
        {"another target", [](ShowFile& s) { s.scenes[0].ownedBackdrops = {leftTarget}; }},
        {"the preset is gone", [](ShowFile& s) { s.presets.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from the show as it was before the click, so a case differs from the working
        // setup by one change and not by those before it.
        ShowFile s = show;
        c.change(s);
        rig.store().setShow(s);
        // A new editor for each case, so the missing button cannot be the result of a redraw still
        // waiting.
        auto again = rig.open();
        EXPECT_FALSE(again->findChild<QPushButton*>("backToPreset"));
    }
}

}  // namespace
}  // namespace lumora::backdrops

namespace lumora::backdrops {
namespace {

// The editor of each kind drawn as the inspector draws it; the picked stop wears the accent ring.
TEST(BackdropEditorPicture, EachKindDrawn) {
    EditorRig rig;
    QTemporaryDir folder;
    // Pictures go to the directory named in the environment if there is one, and are then kept;
    // otherwise they go to the temporary folder and disappear with it.
    const QString out = qEnvironmentVariableIsSet("LUMORA_SHOT_DIR") ? qEnvironmentVariable("LUMORA_SHOT_DIR") : folder.path();
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    // Follows the lights and has two effects, so the longer sections of the editor appear in the
    // picture as well.
    Backdrop tinted = editorBackdrop(video);
    tinted.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.4};
    tinted.effects = {ScreenEffect::defaults(ScreenEffect::Kind::tint), ScreenEffect::defaults(ScreenEffect::Kind::saturation)};
    const std::vector<std::pair<Backdrop, QString>> shots{
        {editorBackdrop(ScreenMedia::gradientMedia({{1, 0, 0.5, 1}, {0, 0.6, 1, 1}, {1, 0.8, 0, 1}}, 45)), "backdrop-gradient.png"},
        {tinted, "backdrop-video.png"},
        {editorBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam2"))), "backdrop-camera.png"},
    };
    for (const auto& [backdrop, name] : shots) {
        SCOPED_TRACE(name.toStdString());
        rig.put(backdrop);
        auto view = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(view.get());
        column->setContentsMargins(12, 12, 12, 12);
        // Owned by the view through its parent, hence the bare pointer.
        auto* editor = new BackdropEditor(rig.context, wallTarget, nullptr, view.get());
        column->addWidget(editor);
        column->addStretch(1);
        // Only the gradient has stops; for the video and the camera this block is passed over.
        // With nothing picked yet, stop 0 is the active one.
        if (auto* stop = editor->findChild<QAbstractButton*>("stop:0")) {
            // The pixel lies one row below the top edge, where the ring runs; the same spot on
            // stop 1 must not have the accent colour.
            EXPECT_EQ(stop->grab().toImage().pixelColor(10, 1), Color::accent()) << "the picked stop's ring";
            EXPECT_NE(editor->findChild<QAbstractButton*>("stop:1")->grab().toImage().pixelColor(10, 1), Color::accent());
        }
        // The view is handed over here and the editor goes with it, so the grabs above have to
        // come first.
        writeSnapshot(std::move(view), name, out, 340, 620, std::chrono::milliseconds(0));
        // A QImage is null if the file is missing or cannot be read, so this checks more than that
        // a file exists.
        EXPECT_FALSE(QImage(out + "/" + name).isNull());
    }
}

TEST(BackdropEditor, SearchOpensThePanelForTheTargetAndClosingItIsRemembered) {
    EditorRig rig;
    QTemporaryDir index;
    // The index lies in the temporary folder and the folder settings stay in memory, so the test
    // does not touch the user's own.
    auto search = std::make_shared<LumoraMediaSearch>(index.path(), std::make_unique<MemoryMediaFolderSettings>(), nullptr,
                                                      nullptr, false, std::nullopt);
    rig.store().setMediaSearch(search);
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = QString(64, 'a');
    rig.put(editorBackdrop(video, leftTarget));
    // Held by the test as well as the editor, since it keeps the open popover and the searchOpen
    // flag apart from the controls that a redraw replaces.
    auto state = std::make_shared<EditorState>();
    QWidget window;
    auto* editor = new BackdropEditor(rig.context, leftTarget, state, &window);
    auto* button = editorFind<QPushButton>(editor, "searchMedia");
    EXPECT_EQ(button->toolTip(), "Find a picture or video for Wall · Left in the media folders");
    button->click();
    ASSERT_TRUE(state->searchOpen);
    ASSERT_TRUE(state->searchPopover);
    auto* panel = state->searchPopover->findChild<MediaSearchPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->target(), leftTarget);
    // The panel opens already narrowed to what suits the target, with no search text yet.
    EXPECT_TRUE(panel->filters().suitsScreen);
    EXPECT_TRUE(panel->text().isEmpty());
    EXPECT_EQ(panel->size(), QSize(560, 640));

    EditorRig::settle();  // a redraw of the editor keeps the popover
    // A real change to the backdrop, so that the editor has something to redraw while the popover
    // is open.
    video.playback = ScreenMedia::Playback::once;
    rig.put(editorBackdrop(video, leftTarget));
    EditorRig::settle();
    EXPECT_TRUE(state->searchPopover);
    // Closing the popover itself, not through the editor's button, must still clear the flag;
    // otherwise a later redraw would take the search for open.
    state->searchPopover->close();
    EditorRig::settle();
    EXPECT_FALSE(state->searchOpen);
    // Stopped and closed by hand, in this order, because the rig is declared first and so
    // destroyed last. The store was given the service too, and without this it could still have
    // the index open when the temporary folder is deleted.
    search->stop();
    search->closeIndex();
}

}  // namespace
}  // namespace lumora::backdrops
