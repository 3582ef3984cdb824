/*
 * Drives the media search panel, its helper functions and the desktop offer through GoogleTest,
 * with real pictures on disk and a real store behind them. A test adds pictures to a PanelRig,
 * then opens the panel, which indexes them and shows the first results. Typing is delayed by a
 * clock that the tests step by hand, so a search comes when a test advances that clock and settles
 * the rig. Copies into the show run on real time and are waited for by polling. Checks then read
 * both the panel's state and the store, since a pick must change the show and not just the tile.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QMenu>
#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include "media/index/MediaIndexer.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "media/show/MediaImportService.h"
#include "store/ShowStore.h"
#include "store/StoreHarness.h"
#include "support/QuietStore.h"
#include "ui/kit/ScrollEase.h"
#include "ui/media/BrowseTile.h"
#include "ui/media/DesktopOffer.h"
#include "ui/media/MediaSearchPanel.h"
#include "ui/media/SubscriptionsButton.h"
#include "MediaFolderRig.h"
#include "UiTestSupport.h"

namespace lumora::searchpanel {

using Filters = BackdropSearch::Filters;
using Kind = IndexedMedia::Kind;

// A show with a 16:9 screen and a left column, a media folder of real pictures, and the panel.
struct PanelRig : test::MediaFolderRig {
    // Builds the show before attachSearch runs. The "main" canvas is 16:9 (1920 by 1080) and its
    // "left" area is 1080 by 1920, so the two targets ask for clearly different picture shapes.
    explicit PanelRig(std::optional<QString> desktop = std::nullopt) : MediaFolderRig(desktop) {
        ShowFile show = q.store->show();
        ScreenCanvas canvas;
        canvas.id = "main";
        canvas.name = "Main Screen";
        canvas.size.width = 1920;
        canvas.size.height = 1080;
        ScreenArea column;
        column.id = "left";
        // The "&" is deliberate: the menu tests expect it doubled, because a single "&" in a Qt
        // menu text marks a shortcut letter.
        column.name = "Left & Column";
        column.rect.width = 1080;
        column.rect.height = 1920;
        canvas.areas.push_back(column);
        show.screens.canvases.push_back(canvas);
        // The show was edited as a copy, so nothing reaches the store until it is handed back
        // here.
        q.store->setShow(std::move(show));
        attachSearch();
    }
    // The panel was given a reference to the store and a pointer to the clock, which belong to the
    // base rig, so it is destroyed ahead of them.
    ~PanelRig() { panel.reset(); }

    // Call this after adding the pictures, since it indexes them before the panel exists. It also
    // replaces setup.picked with its own counter, so a callback set by a test would be lost.
    MediaSearchPanel& open(MediaSearchPanelSetup setup = {}) {
        if (pictures > 0) index();
        // An empty target is filled with the whole main screen. A test that wants no target must
        // therefore call setTarget(std::nullopt) after opening.
        if (!setup.target) setup.target = BackdropTarget{"main", std::nullopt};
        setup.picked = [this] { ++picks; };
        // The last argument runs a job right where it is handed over instead of on another thread,
        // which keeps search results in step with the stepped clock.
        panel = std::make_unique<MediaSearchPanel>(*q.store, search, std::move(setup), nullptr, &clock,
                                                   [](std::function<void()> job) { job(); });
        panel->resize(560, 640);
        panel->show();
        settle();
        return *panel;
    }
    // QLineEdit emits textEdited for a user's typing but not for setText, so the signal is sent by
    // hand to make this count as typing.
    void type(const QString& text) {
        panel->searchField()->setText(text);
        emit panel->searchField()->textEdited(text);
    }
    // Keeps the event loop running in steps of 10 ms, for at most 300 steps or about 3 s. It
    // returns quietly on a timeout, so callers must check the outcome themselves. It reads the
    // panel, which must still exist.
    void waitForPick() {
        for (int i = 0; i < 300 && panel->picking(); ++i) QTest::qWait(10);
    }
    QStringList resultNames() const {
        QStringList out;
        for (const MediaSearchResult& r : panel->results()) out << r.item.name;
        return out;
    }

    std::unique_ptr<MediaSearchPanel> panel;
    // Counts calls of the picked callback. A failed copy, or a panel destroyed during the copy,
    // leaves it unchanged.
    int picks = 0;
};

// Sends the key straight to the widget, so no keyboard focus is needed. The result tells whether
// the key was taken, by the widget or by a parent, since Qt passes an ignored key press upwards.
bool pressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    return press.isAccepted();
}

// The status row ends in the compact Subscriptions button, which opens the window through the
// application's own action.
TEST(MediaSearchPanel, TheStatusRowOffersTheSubscriptionsWindow) {
    PanelRig rig;
    MediaSearchPanel& panel = rig.open();
    QStringList opened;
    // The action is shared by the whole application, not set on one button, and this one captures
    // a local list by reference. It is cleared again right after the click, before that list goes
    // away.
    SubscriptionsButton::setApplicationAction([&](const QString& id) { opened << id; });
    auto* button = panel.findChild<SubscriptionsButton*>();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Subscriptions…");
    EXPECT_EQ(button->iconSize(), QSize(12, 12)) << "its compact form";
    auto* status = panel.findChild<QLabel*>("status");
    ASSERT_TRUE(status);
    // Both positions are mapped into the panel's coordinates, because x() alone is relative to a
    // widget's own parent.
    EXPECT_GT(button->mapTo(&panel, QPoint()).x(), status->mapTo(&panel, QPoint()).x()) << "after the status line";
    button->click();
    SubscriptionsButton::setApplicationAction({});
    EXPECT_EQ(opened, QStringList{"subscriptions"});
    EXPECT_TRUE(panel.grab().save(uitest::keptPictures(rig.temp) + "/search-panel-subscriptions.png"));
}

TEST(SearchPanel, BaseFiltersFollowTheControlsAndTheScreensShape) {
    struct Case {
        const char* name;
        Filters filters;
        std::optional<double> aspect;
        // Empty when a case expects no shape filter at all, either for lack of a target or because
        // the control is off.
        std::optional<MediaRange> range;
    };
    Filters suits;
    Filters off;
    off.suitsScreen = false;
    // The range is 10% either side of the screen's shape: 16:9 is 1.778, giving 1.6 to 1.956, and
    // the portrait column is 0.5625, giving 0.50625 to 0.61875. For a screen wider than 16:9 the
    // lower end stays at 1.6, while the upper end follows the screen: 3.556 × 1.1 = 3.911.
    const Case cases[] = {
        {"16:9 is not wider than 16:9", suits, 1920.0 / 1080.0, MediaRange{1.5999999999999999, 1.9555555555555557}},
        {"a wide screen reaches down to 16:9", suits, 3840.0 / 1080.0, MediaRange{1.5999999999999999, 3.9111111111111114}},
        {"a portrait column", suits, 1080.0 / 1920.0, MediaRange{0.50625, 0.61875}},
        {"no target: no range", suits, std::nullopt, std::nullopt},
        {"switched off", off, 16.0 / 9.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaSearchFilters f = SearchPanel::baseFilters(c.filters, c.aspect, {});
        // An assertion rather than an expectation, because the lines below dereference both
        // ranges.
        ASSERT_EQ(f.aspect.has_value(), c.range.has_value());
        if (c.range) {
            // Compares within a few units of the last place, as the limits are products of rounded
            // doubles.
            EXPECT_DOUBLE_EQ(*f.aspect->min, *c.range->min);
            EXPECT_DOUBLE_EQ(*f.aspect->max, *c.range->max);
        }
        // With the kind left open, both videos and stills are asked for by name; the set is not
        // left empty.
        EXPECT_EQ(f.kinds, (std::set{Kind::video, Kind::still}));
    }

    Filters look;
    look.colour = Filters::Colour::look();
    const std::vector<RGB> red{RGB{1, 0.1, 0.05}};
    EXPECT_TRUE(SearchPanel::baseFilters(look, std::nullopt, red).color.has_value());
    EXPECT_FALSE(SearchPanel::baseFilters(look, std::nullopt, {}).color.has_value());  // all dark: no colour filter
    // Sets the remaining controls together. The look's red is passed as well, to show that a named
    // colour ignores it: the filter holds the name blue and no rgb value.
    Filters named;
    named.colour = Filters::Colour::of(MediaColorName::blue);
    named.kind = Filters::Kind::still;
    named.length = Filters::Length::medium;
    named.source = "show";
    named.loopsOnly = true;
    const MediaSearchFilters f = SearchPanel::baseFilters(named, std::nullopt, red);
    ASSERT_TRUE(f.color);
    EXPECT_EQ(f.color->names, (std::vector{MediaColorName::blue}));
    EXPECT_FALSE(f.color->rgb);
    EXPECT_EQ(f.kinds, (std::set{Kind::still}));
    // Medium means 15 to 60 seconds, in line with the label "15 s to a minute".
    EXPECT_EQ(f.duration, (MediaRange{15.0, 60.0}));
    EXPECT_EQ(f.sources, (std::set<QString>{"show"}));
    EXPECT_TRUE(f.loopsOnly);

    // The look's colours are part of the key only while they are searched for.
    EXPECT_EQ(SearchPanel::lookKey(look, red), (QStringList{RGB{1, 0.1, 0.05}.hex()}));
    EXPECT_TRUE(SearchPanel::lookKey(named, red).isEmpty());
    // Text made of spaces counts as typing and is delayed, while an empty box is searched without
    // a wait.
    EXPECT_TRUE(SearchPanel::waits("  "));
    EXPECT_FALSE(SearchPanel::waits(""));
}

// The light is clamped at both ends and does not wrap: up from "a" stays on "a", down from "c"
// stays on "c". With nothing lit, or a lit id that has left the results, either arrow lights the
// first one.
TEST(SearchPanel, ArrowsMoveTheLightWithinTheResults) {
    const QStringList ids{"a", "b", "c"};
    struct Case {
        std::optional<QString> lit;
        int step;
        std::optional<QString> want;
    } cases[] = {
        {std::nullopt, 1, "a"}, {std::nullopt, -1, "a"}, {"a", -1, "a"}, {"a", 1, "b"},
        {"c", 1, "c"},          {"b", -1, "a"},          {"gone", 1, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lit.value_or("none").toStdString() + " " + std::to_string(c.step));
        EXPECT_EQ(SearchPanel::movedLit(c.lit, ids, c.step), c.want);
    }
    // With no results there is nothing to light, so the answer is empty even though "a" was lit
    // before.
    EXPECT_EQ(SearchPanel::movedLit(QString("a"), {}, 1), std::nullopt);
}

TEST(SearchPanelTexts, ControlsAndEmptyTexts) {
    // The count is looked at first: with 3 items indexed, an empty result is blamed on the words
    // or filters even while indexing runs. With none indexed, the flag chooses between the
    // indexing text and the hint to add folders.
    EXPECT_EQ(SearchPanelTexts::emptyText(3, true), "Nothing matches. Try other words, or fewer filters.");
    EXPECT_EQ(SearchPanelTexts::emptyText(0, true), "Indexing the media folders…");
    EXPECT_EQ(SearchPanelTexts::emptyText(0, false), "Nothing indexed yet. Add media folders in Settings ▸ Media.");
    EXPECT_EQ(SearchPanelTexts::suitsScreen(std::nullopt), "Suits this screen");
    EXPECT_EQ(SearchPanelTexts::suitsScreen(16.0 / 9.0), "Suits this screen (16:9)");
    EXPECT_EQ(SearchPanelTexts::colourLabel(std::nullopt), "Any colour");
    EXPECT_EQ(SearchPanelTexts::colourLabel(Filters::Colour::look()), "The look's colours");
    EXPECT_EQ(SearchPanelTexts::colourLabel(Filters::Colour::of(MediaColorName::gray)), "Gray");
    const std::map<QString, QString> names{{"show", "Show Library"}};
    EXPECT_EQ(SearchPanelTexts::sourceLabel(std::nullopt, names), "All sources");
    EXPECT_EQ(SearchPanelTexts::sourceLabel(QString("show"), names), "Show Library");
    // A filter can name a source that is no longer in the map. Its label then falls back to "All
    // sources" instead of showing a raw id.
    EXPECT_EQ(SearchPanelTexts::sourceLabel(QString("removed"), names), "All sources");
    const std::pair<Filters::Length, const char*> lengths[] = {{Filters::Length::any, "Any length"},
                                                               {Filters::Length::shortClip, "Under 15 s"},
                                                               {Filters::Length::medium, "15 s to a minute"},
                                                               {Filters::Length::longClip, "Over a minute"}};
    for (const auto& [length, text] : lengths) EXPECT_EQ(SearchPanelTexts::lengthLabel(length), text);
    EXPECT_EQ(SearchPanelTexts::clickHelp(QString("Main Screen · Left")), "Click to put it on Main Screen · Left.");
    EXPECT_EQ(SearchPanelTexts::clickHelp(std::nullopt), "Click to copy it into the show.");
    EXPECT_EQ(SearchPanelTexts::readAs({"blue", "slow"}), "Read as: blue, slow");
    EXPECT_EQ(SearchPanelTexts::moreLike("Sky"), "More like “Sky”");
    EXPECT_EQ(SearchPanelTexts::matchLookHelp(false), "No lights are lit in the look, so it has no colours to match");
}

TEST(MediaSearchPanel, SearchesOnceAtOnceThenWaitsWhileTyping) {
    PanelRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    int searches = 0;
    // Connected after open(), so the search made on showing is not in the count.
    QObject::connect(&panel, &MediaSearchPanel::searched, [&] { ++searches; });
    EXPECT_EQ(panel.results().size(), 2u);  // on showing, no wait

    rig.type("blu");
    rig.clock.advance(0.1);
    rig.settle();
    rig.type("blue");  // the first wait is dropped
    // 0.2 s have passed since "blu" but 0.1 s since "blue", and the wait is 0.12 s. A count of 0
    // here proves that the second edit restarted the wait; the next 0.02 s completes it.
    rig.clock.advance(0.1);
    rig.settle();
    EXPECT_EQ(searches, 0);
    rig.clock.advance(0.02);
    rig.settle();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(rig.resultNames(), QStringList{"blue sky"});
    EXPECT_TRUE(panel.understood().isEmpty());  // two words or fewer are words

    rig.type("   ");  // spaces wait too, then list everything
    rig.settle();
    EXPECT_EQ(searches, 1);
    rig.clock.advance(0.12);
    rig.settle();
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(panel.results().size(), 2u);

    rig.type("");  // an empty box searches at once; an unchanged key does not search again
    rig.settle();
    EXPECT_EQ(searches, 3);
    // Setting the same filters leaves the search key as it was, so the count stays at 3.
    panel.setFilters(panel.filters());
    rig.settle();
    EXPECT_EQ(searches, 3);
}

TEST(MediaSearchPanel, ASentenceIsReadAndTheKindControlWins) {
    PanelRig rig;
    rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanelSetup setup;
    // Three words are enough for the text to be read as a sentence. It asks for videos while the
    // control says still, so the two disagree on purpose.
    setup.text = "slow blue videos";
    setup.filters.kind = Filters::Kind::still;
    MediaSearchPanel& panel = rig.open(setup);
    EXPECT_FALSE(panel.understood().isEmpty());
    EXPECT_EQ(panel.used().kinds, (std::set{Kind::still}));
    ASSERT_FALSE(panel.messages().isEmpty());
    EXPECT_TRUE(panel.messages().front().startsWith("Read as: "));

    Filters any = panel.filters();
    any.kind = Filters::Kind::any;
    panel.setFilters(any);
    rig.clock.advance(0.12);
    rig.settle();
    // With the control back on any, the kind read from the unchanged text takes effect, which
    // shows that the control had overridden it and not erased it.
    EXPECT_EQ(panel.used().kinds, (std::set{Kind::video}));  // the sentence asked for videos
}

TEST(MediaSearchPanel, SuitsThisScreenFollowsTheTargetsShape) {
    PanelRig rig;
    // 64 by 36 has the shape 1.778 and fits the main screen's 1.6 to 1.956. The next picture, 36
    // by 64, has 0.5625 and fits just the left column's 0.506 to 0.619.
    rig.addPicture("wide", Qt::blue, {64, 36});
    rig.addPicture("tall", Qt::red, {36, 64});
    MediaSearchPanel& panel = rig.open();
    auto* suits = panel.findChild<QCheckBox*>("suits");
    ASSERT_NE(suits, nullptr);
    EXPECT_EQ(suits->text(), "Suits this screen (16:9)");
    EXPECT_EQ(rig.resultNames(), QStringList{"wide"});

    panel.setTarget(BackdropTarget{"main", QString("left")});
    rig.settle();
    EXPECT_EQ(rig.resultNames(), QStringList{"tall"});
    panel.setTarget(std::nullopt);
    rig.settle();
    EXPECT_EQ(suits->text(), "Suits this screen");
    EXPECT_FALSE(suits->isEnabled());
    EXPECT_TRUE(suits->isChecked());  // kept, but filters nothing
    EXPECT_EQ(panel.results().size(), 2u);
}

TEST(MediaSearchPanel, KeysLightPickAndPutUp) {
    PanelRig rig;
    const QString blue = rig.addPicture("blue sky", Qt::blue);
    const QString red = rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    QWidget* field = panel.searchField();
    ASSERT_EQ(panel.results().size(), 2u);
    // The order of the results is not assumed: the ids are read from the panel, and the tests
    // below work with first and second place.
    const QString first = panel.results()[0].item.sha256;
    const QString second = panel.results()[1].item.sha256;
    EXPECT_TRUE(pressKey(field, Qt::Key_Up));  // nothing lit: the first
    EXPECT_EQ(panel.lit(), first);
    // The first Down moves from the first result to the second; the next one finds no further
    // result and leaves the light there.
    pressKey(field, Qt::Key_Down);
    pressKey(field, Qt::Key_Down);
    EXPECT_EQ(panel.lit(), second);
    ASSERT_NE(panel.tile(second), nullptr);
    EXPECT_TRUE(panel.tile(second)->tile().picked);
    EXPECT_FALSE(panel.tile(first)->tile().picked);

    // Return puts the lit one on the target, live.
    EXPECT_TRUE(pressKey(field, Qt::Key_Return));
    EXPECT_EQ(panel.picking(), second);
    // The veil marks the tile whose copy is under way. It has to be checked before waitForPick,
    // which returns once picking has ended.
    EXPECT_TRUE(panel.tile(second)->tile().veiled);
    rig.waitForPick();
    EXPECT_FALSE(panel.problem()) << panel.problem().value_or("").toStdString();
    EXPECT_TRUE(Backdrop::usesAsset(rig.store().show().live.backdrops, second));
    EXPECT_EQ(rig.picks, 1);
    EXPECT_FALSE(rig.store().blind().has_value());

    // Ctrl+Return: in Blind on the first backdrop canvas; live stays.
    pressKey(field, Qt::Key_Up);
    EXPECT_TRUE(pressKey(field, Qt::Key_Return, Qt::ControlModifier));
    rig.waitForPick();
    EXPECT_TRUE(rig.store().blind().has_value());
    // With Blind open, currentLook is the blind look, so the picture is found there while the live
    // backdrops do not hold it.
    EXPECT_TRUE(Backdrop::usesAsset(rig.store().currentLook().backdrops, first));
    EXPECT_FALSE(Backdrop::usesAsset(rig.store().show().live.backdrops, first));
    EXPECT_EQ(rig.picks, 2);
    (void)blue;
    (void)red;
}

TEST(MediaSearchPanel, TheLitTileIsScrolledIntoView) {
    PanelRig rig;
    // Steps the hue by 30 degrees, from 0 to 330, so the twelve pictures differ in content as well
    // as in name.
    for (int i = 0; i < 12; ++i) rig.addPicture(QString("picture %1").arg(i), QColor::fromHsv(i * 30, 200, 200));
    MediaSearchPanel& panel = rig.open();
    // Makes the panel low enough that twelve tiles overflow it. Without that the scroll bar would
    // have no range and there would be nothing to test.
    panel.resize(560, 360);
    rig.settle();
    QApplication::processEvents();
    ASSERT_EQ(panel.results().size(), 12u);
    QScrollBar* bar = panel.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    // The scroll eases out over its 0.12 s, stepped here to its end.
    auto* ease = panel.scrollArea()->findChild<ScrollEase*>();
    ASSERT_NE(ease, nullptr);
    // Expects an animation in progress whose target is not yet reached, which tells easing from
    // jumping. Setting its time to the full duration then finishes it without waiting.
    const auto settle = [&] {
        ASSERT_NE(ease->running(), nullptr);
        EXPECT_NE(bar->value(), ease->target().y()) << "the scroll jumped";
        ease->running()->setCurrentTime(ScrollEase::durationMs);
    };
    // The first Down lights the first tile and the other eleven walk to the last. On the way back
    // eleven Ups reach the first tile, and the twelfth stays there.
    for (int i = 0; i < 12; ++i) panel.handleKey({BrowseKey::Kind::down});
    EXPECT_EQ(panel.lit(), panel.results().back().item.sha256);
    settle();
    EXPECT_EQ(bar->value(), bar->maximum());
    for (int i = 0; i < 12; ++i) panel.handleKey({BrowseKey::Kind::up});
    settle();
    EXPECT_EQ(bar->value(), 0);
}

TEST(MediaSearchPanel, AltReturnOnlyCopiesAndOneActionRunsAtATime) {
    PanelRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    ASSERT_EQ(panel.results().size(), 2u);
    const QString first = panel.results()[0].item.sha256;
    const QString second = panel.results()[1].item.sha256;
    // Alt wins over Ctrl; nothing lit takes the first.
    EXPECT_TRUE(panel.handleKey({BrowseKey::Kind::enter, true, true}));
    ASSERT_EQ(panel.picking(), first);
    panel.use(second);  // ignored while the first copies; the light stays
    EXPECT_EQ(panel.picking(), first);
    EXPECT_FALSE(panel.lit());
    rig.waitForPick();
    EXPECT_TRUE(rig.store().mediaItem(first).has_value());
    EXPECT_FALSE(rig.store().mediaItem(second).has_value());
    EXPECT_TRUE(rig.store().show().live.backdrops.empty());
    EXPECT_FALSE(rig.store().blind().has_value());
    rig.settle();
    ASSERT_NE(panel.tile(first), nullptr);
    EXPECT_NE(panel.tile(first)->findChild<QLabel*>("inShow"), nullptr);  // now in the show
    EXPECT_EQ(panel.tile(second)->findChild<QLabel*>("inShow"), nullptr);
}

TEST(MediaSearchPanel, KeysThatAreNotHandled) {
    PanelRig rig;
    ShowFile show = rig.store().show();
    // Changed before the panel opens. The screen is still there as a target, but Ctrl+Return now
    // finds no canvas for Blind and reports the key as not handled.
    show.screens.canvases.front().backdrop = false;  // no canvas takes a backdrop
    rig.store().setShow(std::move(show));
    rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanel& panel = rig.open();
    ASSERT_EQ(panel.results().size(), 1u);
    EXPECT_FALSE(panel.handleKey({BrowseKey::Kind::enter, true, false}));  // Ctrl+Return with nowhere for Blind
    // Escape is taken when it has something to undo, such as text to empty. Otherwise it returns
    // false, so the host can use it, for example to close.
    EXPECT_FALSE(panel.handleKey({BrowseKey::Kind::escape}));             // empty text: the host's
    EXPECT_FALSE(panel.handleKey({BrowseKey::Kind::edit}));

    rig.type("nothing like this");
    rig.clock.advance(0.12);
    rig.settle();
    EXPECT_TRUE(panel.results().empty());
    EXPECT_FALSE(panel.handleKey({BrowseKey::Kind::enter}));
    EXPECT_FALSE(panel.handleKey({BrowseKey::Kind::down}));
    EXPECT_EQ(panel.messages().back(), "Nothing matches. Try other words, or fewer filters.");
    // The same key that was refused above is now taken, because there is text to clear.
    EXPECT_TRUE(panel.handleKey({BrowseKey::Kind::escape}));  // empties the text
    EXPECT_TRUE(panel.text().isEmpty());
    EXPECT_EQ(rig.store().show().live.backdrops.size(), 0u);
}

TEST(MediaSearchPanel, ANewSearchKeepsTheLightOnlyWhileItsResultStays) {
    PanelRig rig;
    const QString blue = rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    while (panel.lit() != blue) panel.handleKey({BrowseKey::Kind::down});
    rig.type("blue");
    rig.clock.advance(0.12);
    rig.settle();
    // The light is kept by the result's id, not by its place in the list. Searching for "red" then
    // removes that result, and the light goes out instead of moving to another tile.
    EXPECT_EQ(panel.lit(), blue);
    rig.type("red");
    rig.clock.advance(0.12);
    rig.settle();
    EXPECT_FALSE(panel.lit());
}

TEST(MediaSearchPanel, MoreLikeThisAndBack) {
    PanelRig rig;
    rig.addPicture("blue sky", Qt::blue);
    rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    std::optional<MediaSearchResult> asked;
    QObject::connect(&panel, &MediaSearchPanel::menuAsked, [&](const MediaSearchResult& r, const QPoint&) { asked = r; });
    ASSERT_FALSE(panel.results().empty());
    const IndexedMedia item = panel.results().front().item;
    // Sends the tile's own signal in place of a right click; the panel is expected to pass it on
    // with the full result in place of the bare id.
    emit panel.tile(item.sha256)->menuAsked(item.sha256, {});
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->item.sha256, item.sha256);

    rig.type("blue sky");
    // Called while the typed text is still waiting for its delay. The similar search must win, so
    // nothing is read from the text, yet the text has to survive for the way back.
    panel.moreLike(item);
    rig.clock.advance(0.12);
    rig.settle();
    EXPECT_EQ(panel.like()->sha256, item.sha256);
    EXPECT_TRUE(panel.understood().isEmpty());
    EXPECT_TRUE(panel.messages().contains(QString("More like “") + item.name + "”"));
    EXPECT_TRUE(panel.handleKey({BrowseKey::Kind::escape}));  // back to the search, text kept
    EXPECT_FALSE(panel.like());
    EXPECT_EQ(panel.text(), "blue sky");
}

// Flattens a menu into a list that can be compared in one check. Separators become dashes and
// disabled entries get a suffix, so order, grouping and state are covered together.
QStringList menuEntries(const QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text() + (a->isEnabled() ? "" : " (greyed)"));
    return texts;
}

TEST(MediaSearchPanel, TileMenusFollowTheTargetTheShowAndTheLayout) {
    PanelRig rig;
    const QString sky = rig.addPicture("blue sky", Qt::blue);
    Filters anyShape;
    anyShape.suitsScreen = false;  // the column is portrait, the picture landscape
    MediaSearchPanel& panel = rig.open({.target = BackdropTarget{"main", "left"}, .filters = anyShape});
    QStringList revealed;
    // Records the path instead of opening a file manager during the test.
    panel.setReveal([&](const QString& path) { revealed << path; });
    ASSERT_EQ(panel.results().size(), 1u);
    const QStringList tail{"More Like This", "—", "Show in File Manager"};
    const QStringList blind{"Set as the Main Screen’s Backdrop in Blind", "Colour the Lights from This…"};

    // Aimed at a column: Put on names it, Blind names the whole first screen.
    {
        // The caller owns the returned menu, hence the unique_ptr. A menu is asked for afresh
        // after a change, because its entries reflect the target and the show at the time it was
        // built.
        std::unique_ptr<QMenu> menu(panel.tileMenu(sky));
        EXPECT_EQ(menuEntries(*menu), QStringList{"Put on Main Screen · Left && Column"} + blind +
                                          QStringList{"Copy into the Show Only"} + tail);
        menu->actions().back()->trigger();
        EXPECT_EQ(revealed, QStringList{rig.folder + "/blue sky.png"});
    }
    // "Put on" puts it up; then the show holds it and copying is greyed out.
    {
        std::unique_ptr<QMenu> menu(panel.tileMenu(sky));
        menu->actions().front()->trigger();
        rig.waitForPick();
        EXPECT_EQ(rig.picks, 1);
        ASSERT_TRUE(rig.store().mediaItem(sky));
        std::unique_ptr<QMenu> after(panel.tileMenu(sky));
        EXPECT_EQ(menuEntries(*after), QStringList{"Put on Main Screen · Left && Column"} + blind +
                                           QStringList{"In the Show's Library (greyed)"} + tail);
    }
    // No target: no Put on; no screen takes a backdrop: no Blind either.
    panel.setTarget(std::nullopt);
    {
        std::unique_ptr<QMenu> menu(panel.tileMenu(sky));
        EXPECT_EQ(menuEntries(*menu), blind + QStringList{"In the Show's Library (greyed)"} + tail);
    }
    ShowFile bare = rig.store().show();
    // The picture stays in the show's library when the screens are removed, so its entry is still
    // greyed while the Blind entry disappears.
    bare.screens.canvases.clear();
    rig.store().setShow(std::move(bare));
    {
        std::unique_ptr<QMenu> menu(panel.tileMenu(sky));
        EXPECT_EQ(menuEntries(*menu), (QStringList{"Colour the Lights from This…", "In the Show's Library (greyed)"} + tail));
        // More Like This turns the panel to similar media.
        menu->actions()[2]->trigger();
        ASSERT_TRUE(panel.like());
        EXPECT_EQ(panel.like()->sha256, sky);
    }
    // A result the panel no longer shows gives an empty menu.
    std::unique_ptr<QMenu> gone(panel.tileMenu(QString(64, 'e')));
    EXPECT_TRUE(gone->actions().isEmpty());
}

TEST(MediaSearchPanel, AResultPutUpStillGoesUpWhenThePanelGoesDuringTheCopy) {
    PanelRig rig;
    const QString sky = rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanel& panel = rig.open();
    ASSERT_EQ(panel.results().size(), 1u);
    panel.use(sky);
    ASSERT_EQ(panel.picking(), sky);
    // From here on the panel reference dangles and the rig's pointer is empty. The next line
    // therefore polls the store directly instead of calling waitForPick, which would go through
    // the panel.
    rig.panel.reset();  // a rebuilt inspector column drops its panel
    for (int i = 0; i < 300 && rig.store().show().live.backdrops.empty(); ++i) QTest::qWait(10);
    ASSERT_EQ(rig.store().show().live.backdrops.size(), 1u);
    EXPECT_TRUE(rig.store().mediaItem(sky).has_value());
    EXPECT_EQ(rig.picks, 0);  // nobody left to tell
}

TEST(MediaSearchPanel, ATilesMenuRequestOpensItsMenu) {
    PanelRig rig;
    const QString sky = rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanel& panel = rig.open();
    ASSERT_NE(panel.tile(sky), nullptr);
    emit panel.tile(sky)->menuAsked(sky, panel.mapToGlobal(QPoint(20, 20)));
    // The menu is opened by the panel itself, so it is found as the application's active popup
    // rather than returned by a call.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), "Put on Main Screen");
    menu->close();
}

TEST(MediaSearchPanel, TheLooksColoursSearchAgainOnlyWhileMatched) {
    PanelRig rig;
    rig.addPicture("red fire", Qt::red);
    MediaSearchPanel& panel = rig.open();
    const SearchPanelKey before = panel.searchKey();
    EXPECT_TRUE(before.look.isEmpty());
    auto* look = panel.findChild<QPushButton*>("matchLook");
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->isEnabled());  // no lights in this show
    EXPECT_EQ(look->toolTip(), "No lights are lit in the look, so it has no colours to match");
    Filters f = panel.filters();
    // Matching the look is turned on through the filters although the button is disabled. With no
    // lit lights there are no colours, so the key stays empty and the red picture is still found.
    f.colour = Filters::Colour::look();
    panel.setFilters(f);
    rig.settle();
    EXPECT_TRUE(panel.searchKey().look.isEmpty());
    EXPECT_FALSE(panel.used().color);  // nothing lit: no colour filter
    EXPECT_EQ(panel.results().size(), 1u);
}

QStringList menuTitles(QToolButton* button) {
    // Qt emits this signal just before a menu opens. Sending it by hand brings the entries up to
    // date without showing a popup.
    emit button->menu()->aboutToShow();
    QStringList out;
    for (QAction* a : button->menu()->actions())
        out << (a->isSeparator() ? QString("—") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

TEST(MediaSearchPanel, TheScreenColourAndSourceMenus) {
    PanelRig rig;
    rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanelSetup setup;
    setup.choosesTarget = true;
    setup.target = std::nullopt;
    MediaSearchPanel& panel = rig.open(setup);
    // open() has replaced the empty target with the main screen, so it is cleared again here to
    // get "No screen".
    panel.setTarget(std::nullopt);
    auto* screen = panel.findChild<QToolButton*>("target");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->text(), "No screen");
    // Names from the show are plain text: "&" is doubled so it is no shortcut.
    EXPECT_EQ(menuTitles(screen), (QStringList{"Main Screen", "Main Screen · Left && Column"}));
    screen->menu()->actions().at(1)->trigger();
    EXPECT_EQ(panel.target(), (BackdropTarget{"main", QString("left")}));
    EXPECT_EQ(screen->text(), "Main Screen · Left && Column");

    auto* colour = panel.findChild<QToolButton*>("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(menuTitles(colour), (QStringList{"Any colour", "The look's colours (off)", "—", "Red", "Orange", "Yellow", "Green",
                                               "Teal", "Blue", "Purple", "Pink", "Brown", "Black", "White", "Gray"}));
    // Separators count as actions: after "Any colour", the look's colours and the separator at 0
    // to 2, red is 3 and blue is 8.
    colour->menu()->actions().at(8)->trigger();
    EXPECT_EQ(panel.filters().colour, Filters::Colour::of(MediaColorName::blue));
    EXPECT_EQ(colour->text(), "Blue");

    auto* source = panel.findChild<QToolButton*>("source");
    ASSERT_NE(source, nullptr);
    QStringList sources;
    for (const auto& [id, name] : rig.search->sourceNames()) sources << name;
    // The expected names are sorted here because the menu lists sources by name, whatever order
    // sourceNames gives them in.
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(menuTitles(source), (QStringList{"All sources", "—"} + sources));
    EXPECT_EQ(source->text(), "All sources");
}

TEST(MediaSearchPanel, AFailedCopyShowsTheStoresSentence) {
    PanelRig rig;
    const QString blue = rig.addPicture("blue sky", Qt::blue);
    MediaSearchPanel& panel = rig.open();
    ASSERT_EQ(panel.results().size(), 1u);
    // The file goes after it was indexed, so the result is still listed and can be picked, but the
    // copy has nothing to read.
    QFile::remove(rig.folder + "/blue sky.png");
    panel.use(blue);
    rig.waitForPick();
    ASSERT_TRUE(panel.problem());
    EXPECT_FALSE(panel.problem()->isEmpty());
    EXPECT_EQ(rig.picks, 0);
    EXPECT_FALSE(rig.store().mediaItem(blue).has_value());
    EXPECT_EQ(panel.messages().back(), *panel.problem());
    ASSERT_NE(panel.tile(blue), nullptr);
    // The veil must come off after a failure too, or the tile would look busy for good.
    EXPECT_FALSE(panel.tile(blue)->tile().veiled);
}

TEST(MediaSearchPanel, AnIndexThatCouldNotBeWrittenIsNoEmptyOne) {
    PanelRig rig;
    // Ends an indexing run with a write error. No pictures were added, so open() does not start a
    // run of its own that could replace this outcome.
    rig.search->finishRun(std::nullopt, {}, MediaIndexError::unwritable("No space left on device"));
    MediaSearchPanel& panel = rig.open();
    QTest::qWait(50);
    const auto* empty = panel.findChild<QLabel*>("empty");
    ASSERT_NE(empty, nullptr);
    // The error takes the place of the usual "Nothing indexed yet" text, which would wrongly send
    // the user to add folders.
    EXPECT_EQ(empty->text(), "The media index couldn't be written: No space left on device");
    EXPECT_TRUE(empty->isVisible());
    // The picture is kept only when the environment variable names a folder; an ordinary run
    // writes nothing here.
    if (const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS"); !kept.isEmpty())
        panel.grab().save(kept + "/media-search-unwritable.png");
}

TEST(DesktopOffer, ShownOnlyWithNoFoldersAndAddsTheDesktopOnce) {
    QTemporaryDir desktop;
    // The temporary folder stands for the desktop, so the test does not depend on the real one of
    // the account it runs under.
    PanelRig rig(desktop.path());
    DesktopOffer offer(rig.search.get(), true);
    EXPECT_FALSE(offer.isHidden());
    EXPECT_EQ(offer.button()->text(), "Add the Desktop (where downloads usually go)");
    offer.button()->click();
    // The second click comes when the folder is already added. The count of 1 below shows that it
    // is not added twice.
    offer.button()->click();
    ASSERT_EQ(rig.search->folders().size(), 1u);
    EXPECT_TRUE(offer.isHidden());

    PanelRig without;
    DesktopOffer none(without.search.get(), false);
    EXPECT_TRUE(none.isHidden());
}

}  // namespace lumora::searchpanel
