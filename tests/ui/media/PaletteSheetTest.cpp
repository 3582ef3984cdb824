// The colouring sheet's words and button, and the banner that offers a look change back.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "WindowTestSupport.h"
#include "engine/RigBuilders.h"
#include "store/PaletteSource.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "ui/main/MainView.h"
#include "ui/media/BackdropPaletteSheet.h"
#include "ui/media/LookChangeBanner.h"
#include "ui/media/PaletteSheetTexts.h"

namespace lumora::palettesheettest {

namespace T = PaletteSheetTexts;

// The target used by request() when a test names none, so a plain request colours whatever is
// being edited: the live look, or Blind once the store has entered it.
const PaletteTarget editing{PaletteTarget::Editing{}};

// Three colour pars, two of them grouped as "Front" and lit, a dimmer, and one scene.
struct PaletteRig : uitest::Window {
    // Everything is put into a local show first and handed to the store in one move at the end, so
    // a sheet built afterwards sees the finished patch. The member sceneID already has its value
    // here, because default member initialisers run before the constructor's body.
    PaletteRig() {
        using test::channel;
        using F = ChannelFunction;
        ShowFile show;
        FixtureProfile par = test::profileOf({channel("dim", F::intensity), channel("red", F::red),
                                              channel("green", F::green), channel("blue", F::blue)});
        par.id = QStringLiteral("par");
        par.kind = FixtureKind::par;
        par.model = QStringLiteral("Colour Par");
        FixtureProfile dim = test::profileOf({channel("dim", F::intensity)});
        dim.id = QStringLiteral("dim");
        dim.kind = FixtureKind::dimmer;
        dim.model = QStringLiteral("Dimmer");
        show.profiles[par.id] = par;
        show.profiles[dim.id] = dim;
        // Captures the show by reference and returns the new fixture's id, so the members a, b and
        // c can be used to look up states later. The dimmer's id is dropped because no test asks
        // for it.
        const auto add = [&](int n, const QString& profile) {
            PatchedFixture f;
            f.id = QUuid::createUuid();
            f.number = n;
            f.name = QStringLiteral("Light %1").arg(n);
            f.profileID = profile;
            f.mode = QStringLiteral("Standard");
            // Leaves ten addresses from one light to the next, so the four channels of a par never
            // overlap: light 1 starts at 11 and light 2 at 21.
            f.address = 1 + 10 * n;
            show.fixtures.push_back(f);
            return f.id;
        };
        a = add(1, par.id);
        b = add(2, par.id);
        c = add(3, par.id);
        add(4, dim.id);
        // Only a and b get a live state. c has none, so it stands for a light that is patched but
        // not lit.
        FixtureState lit;
        lit.intensity = 0.7;
        show.live.states[a] = lit;
        show.live.states[b] = lit;
        show.groups.push_back(FixtureGroup{QUuid::createUuid(), QStringLiteral("Front"), {a, b}, std::nullopt});
        VazarIcene scene;
        scene.id = sceneID;
        scene.name = QStringLiteral("Easter");
        show.scenes.push_back(scene);
        store().setShow(std::move(show));
    }
    // Each call makes a new id, so two requests for the same backdrop still count as different
    // ones. The source holds either the hash of a media item, as a QString, or a whole Backdrop.
    PaletteRequest request(std::variant<QString, Backdrop> source, PaletteTarget target = editing) const {
        return PaletteRequest{QUuid::createUuid(), QStringLiteral("Sunrise"), std::move(source), std::move(target)};
    }
    QUuid a, b, c;
    const QUuid sceneID = QUuid::createUuid();
};

Backdrop colourBackdrop(double r, double g, double b) {
    Backdrop backdrop;
    backdrop.media = ScreenMedia::colorMedia(ScreenColor{r, g, b, 1});
    return backdrop;
}

QStringList swatchHelps(const QWidget& sheet) {
    QStringList helps;
    // A swatch is recognised by its tooltip and its exact width together, since neither is sure to
    // be unique on the sheet. If the sheet's swatch width or the "Colour " wording changes, this
    // list comes back empty and the tests using it fail.
    for (const QWidget* w : sheet.findChildren<QWidget*>())
        if (w->toolTip().startsWith(QStringLiteral("Colour ")) && w->width() == 26) helps << w->toolTip();
    return helps;
}

// Knows the colours of one hash, as the media index does.
struct IndexedColours : PaletteSource {
    std::optional<std::vector<PaletteSwatch>> indexedColors(const QString& sha256) const override {
        // Any other hash gives nullopt, meaning the colours are not known here, which is different
        // from an empty list meaning there are none.
        if (sha256 != QString(64, QLatin1Char('c'))) return std::nullopt;
        return std::vector<PaletteSwatch>{{RGB{1, 0, 0}, 3}, {RGB{0, 0, 1}, 2}, {RGB{0, 1, 0}, 1}};
    }
};

// The scene is tried with Blind on and the preset with Blind off, and both expect the same
// sentence, as neither touches the stage. The preset's line still says “X” scene because the name
// is taken as passed in, while the button's words come from the target itself.
TEST(PaletteSheetTexts, DestinationAndButtonFollowTheTargetAndBlind) {
    const PaletteTarget scene{PaletteTarget::Scene{QUuid::createUuid()}};
    const PaletteTarget preset{PaletteTarget::Preset{QUuid::createUuid()}};
    struct Case {
        PaletteTarget target;
        bool blind;
        QString line;
        QString button;
    } cases[] = {
        {editing, true, QStringLiteral("It goes into Blind: the lights keep showing live until it’s taken live (Apply, or Set Live Now)."),
         QStringLiteral("Colour in Blind")},
        {editing, false,
         QStringLiteral("It goes live now, fading over the live change time, as a colour picked on stage does. Undo puts it back."),
         QStringLiteral("Colour Live")},
        {scene, true, QStringLiteral("Into the “X” scene as it’s saved: nothing on stage changes now."), QStringLiteral("Colour the Scene")},
        {preset, false, QStringLiteral("Into the “X” scene as it’s saved: nothing on stage changes now."), QStringLiteral("Colour the Preset")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        EXPECT_EQ(T::destinationLine(c.target, c.blind, QStringLiteral("the “X” scene")), c.line);
        EXPECT_EQ(T::buttonLabel(c.target, c.blind), c.button);
    }
    EXPECT_EQ(T::title(QStringLiteral("Sunrise")), QStringLiteral("Colour the Lights from “Sunrise”"));
}

TEST(PaletteSheetTexts, UnitCountsAndSwatchHelp) {
    struct Case {
        int fixtures;
        bool lit;
        QString text;
    } cases[] = {{1, true, QStringLiteral("1 light")},
                 {1, false, QStringLiteral("1 light · dark")},
                 {3, true, QStringLiteral("3 lights")},
                 {0, false, QStringLiteral("0 lights · dark")}};
    for (const Case& c : cases) {
        // The same id is repeated to fill the list, so the count must come from the list's length
        // and not from distinct ids. A count of 0 still takes the plural.
        PaletteUnit unit{QStringLiteral("Front"), std::vector<QUuid>(size_t(c.fixtures), QUuid::createUuid()), c.lit};
        EXPECT_EQ(T::unitCount(unit), c.text);
    }
    // A half channel rounds up: 0.5 × 255 is 127.5, which becomes 128, or 80 in hex.
    EXPECT_EQ(T::swatchHelp(1, RGB{1, 0.5, 0}), QStringLiteral("Colour 1: #ff8000"));
}

// Ticks fall every 0.8 s counted from the change. The second flag turns on at the first tick, and
// the first flag drops at exactly 6 s, so the end is exclusive. At 5.99 s the last tick was at
// 5.6, which leaves 0.41 to the next. Landing on a tick, as at 6.4, gives a full 0.8. A clock that
// reads earlier than the change, as at -3, is treated as no time passed.
TEST(PaletteSheetTexts, BannerTimingOnItsSchedule) {
    LookChange change;
    change.at = Date{1000};
    change.lasts = 6;
    struct Case {
        double after;
        T::BannerTiming timing;
        double nextTick;
    } cases[] = {{0, {true, false}, 0.8},    {0.5, {true, false}, 0.3}, {0.8, {true, true}, 0.8},
                 {5.99, {true, true}, 0.41}, {6.0, {false, false}, 0.4}, {6.4, {false, false}, 0.8},
                 {-3, {true, false}, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        EXPECT_EQ(T::bannerTiming(change, Date{1000 + c.after}), c.timing);
        EXPECT_NEAR(T::secondsToNextTick(change, Date{1000 + c.after}), c.nextTick, 1e-6);
    }
    // Without a duration the change never runs out, however late the clock is.
    change.lasts.reset();
    EXPECT_EQ(T::bannerTiming(change, Date{1e9}), (T::BannerTiming{true, true}));
    // A time that is not a number has to hide the banner, or it could stay up for good with
    // nothing to end it.
    change.at = Date{std::numeric_limits<double>::quiet_NaN()};
    change.lasts = 6;
    EXPECT_FALSE(T::bannerTiming(change, Date{1000}).shown);
}

TEST(BackdropPaletteSheet, AColourBackdropColoursTheGroupsLiveOrInBlind) {
    PaletteRig rig;
    BackdropPaletteSheet live(rig.store(), rig.request(colourBackdrop(1, 0, 0)));
    // A plain colour needs no file to be read, so its colours are there as soon as the sheet is
    // built, with no wait on the event loop.
    ASSERT_TRUE(live.colors());
    EXPECT_EQ(swatchHelps(live), QStringList{QStringLiteral("Colour 1: #ff0000")});
    EXPECT_EQ(live.colourButton()->text(), QStringLiteral("Colour Live"));
    // "Front" (lit, two) first, then the rest by type; the dimmer is left alone.
    const std::vector<PaletteAssignment> units = live.assignments();
    // An assertion and not an expectation, because the next lines index into the list. The two
    // units are the group and the one par left outside it, named after its model.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].unit.name, QStringLiteral("Front"));
    EXPECT_EQ(units[1].unit.name, QStringLiteral("Colour Par"));
    EXPECT_TRUE(live.colourButton()->isEnabled());

    // The sheet stays open while the store enters Blind, so its button and destination line must
    // follow the store and not keep what they said when it was built.
    rig.store().enterBlind();
    EXPECT_EQ(live.colourButton()->text(), QStringLiteral("Colour in Blind"));
    EXPECT_EQ(live.destinationText(), T::destinationLine(editing, true, QString()));
    // The spy has to exist before the click, since the dialog finishes during it.
    QSignalSpy finished(&live, &QDialog::finished);
    QTest::mouseClick(live.colourButton(), Qt::LeftButton);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), int(QDialog::Accepted));
    ASSERT_TRUE(rig.store().lastLookChange());
    EXPECT_TRUE(std::holds_alternative<LookChange::Blind>(rig.store().lastLookChange()->place));
    EXPECT_EQ(rig.store().state(rig.a).color, (RGB{1, 0, 0}));
}

// The blocks share one rig but each builds its own sheet. None of them may record a look change,
// because the locked block checks that the store still has none.
TEST(BackdropPaletteSheet, NothingToColourKeepsTheButtonOff) {
    PaletteRig rig;
    {
        SCOPED_TRACE("dark all over");
        BackdropPaletteSheet sheet(rig.store(), rig.request(colourBackdrop(0, 0, 0)));
        EXPECT_EQ(sheet.remarkText(),
                  QStringLiteral("It has no colours to give the lights: it’s dark all over, or its colours couldn’t be read."));
        EXPECT_FALSE(sheet.colourButton()->isEnabled());
    }
    {
        SCOPED_TRACE("a scene deleted after the request");
        // The random id matches no scene in the show, so the name falls back to “?”. The backdrop
        // has a usable green, which leaves the missing scene as the reason for the button being
        // off.
        BackdropPaletteSheet sheet(rig.store(), rig.request(colourBackdrop(0, 1, 0), PaletteTarget{PaletteTarget::Scene{QUuid::createUuid()}}));
        EXPECT_EQ(sheet.destinationText(), QStringLiteral("Into the “?” scene as it’s saved: nothing on stage changes now."));
        EXPECT_EQ(sheet.colourButton()->text(), QStringLiteral("Colour the Scene"));
        EXPECT_FALSE(sheet.colourButton()->isEnabled());
    }
    {
        SCOPED_TRACE("locked");
        BackdropPaletteSheet sheet(rig.store(), rig.request(colourBackdrop(0, 1, 0), PaletteTarget{PaletteTarget::Scene{rig.sceneID}}));
        EXPECT_TRUE(sheet.colourButton()->isEnabled());
        rig.store().setLocked(true);
        EXPECT_FALSE(sheet.colourButton()->isEnabled());
        // Calls the action directly, past the disabled button, to show that the lock is respected
        // there too.
        sheet.colour();
        EXPECT_FALSE(rig.store().lastLookChange());
        // Without unlocking, the last block's button would be off because of the lock and its
        // checks would prove nothing about the picture.
        rig.store().setLocked(false);
    }
    {
        SCOPED_TRACE("a picture backdrop whose file can't be read");
        Backdrop picture;
        picture.media = ScreenMedia::imageMedia(QString(64, QLatin1Char('d')));
        BackdropPaletteSheet sheet(rig.store(), rig.request(picture));
        EXPECT_EQ(sheet.remarkText(), QStringLiteral("Reading its colours…"));
        EXPECT_FALSE(sheet.colourButton()->isEnabled());
        // The reading finishes later, so this runs the event loop until there is a result. No
        // value means still reading, while an empty list means the reading ended with nothing to
        // offer.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.colors().has_value(), 5000);
        EXPECT_TRUE(sheet.colors()->empty());
        EXPECT_FALSE(sheet.colourButton()->isEnabled());
    }
}

TEST(BackdropPaletteSheet, AMediaItemsColoursGoRoundTheUnitsIntoAScene) {
    PaletteRig rig;
    // Set before the sheet is built, because the colours are expected right after construction.
    rig.store().setPaletteSource(std::make_shared<IndexedColours>());
    BackdropPaletteSheet sheet(rig.store(), rig.request(QString(64, QLatin1Char('c')), PaletteTarget{PaletteTarget::Scene{rig.sceneID}}));
    ASSERT_TRUE(sheet.colors());
    EXPECT_EQ(swatchHelps(sheet).size(), 3);
    EXPECT_EQ(sheet.destinationText(), QStringLiteral("Into the “Easter” scene as it’s saved: nothing on stage changes now."));
    // A copy of the live look, compared after the colouring to show that saving into a scene
    // leaves the stage as it was.
    const LookState liveBefore = rig.store().show().live;
    sheet.colour();
    EXPECT_EQ(sheet.result(), int(QDialog::Accepted));
    EXPECT_EQ(rig.store().show().live, liveBefore);
    ASSERT_TRUE(rig.store().lastLookChange());
    EXPECT_TRUE(std::holds_alternative<LookChange::Scene>(rig.store().lastLookChange()->place));
}

TEST(BackdropPaletteSheet, TheMainWindowPresentsARequestAndCancelEndsIt) {
    PaletteRig rig;
    MainView view(rig.env, false);
    view.resize(1440, 900);
    EXPECT_EQ(view.paletteSheet(), nullptr);
    rig.store().setPaletteRequest(rig.request(colourBackdrop(0, 0, 1)));
    ASSERT_NE(view.paletteSheet(), nullptr);
    // The pointer clears itself when the sheet is destroyed. That may happen only after control
    // returns to the event loop, hence the retrying check below, while the request must be gone
    // straight after the click.
    QPointer<BackdropPaletteSheet> sheet = view.paletteSheet();
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.store().paletteRequest());
    EXPECT_FALSE(rig.store().lastLookChange());
    QTRY_VERIFY(sheet.isNull());

    // A second request after a cancel must open a sheet again. This one is carried out, and the
    // light checked is the ungrouped, unlit one, so the colour reaches beyond the lit group.
    rig.store().setPaletteRequest(rig.request(colourBackdrop(0, 0, 1)));
    ASSERT_NE(view.paletteSheet(), nullptr);
    QTest::mouseClick(view.paletteSheet()->colourButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.store().paletteRequest());
    EXPECT_EQ(rig.store().state(rig.c).color, (RGB{0, 0, 1}));
}

// The store's change with its time moved onto the test's clock.
void stampChange(PaletteRig& rig, double lasts = -1) {
    // Dereferenced without a check, so a change must already have been recorded by applyPalette or
    // by a button.
    LookChange change = *rig.store().lastLookChange();
    change.at = rig.now;
    // The default of -1 keeps whatever duration the store gave the change.
    if (lasts > 0) change.lasts = lasts;
    rig.store().setLastLookChange(change);
}

TEST(LookChangeBanner, ABlindColouringOffersSetLiveNowAndUndoAfterItsFirstTick) {
    PaletteRig rig;
    rig.store().enterBlind();
    rig.store().applyPalette({RGB{1, 0, 0}}, QStringLiteral("Sunrise"), editing);
    stampChange(rig, 6);
    LookChangeBanner banner(&rig.store(), rig.env.now);
    ASSERT_EQ(banner.rows().size(), 1u);
    LookChangeRow* row = banner.rows().front();
    ASSERT_TRUE(row->liveButton() && row->undoButton());
    EXPECT_FALSE(row->liveButton()->isEnabled());
    EXPECT_FALSE(row->undoButton()->isEnabled());
    // The clock is the test's own and moves only when told to, so tick() is called by hand after
    // each step. The row pointer is used again afterwards, which relies on a tick keeping the
    // existing row.
    rig.now.seconds += 0.8;
    banner.tick();
    EXPECT_TRUE(row->liveButton()->isEnabled());
    EXPECT_TRUE(row->undoButton()->isEnabled());

    const LookState liveBefore = rig.store().show().live;
    QTest::mouseClick(row->liveButton(), Qt::LeftButton);
    EXPECT_NE(rig.store().show().live, liveBefore);
    // Taken live, it is a live change now: only Undo is left, outlined green.
    ASSERT_EQ(banner.rows().size(), 1u);
    ASSERT_TRUE(rig.store().lastLookChange());
    EXPECT_TRUE(std::holds_alternative<LookChange::Live>(rig.store().lastLookChange()->place));
    EXPECT_EQ(banner.rows().front()->liveButton(), nullptr);
    ASSERT_NE(banner.rows().front()->undoButton(), nullptr);

    // Taking it live recorded a new change with its own time, so it is stamped again. One second
    // then carries it past the first tick at 0.8 s, where Undo becomes clickable.
    stampChange(rig);
    rig.now.seconds += 1;
    banner.tick();
    QTest::mouseClick(banner.rows().front()->undoButton(), Qt::LeftButton);
    // Undo returns the stage to how it was before Set Live Now, not merely to another look.
    EXPECT_EQ(rig.store().show().live, liveBefore);
}

TEST(LookChangeBanner, GoesWhenItsTimeRunsOutOrTheConsoleLocks) {
    PaletteRig rig;
    rig.store().enterBlind();
    rig.store().applyPalette({RGB{1, 0, 0}}, QStringLiteral("Sunrise"), editing);
    stampChange(rig, 6);
    LookChangeBanner banner(&rig.store(), rig.env.now);
    // Locking empties the banner at once, without a tick, and unlocking brings the row back
    // because no time has passed in between.
    rig.store().setLocked(true);
    EXPECT_TRUE(banner.rows().empty());
    rig.store().setLocked(false);
    EXPECT_EQ(banner.rows().size(), 1u);
    // 5.6 s is the seventh tick and still under 6, so the row stays. The eighth, at 6.4 s, is
    // where it goes.
    rig.now.seconds += 5.6;
    banner.tick();
    EXPECT_EQ(banner.rows().size(), 1u);
    rig.now.seconds += 0.8;  // the first tick after 6 s
    banner.tick();
    EXPECT_TRUE(banner.rows().empty());
    EXPECT_TRUE(rig.store().lastLookChange());  // still recorded
}

TEST(LookChangeBanner, APasteOffersOnlyUndoAndClosingItLeavesTheColouring) {
    PaletteRig rig;
    rig.store().enterBlind();
    rig.store().applyPalette({RGB{0, 1, 0}}, QStringLiteral("Waves"), editing);
    stampChange(rig);
    LookChange paste;
    paste.id = QUuid::createUuid();
    // The same place as the colouring beside it, yet its row gets no live button, so being a paste
    // is what decides that and not the place.
    paste.place = LookChange::Blind{};
    paste.message = QStringLiteral("Pasted the colour onto 2 lights.");
    paste.at = rig.now;
    // Both looks are the current one, which is enough for an Undo button to be offered. This test
    // never presses it.
    paste.undo = LookChange::UndoLook{rig.store().currentLook(), rig.store().currentLook(), true};
    rig.store().setLastPaste(paste);
    rig.now.seconds += 1;
    LookChangeBanner banner(&rig.store(), rig.env.now);
    ASSERT_EQ(banner.rows().size(), 2u);
    // The colouring's row comes first and the paste's second. The two are stored separately, so
    // closing one must clear only its own record.
    LookChangeRow* pasted = banner.rows()[1];
    EXPECT_EQ(pasted->message(), paste.message);
    EXPECT_EQ(pasted->liveButton(), nullptr);
    ASSERT_NE(pasted->undoButton(), nullptr);
    QTest::mouseClick(pasted->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.store().lastPaste());
    EXPECT_TRUE(rig.store().lastLookChange());
    EXPECT_EQ(banner.rows().size(), 1u);
    QTest::mouseClick(banner.rows().front()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.store().lastLookChange());
    EXPECT_TRUE(banner.rows().empty());
}

TEST(PaletteSheetPictures, TheSheetAndTheBannerDrawTheirColours) {
    PaletteRig rig;
    QTemporaryDir folder;
    // With the variable set the pictures stay in that folder to be looked at. Otherwise they go to
    // the temporary folder, which is deleted when the test ends, so they must be loaded before
    // then.
    const QString out = qEnvironmentVariableIsSet("LUMORA_SHOT_DIR") ? qEnvironmentVariable("LUMORA_SHOT_DIR") : folder.path();
    Backdrop gradient;
    gradient.media = ScreenMedia::gradientMedia({ScreenColor{1, 0, 0.5, 1}, ScreenColor{0, 0.6, 1, 1}}, 0);
    auto sheet = std::make_unique<BackdropPaletteSheet>(rig.store(), rig.request(gradient));
    // Drops the dialog's window flags so the sheet is drawn as a plain widget.
    sheet->setWindowFlags(Qt::Widget);
    // The snapshot takes ownership of the sheet, so it can't be used after this line. The check
    // that follows only needs a readable image, not particular pixels.
    writeSnapshot(std::move(sheet), QStringLiteral("palette-sheet.png"), out, 460, 420, std::chrono::milliseconds(0));
    const QImage picture(out + QStringLiteral("/palette-sheet.png"));
    ASSERT_FALSE(picture.isNull());

    rig.store().enterBlind();
    rig.store().applyPalette({RGB{1, 0, 0}}, QStringLiteral("Sunrise"), editing);
    // The clock isn't moved on after this, so the banner is drawn as it looks before its first
    // tick, with its buttons still off.
    stampChange(rig);
    auto back = std::make_unique<QWidget>();
    // A plain QWidget doesn't paint its palette's background by itself when it is a child, so this
    // makes sure the app's background colour lies behind the banner.
    back->setAutoFillBackground(true);
    QPalette pal = back->palette();
    pal.setColor(QPalette::Window, Color::appBackground());
    back->setPalette(pal);
    auto* column = new QVBoxLayout(back.get());
    // The banner is a child of the backing widget and is deleted with it, so it needs no owner of
    // its own.
    column->addWidget(new LookChangeBanner(&rig.store(), rig.env.now, back.get()), 0, Qt::AlignCenter);
    writeSnapshot(std::move(back), QStringLiteral("look-change-banner.png"), out, 700, 120, std::chrono::milliseconds(0));
    EXPECT_FALSE(QImage(out + QStringLiteral("/look-change-banner.png")).isNull());
}

}  // namespace lumora::palettesheettest
