/*
 * Follows the screens link from a scripted peer up to the pill in the top bar, the status panel in
 * its popover and the list of outputs. The peer's health is set before the link connects; a later
 * change comes in when the rig runs for one health interval. The pill combines the link with the
 * show in the store to decide whether it appears at all. The last test puts it into a whole main
 * view, and the snapshot tests write the panel and the list out as pictures.
 */
#include <limits>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "ScreensLinkRig.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Snapshot.h"
#include "WindowTestSupport.h"
#include "ui/main/MainView.h"
#include "ui/main/ScreensPill.h"
#include "ui/main/TopBar.h"
#include "ui/settings/VistrelOutputsList.h"
#include "ui/settings/VistrelStatusPanel.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;
using OutState = VistrelHealth::Output::State;
using Place = VistrelSettings::Place;

namespace {

ShowFile showWithOutputs(int count) {
    ShowFile show;
    for (int i = 0; i < count; ++i) {
        ScreenOutput o;
        // Ids count from 0 and names from 1: the first output is "out0", called "Output 1". The
        // pill test reports health under that same id.
        o.id = QString("out%1").arg(i);
        o.name = QString("Output %1").arg(i + 1);
        show.screens.outputs.push_back(o);
    }
    return show;
}

// The panel on the popover's surface, as wide as the popover.
std::unique_ptr<QWidget> panelPicture(VistrelLink* link, bool compact) {
    auto frame = std::make_unique<QWidget>();
    // A plain child widget doesn't paint its background unless told to; with this the palette
    // colour set below fills the frame.
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, Color::raised());
    frame->setPalette(p);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(14, 14, 14, 14);
    // Adding the panel to the layout makes the frame its parent, so the frame deletes it. The link
    // is only borrowed and has to outlive the frame.
    layout->addWidget(new VistrelStatusPanel(link, compact, [] {}));
    // The stretch takes up the spare height, so the panel stays at the top at its own size.
    layout->addStretch(1);
    return frame;
}

}  // namespace

TEST(ScreensPill, FollowsTheLinkAndShowsOnlyWhenTheScreensMatter) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    QuietStore quiet;
    ShowStore& store = *quiet.store;
    QWidget bar;
    // The bar owns the pill. It is declared after the rig and the store, so it is destroyed first
    // and the pill never outlives what it reads.
    auto* pill = new ScreensPill(rig.link.get(), &store, {}, &bar);
    bar.show();
    EXPECT_FALSE(pill->wantsShowing());  // no outputs, not connected
    EXPECT_FALSE(pill->isVisible());
    store.setShow(showWithOutputs(1));
    // One output in the show is enough to bring the pill up, even with no connection.
    EXPECT_TRUE(pill->wantsShowing());
    EXPECT_EQ(pill->face().text, "Screens off");  // the link not started yet

    // Set before connecting, so the first health the link receives already has the failed output.
    rig.peer.peerHealth.outputs = {{"out0", OutState::failed, std::nullopt, std::nullopt}};
    rig.connect();
    EXPECT_EQ(pill->face().text, "Screens · 1 down");
    EXPECT_EQ(pill->face().status, StatusLevel::warning);
    EXPECT_TRUE(pill->toolTip().contains("Connected to Vistrel"));

    // Turning the screens off outweighs the rest: the show still has its output, yet the pill
    // goes.
    rig.link->applyEditedSettings([](VistrelSettings& s) { s.place = Place::off; });
    EXPECT_FALSE(pill->wantsShowing());
    EXPECT_FALSE(pill->isVisible());
}

TEST(ScreensPill, AClickOpensTheCompactPanelAndAnotherClosesIt) {
    LinkRig rig;
    rig.connect();
    QuietStore quiet;
    int opened = 0;
    QWidget bar;
    auto* pill = new ScreensPill(rig.link.get(), quiet.store.get(), [&] { ++opened; }, &bar);
    bar.show();
    // This show has no outputs, so here the connection alone makes the pill appear.
    ASSERT_TRUE(pill->wantsShowing());
    pill->click();
    ASSERT_TRUE(pill->isShowingPopover());
    VistrelStatusPanel* panel = pill->popoverPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->buttonTitles(), QStringList{"Settings…"});
    panel->button("Settings…")->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(pill->isShowingPopover());  // settings open, the popover goes
    // The popover closed through its button, not through the pill. This click must open it again,
    // which shows that the pill noticed.
    pill->click();
    EXPECT_TRUE(pill->isShowingPopover());
    pill->click();
    EXPECT_FALSE(pill->isShowingPopover());
}

TEST(ScreensPanelPictures, SnapshotEachStatusAndThePopoverWithAnUpdate) {
    QTemporaryDir temp;
    const QString folder = uitest::keptPictures(temp);
    // One picture: its file name, the steps that bring a rig into the state, and whether the panel
    // takes its compact form.
    struct Shot {
        const char* file;
        std::function<void(LinkRig&)> setUp;
        bool compact;
    };
    const Shot shots[] = {
        {"screens-panel-off.png", [](LinkRig& r) { r.link->applyEditedSettings([](VistrelSettings& s) { s.place = Place::off; }); },
         false},
        {"screens-panel-connecting.png", [](LinkRig& r) { r.link->applyEditedSettings([](VistrelSettings& s) { s.address = "x"; }); },
         false},
        {"screens-panel-not-installed.png",
         [](LinkRig& r) {
             r.launcher->installed = false;
             // Every request is refused, so the link gets no health from the peer when it
             // connects.
             r.peer.respond = [](const ScriptedRequest&) { return ScriptedAnswer::refused(0, "Can’t reach Vistrel: refused"); };
             r.connect();
         },
         false},
        {"screens-panel-pairing.png",
         [](LinkRig& r) {
             r.link->applyEditedSettings([](VistrelSettings& s) {
                 s.place = Place::otherMac;
                 s.address = "10.0.0.7";
             });
             // The peer must match the settings above: it is on another computer and hasn't
             // authorised this one yet.
             r.peer.local = false;
             r.peer.authorized = false;
             r.connect();
         },
         true},
        {"screens-panel-connected.png",
         [](LinkRig& r) {
             // Three outputs in three states, with a rate, a reason and neither, so one picture
             // shows each kind of row.
             r.peer.peerHealth.outputs = {{"main", OutState::running, std::nullopt, 29.97},
                                          {"side", OutState::missing, QString("Display 2 isn’t connected."), std::nullopt},
                                          {"conf", OutState::disabled, std::nullopt, std::nullopt}};
             r.peer.peerHealth.looks["lumora"] = "Warm wash";
             r.peer.peerHealth.owner = VistrelClaim{ScreenSource::lumora, "Front of House"};
             r.connect();
         },
         false},
        {"screens-panel-too-old.png",
         [](LinkRig& r) {
             r.peer.peerHealth.version = "0.0.9";
             r.connect();
         },
         true},
        {"screens-popover-update.png",
         [](LinkRig& r) {
             r.peer.peerHealth.outputs = {{"main", OutState::running, std::nullopt, 60.0}};
             r.connect();
             // The order matters: the check asks for a release, the scripted answer supplies it,
             // and only then is there an update to request. The run lets the link work through it.
             r.link->releaseCheckDue(true);
             VistrelRelease release = releaseOf("0.9.0");
             release.notes = "Smoother video fades.";
             r.releases->answer(release);
             r.link->requestUpdate();
             r.run();
         },
         true},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        // A new rig for every shot, since the steps change settings, peer and launcher, and none
        // of that may reach the next picture.
        LinkRig rig;
        shot.setUp(rig);
        writeSnapshot(panelPicture(rig.link.get(), shot.compact), shot.file, folder, 388, 300, std::chrono::milliseconds(0));
        // Only the file's existence is checked; the picture itself is there to be looked at.
        EXPECT_TRUE(QFile::exists(folder + "/" + shot.file));
    }
}

TEST(VistrelOutputsListRows, FollowHealthAndNameOutputsFromTheLayout) {
    LinkRig rig;
    // The first output has a detail text that must not show while it runs. The second isn't in the
    // layout below, so its id stands in for its name.
    rig.peer.peerHealth.outputs = {{"main", OutState::running, QString("ignored while running"), 29.5},
                                   {"side", OutState::failed, QString("GPU <lost>"), std::nullopt}};
    VistrelOutputsList list(rig.link.get());
    EXPECT_EQ(list.texts(), QStringList{"No outputs in the layout yet."});
    ScreenLayout layout;
    ScreenOutput main;
    main.id = "main";
    main.name = "Main screen";
    layout.outputs = {main};
    rig.connect();
    rig.link->takeLayout(layout);
    list.refresh();
    // The texts are flat: name, state, then a detail if there is one. The rate of 29.5 is rounded
    // to 30, and the markup in the detail stays as typed.
    EXPECT_EQ(list.texts(), (QStringList{"Main screen", "Running · 30 fps", "side", "Failed", "GPU <lost>"}));
    QTemporaryDir temp;
    auto frame = std::make_unique<QWidget>();
    auto* layoutBox = new QVBoxLayout(frame.get());
    // A second list is made for the picture because the frame deletes its children, and the one
    // above lives on the stack.
    layoutBox->addWidget(new VistrelOutputsList(rig.link.get()));
    layoutBox->addStretch(1);
    writeSnapshot(std::move(frame), "screens-outputs-list.png", uitest::keptPictures(temp), 360, 110,
                  std::chrono::milliseconds(0));

    rig.peer.peerHealth.outputs.pop_back();
    // A rate that isn't a number is left out, so the row reads just "Running".
    rig.peer.peerHealth.outputs[0].fps = std::numeric_limits<double>::quiet_NaN();
    // One health interval brings the new values in, and the list follows without another refresh
    // call.
    rig.run(rig.link->timing().health);
    EXPECT_EQ(list.texts(), (QStringList{"Main screen", "Running"}));
}

TEST(ScreensPill, StandsInTheTopBarsSlotAndOpensTheScreensTab) {
    LinkRig rig;
    rig.connect();
    uitest::Window w;
    // The link goes into the environment before the main view is built from it.
    w.env.screens = rig.link.get();
    MainView view(w.env, false);
    view.resize(1440, 900);
    view.show();
    // The cast gives null both for an empty slot and for a widget of another class.
    auto* pill = qobject_cast<ScreensPill*>(view.topBar()->item(TopBarTexts::Item::screens));
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->face().text, "Screens");
    pill->click();
    ASSERT_TRUE(pill->popoverPanel());
    pill->popoverPanel()->button("Settings…")->click();
    // The whole list is compared, so the settings must have been opened once and on this tab.
    EXPECT_EQ(w.settingsTabs, QStringList{"Screens"});

    // Without a link the slot stays empty.
    uitest::Window bare;
    MainView plain(bare.env, false);
    EXPECT_EQ(qobject_cast<ScreensPill*>(plain.topBar()->item(TopBarTexts::Item::screens)), nullptr);
}
