/*
 * Drives the real top bar by its buttons and sliders and checks the store behind it, in both
 * directions: a click or a drag must reach the store, and a change in the store must show in the
 * bar without a further call. The lock decides which items are shown, and hosted views such as
 * house and haze fill slots that are otherwise left out. The last test measures item positions to
 * prove that changing looks never shifts the layout.
 */
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/main/OutputPill.h"
#include "ui/main/TopBar.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"
#include "paste/PasteUiRig.h"
#include "ui/paste/HazePanel.h"
#include "ui/paste/HousePanel.h"

using namespace lumora;
using Item = TopBarTexts::Item;

namespace {
// The bar is built from the window's environment, so w must stay declared before it: members are
// made in this order and destroyed in reverse.
struct TopBarFixture : ::testing::Test {
    uitest::Window w;
    TopBar bar{w.env};
    void SetUp() override {
        bar.resize(1440, 52);
        bar.show();
    }
};
}  // namespace

TEST_F(TopBarFixture, LockingLeavesOutWhatWouldChangeTheShow) {
    // The screens pill, house and haze slots stay empty until their views are given.
    EXPECT_EQ(bar.shownItems(), (std::vector<Item>{Item::title, Item::output, Item::liveFade, Item::grandMaster,
                                                   Item::blind, Item::blackout, Item::monitor, Item::fixtures,
                                                   Item::lock, Item::settings}));
    // One click has three effects, all done when it returns: the store is locked, the setting is
    // saved, and the bar has swapped its items for the short list with the notice.
    bar.lockButton()->click();
    EXPECT_TRUE(w.store().locked());
    EXPECT_TRUE(w.quiet.settings.value("locked").toBool());
    EXPECT_EQ(bar.shownItems(),
              (std::vector<Item>{Item::title, Item::lockedNotice, Item::output, Item::blackout, Item::lock}));
    // Any widget can fill the slot. It appears at once, even while locked, and in its own place
    // before blackout rather than at the end.
    auto* haze = new QLabel("Haze");
    bar.setHostedView(Item::haze, haze);
    EXPECT_EQ(bar.shownItems(), (std::vector<Item>{Item::title, Item::lockedNotice, Item::output, Item::haze,
                                                   Item::blackout, Item::lock}));
    // The lock button carries words only while locked; unlocked it is a symbol without text.
    EXPECT_EQ(bar.lockButton()->text(), "Unlock");
    bar.lockButton()->click();
    EXPECT_FALSE(w.store().locked());
    EXPECT_FALSE(w.quiet.settings.value("locked").toBool());
    EXPECT_TRUE(bar.lockButton()->text().isEmpty());
}

TEST_F(TopBarFixture, BlackoutWorksLockedAndItsMenuEmptiesWhileLocked) {
    for (bool locked : {false, true}) {
        // The lock is set through the store this time, and the bar has to follow. Blackout is
        // switched on and off in both states, since it must keep working when other controls are
        // gone.
        w.store().setLocked(locked);
        const QString help = bar.blackoutButton()->toolTip();
        bar.blackoutButton()->click();
        EXPECT_TRUE(w.store().blackout());
        EXPECT_TRUE(bar.blackoutButton()->isOn());
        bar.blackoutButton()->click();
        EXPECT_FALSE(w.store().blackout());
        EXPECT_EQ(bar.blackoutButton()->toolTip(), help);
        // Unlocked the menu has one entry, to learn, because no trigger exists yet; locked it has
        // none.
        EXPECT_EQ(bar.blackoutMenu()->actions().size(), locked ? 0 : 1);
    }
}

TEST_F(TopBarFixture, TheBlackoutMenuLearnsAndRemovesItsTrigger) {
    auto menu = bar.blackoutMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Learn MIDI Trigger");
    // Choosing the entry only puts the store into learning, with blackout as the action waiting
    // for a message. No MIDI arrives in this test, so the trigger is added to the show by hand
    // below.
    menu->actions()[0]->trigger();
    ASSERT_TRUE(w.store().learning());
    EXPECT_TRUE(std::holds_alternative<MidiTrigger::Action::Blackout>(w.store().learning()->value));

    MidiTrigger t{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 60}, {MidiTrigger::Action::Blackout{}}};
    w.store().changeShow([&](ShowFile& s) { s.midiTriggers.push_back(t); });
    // The menu is asked for again after each change to the show, as its entries depend on the
    // triggers present at that time. The removal entry names the message, so the user can tell
    // which one goes.
    menu = bar.blackoutMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Remove MIDI Trigger (" + t.message.label() + ")");
    menu->actions()[1]->trigger();
    EXPECT_TRUE(w.store().show().midiTriggers.empty());
    EXPECT_EQ(bar.blackoutMenu()->actions().size(), 1);
}

TEST_F(TopBarFixture, BlindEntersAndDiscardsWithoutAsking) {
    bar.blindButton()->click();
    EXPECT_TRUE(w.store().blind().has_value());
    EXPECT_EQ(bar.blindButton()->property("symbol").toString(), "eye.slash.fill");
    EXPECT_TRUE(bar.blindButton()->font().bold());
    // Blind is already gone when the click returns, so no question can have come in between; a
    // modal one would hold the test here.
    bar.blindButton()->click();
    EXPECT_FALSE(w.store().blind().has_value());
    EXPECT_EQ(bar.blindButton()->property("symbol").toString(), "eye.slash");
}

TEST_F(TopBarFixture, SlidersWriteTheStoreAndFollowIt) {
    bar.grandMasterSlider()->setValue(TopBar::kSliderSteps / 2);
    EXPECT_DOUBLE_EQ(w.store().grandMaster(), 0.5);
    EXPECT_EQ(bar.grandMasterText()->text(), "50%");
    // The text is cut, not rounded, so 100% is shown only for a master that is really full.
    w.store().setGrandMaster(0.999);
    EXPECT_EQ(bar.grandMasterText()->text(), "99%");

    // Short times take most of the travel: 5 s sits near 0.41.
    w.store().setLiveFadeSeconds(5);
    // The position is the square root of 5/30, about 0.408 of the travel. One step of tolerance
    // allows for the rounding to whole slider steps.
    EXPECT_NEAR(bar.liveFadeSlider()->value(), 408, 1);
    EXPECT_EQ(bar.liveFadeText()->text(), "5.0 s");
    bar.liveFadeSlider()->setValue(TopBar::kSliderSteps);
    EXPECT_DOUBLE_EQ(w.store().liveFadeSeconds(), 30);
    // Position 0.04 squared times 30 is 0.048 s, under the 0.05 s where the fade becomes a snap,
    // so the store gets exactly 0.
    bar.liveFadeSlider()->setValue(40);  // below √(0.05/30): a snap, not hundredths
    EXPECT_DOUBLE_EQ(w.store().liveFadeSeconds(), 0);
    EXPECT_EQ(bar.liveFadeText()->text(), "Snap");
    // A time beyond the slider's range rests at its end and reads as the 30 s limit.
    w.store().setLiveFadeSeconds(45);
    EXPECT_EQ(bar.liveFadeSlider()->value(), TopBar::kSliderSteps);
    EXPECT_EQ(bar.liveFadeText()->text(), "30 s");
}

TEST_F(TopBarFixture, MonitorFixturesAndSettingsReachTheWindow) {
    int monitor = 0, patch = 0;
    // The monitor signal fires on hiding as well as showing, hence 2 after two clicks. Settings
    // opens through the window's environment instead of a signal.
    QObject::connect(&bar, &TopBar::monitorToggled, [&] { ++monitor; });
    QObject::connect(&bar, &TopBar::patchRequested, [&] { ++patch; });
    bar.monitorButton()->click();
    EXPECT_TRUE(bar.showMonitor());
    bar.monitorButton()->click();
    EXPECT_FALSE(bar.showMonitor());
    EXPECT_EQ(monitor, 2);
    bar.fixturesButton()->click();
    EXPECT_EQ(patch, 1);
    bar.settingsButton()->click();
    EXPECT_EQ(w.settingsOpened, 1);
}

TEST_F(TopBarFixture, TheLockCarriesItsKeyInItsHelp) {
    const QString unlocked = bar.lockButton()->toolTip();
    EXPECT_TRUE(unlocked.contains("Lock: nothing changes from this screen"));
    const QKeySequence key = bar.lockButton()->shortcut();
    const std::optional<KeyCombo> menuKey = w.keys.menuKey("window.lock");
    // Only the presence of a shortcut is compared: the button has one exactly when the key map
    // gives "window.lock" a key.
    EXPECT_EQ(key.isEmpty(), !menuKey.has_value());
}

TEST_F(TopBarFixture, TheOutputPillDisablesItselfWhileLocked) {
    w.store().setLocked(true);
    EXPECT_TRUE(bar.outputPill()->state().locked);
}

// Blind, the monitor, the haze, the house and the output change their looks as they go; nothing in
// the bar moves for it, so a button is where the hand left it.
TEST(TopBarLayout, ItemsStayPutWhenTheirLooksChange) {
    uitest::PasteUiRig w;
    TopBar bar(w.env);
    bar.setHostedView(Item::house, new HouseButton(w.store(), &bar));
    bar.setHostedView(Item::haze, new HazeButton(w.store(), &bar));
    // The output as the engine's frames would report it.
    OutputPill::State output;
    output.output.universes = {UniverseRoute(1)};
    // The pill pulls its state from this function, so setOutput below changes the struct first and
    // then asks for a refresh.
    bar.outputPill()->setSource([&] { return output; });
    const auto setOutput = [&](bool enabled, std::optional<QString> error) {
        output.output.enabled = enabled;
        output.status.lastError = std::move(error);
        bar.outputPill()->refresh();
    };
    bar.resize(1440, 52);
    bar.show();
    // Qt applies layout changes later, through posted events. They are processed and the layout
    // activated before measuring, or old positions would be compared with themselves and the test
    // would pass for nothing.
    const auto places = [&] {
        QApplication::processEvents();
        bar.layout()->activate();
        std::vector<std::pair<Item, QRect>> shown;
        for (Item i : bar.shownItems()) shown.emplace_back(i, bar.item(i)->geometry());
        return shown;
    };
    w.store().setHouseLevels({{w.zoneA, 0.05}, {w.zoneB, 0.05}});
    const auto before = places();
    // Twelve of the thirteen unlocked items: the screens pill has no view here and takes no place.
    ASSERT_EQ(before.size(), 12u);
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"Blind on", [&] { bar.blindButton()->click(); }},
        {"the monitor shown", [&] { bar.monitorButton()->click(); }},
        {"the haze running", [&] { w.store().setHazeMode(HazeMode::continuous); }},
        {"the hazer at full", [&] { w.store().setHazerLevel(w.hazer, 1.0, std::nullopt); }},
        {"the haze in bursts", [&] { w.store().setHazeMode(HazeMode::interval); }},
        {"the house at full", [&] { w.store().setHouseLevels({{w.zoneA, 1.0}, {w.zoneB, 1.0}}); }},
        {"the output sending", [&] { setOutput(true, std::nullopt); }},
        {"the output failing", [&] { setOutput(true, QStringLiteral("Network is unreachable")); }},
        {"the output sending again", [&] { setOutput(true, std::nullopt); }},
        {"everything back", [&] {
             bar.blindButton()->click();
             bar.monitorButton()->click();
             w.store().setHazeMode(HazeMode::off);
             w.store().setHouseLevels({{w.zoneA, 0}, {w.zoneB, 0}});
             setOutput(false, std::nullopt);
         }},
    };
    // The changes pile up, each on top of the ones before, but every measurement is compared with
    // the first, so a slow drift would be caught as well as a jump.
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(places(), before) << step.what;
    }
    // The last step's click must have left blind mode; otherwise it would not have put everything
    // back.
    EXPECT_FALSE(w.store().blind().has_value());
}
