/*
 * Tests the Output settings tab by working its controls and comparing the show's output settings
 * in the store, with a count of how often the show changed. OutputTab covers the editing tests
 * with two made-up network interfaces. The tests about nodes go further: they set up a fake
 * network, run one engine tick on the engine's queue and then read the lines the tab makes of its
 * report. The one about the network menu drives time by hand through a manual clock and scheduler.
 */
#include <cerrno>
#include <cstring>
#include <mutex>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "WindowTestSupport.h"
#include "engine/LightingEngine.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "ui/kit/Snapshot.h"
#include "ui/settings/OutputSettingsView.h"
#include "dmx/NodeReplies.h"
#include "ui/settings/UniverseRow.h"

using namespace lumora;

namespace {

// The Output tab over a quiet store, counting the show's changes.
struct OutputTab {
    // The routes are written before the view exists and before the counter is connected, so a test
    // starts with changes at 0. The rest of the output settings keep their defaults, which the
    // frame rate test relies on.
    explicit OutputTab(std::vector<UniverseRoute> routes = {UniverseRoute(1)}) {
        OutputSettings s = store().show().output;
        s.universes = std::move(routes);
        store().setOutputSettings(s);
        view = std::make_unique<OutputSettingsView>(&store(), [] {
            return std::vector<NetworkInterface>{{"eth0", "10.0.0.2", "255.0.0.0", "10.255.255.255"},
                                                 {"wlan0", "192.168.1.20", "255.255.255.0", "192.168.1.255"}};
        });
        view->resize(640, 900);
        view->show();
        QObject::connect(&store(), &ShowStore::fieldChanged, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::show) ++changes;
        });
    }
    ShowStore& store() { return w.store(); }
    const OutputSettings& output() { return store().show().output; }
    UniverseRow* row(size_t i) { return view->rows().at(i); }

    // Declared before view, so the view is destroyed first, while the store it points to still
    // exists.
    uitest::Window w;
    std::unique_ptr<OutputSettingsView> view;
    int changes = 0;
};

}  // namespace

// The count runs through the whole test: 1 after the switch, 3 after two menu choices, 5 after two
// slider moves. A control that wrote twice, or wrote an unchanged value, would break the total.
TEST(OutputSettingsView, SwitchMenuAndFrameRateWriteTheShowOncePerChange) {
    OutputTab tab;
    QTest::mouseClick(tab.view->sendSwitch(), Qt::LeftButton);
    EXPECT_TRUE(tab.output().enabled);
    EXPECT_EQ(tab.changes, 1);

    QComboBox* menu = tab.view->networkMenu();
    // "Automatic" comes first and the two interfaces follow, so index 2 is wlan0.
    ASSERT_EQ(menu->count(), 3);
    EXPECT_EQ(menu->itemText(0), "Automatic");
    EXPECT_EQ(menu->itemText(2), "wlan0 · 192.168.1.20");
    // Qt sends activated for a choice by the user and not for setCurrentIndex(), so the signal is
    // emitted directly to play the choice.
    emit menu->activated(2);
    EXPECT_EQ(tab.output().interface, QStringLiteral("wlan0"));
    emit menu->activated(0);
    EXPECT_EQ(tab.output().interface, std::nullopt);
    EXPECT_EQ(tab.changes, 3);

    QSlider* slider = tab.view->frameRateSlider();
    slider->setFocus();
    // One step down from the default of 40.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(tab.output().frameRate, 39);
    EXPECT_EQ(tab.view->frameRateLabel()->text(), "39 Hz");
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(tab.output().frameRate, 44);
    QTest::keyClick(slider, Qt::Key_End);  // already there: no change of the show
    EXPECT_EQ(tab.changes, 5);

    // A rate from the file outside the slider's range shows as it is, the slider at its end.
    OutputSettings slow = tab.output();
    // Neither value fits its control: 10 is below the slider's minimum of 20, and eth9 is neither
    // eth0 nor wlan0. Showing them must not write a replacement into the show.
    slow.frameRate = 10;
    slow.interface = QStringLiteral("eth9");
    tab.store().setOutputSettings(slow);
    EXPECT_EQ(tab.view->frameRateLabel()->text(), "10 Hz");
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(menu->currentIndex(), -1);  // a saved interface that is not here matches nothing
    EXPECT_EQ(tab.output().interface, QStringLiteral("eth9"));
}

// The new number is the largest plus one, not the count plus one: with 1 and 5 present it is 6,
// although there are only two rows.
TEST(OutputSettingsView, RowsEditTheirRouteAndAddUniverseNumbersAfterTheLargest) {
    OutputTab tab({UniverseRoute(1), UniverseRoute(5)});
    ASSERT_EQ(tab.view->rows().size(), 2u);
    QTest::mouseClick(tab.view->addButton(), Qt::LeftButton);
    ASSERT_EQ(tab.output().universes.size(), 3u);
    EXPECT_EQ(tab.output().universes[2], UniverseRoute(6));
    ASSERT_EQ(tab.view->rows().size(), 3u);
    // Art-Net addresses count from 0, so universe 6 has address 5, all of it in the lowest of the
    // three boxes.
    EXPECT_EQ(tab.row(2)->uniBox()->value(), 5);

    UniverseRow* row = tab.row(1);
    const int before = tab.changes;
    row->netBox()->setValue(5);
    row->subBox()->stepBy(3);
    // Universe 5 starts at address 4. Net 5 goes in the high byte, sub 3 in the next four bits and
    // the 4 stays in the lowest: 5 * 256 + 3 * 16 + 4 = 0x0534.
    EXPECT_EQ(tab.output().universes[1].artNetAddress, 0x0534);
    row->priorityBox()->setValue(200);
    EXPECT_EQ(tab.output().universes[1].sacnPriority, 200);
    EXPECT_EQ(row->priorityBox()->maximum(), 200);
    // One write for each of the three edits, even where several boxes make up one address.
    EXPECT_EQ(tab.changes, before + 3);

    QTest::mouseClick(row->artNetBox(), Qt::LeftButton);
    EXPECT_FALSE(tab.output().universes[1].artNet);
    EXPECT_FALSE(row->netBox()->isEnabled());
    EXPECT_FALSE(row->broadcastField()->isEnabled());
    // The checkbox stays enabled while its fields are off; otherwise Art-Net could not be switched
    // on again.
    EXPECT_TRUE(row->artNetBox()->isEnabled());
    QTest::mouseClick(row->artNetBox(), Qt::LeftButton);
    EXPECT_TRUE(row->netBox()->isEnabled());

    QTest::mouseClick(row->removeButton(), Qt::LeftButton);
    // Lets the removal finish before the rows are counted. The pointer row belongs to the removed
    // row and is not used from here on.
    QCoreApplication::processEvents();
    ASSERT_EQ(tab.output().universes.size(), 2u);
    EXPECT_EQ(tab.output().universes[1].universe, 6);
    EXPECT_EQ(tab.view->rows().size(), 2u);
}

TEST(OutputSettingsView, TargetsCommitOnReturnTrimmedAndOnlyAsAddresses) {
    OutputTab tab;
    UniverseRow* row = tab.row(0);
    QLineEdit* field = row->broadcastField();
    field->setFocus();
    const int before = tab.changes;
    // Typing sends nothing: a partial address must never reach the output.
    QTest::keyClicks(field, " 192.168.1");
    EXPECT_EQ(tab.changes, before);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tab.changes, before);
    EXPECT_EQ(tab.output().universes[0].artNetUnicast, std::nullopt);
    EXPECT_EQ(row->targetProblem(), "“192.168.1” is not an IPv4 address such as 10.0.0.5; nothing was changed.");

    // A refused text stays in the field, so typing on completes it to 192.168.1.40. The space at
    // the end is trimmed as well.
    QTest::keyClicks(field, ".40 ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(tab.output().universes[0].artNetUnicast, QStringLiteral("192.168.1.40"));
    EXPECT_EQ(tab.changes, before + 1);
    EXPECT_EQ(row->targetProblem(), "");
    EXPECT_EQ(field->text(), "192.168.1.40");

    // Only spaces: broadcast again. A name is refused, never looked up.
    field->setText("   ");
    QTest::keyClick(field, Qt::Key_Return);
    // An empty optional means no single target, so an emptied field clears the address instead of
    // storing an empty one.
    EXPECT_EQ(tab.output().universes[0].artNetUnicast, std::nullopt);
    QLineEdit* sacn = row->multicastField();
    sacn->setFocus();
    QTest::keyClicks(sacn, "host.local");
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);  // leaving the field commits it
    // Sent by hand, so the commit does not depend on which window has the focus while the tests
    // run.
    QApplication::sendEvent(sacn, &leave);
    EXPECT_EQ(tab.output().universes[0].sacnUnicast, std::nullopt);
    EXPECT_FALSE(row->targetProblem().isEmpty());
}

// An Art-Net address has 15 bits. Universe 32768 has address 32767, or 0x7FFF, the last one; the
// next would need a sixteenth bit.
TEST(OutputSettingsView, AddUniversePastTheArtNetRangeIsRefusedWithASentence) {
    OutputTab tab({UniverseRoute(32768)});
    const int before = tab.changes;
    QTest::mouseClick(tab.view->addButton(), Qt::LeftButton);
    EXPECT_EQ(tab.changes, before);
    EXPECT_EQ(tab.output().universes.size(), 1u);
    // The sentence has to be on show, not just set, so its visibility within the view is checked
    // along with its text.
    EXPECT_TRUE(tab.view->addProblem()->isVisibleTo(tab.view.get()));
    EXPECT_EQ(tab.view->addProblem()->text(), "No universe can be added after 32768: Art-Net reaches universe 32768 at most.");
}

TEST(OutputSettingsView, NodesSectionSaysWhatTheOutputReports) {
    OutputTab tab;
    const QStringList lines = tab.view->nodes()->lines();
    EXPECT_TRUE(lines.contains("No nodes heard yet."));
    EXPECT_TRUE(lines.contains("Port 6454 in use by another app · 0 packets sent"));
    EXPECT_EQ(tab.view->nodes()->findButton()->text(), "Find Art-Net nodes");
}

// With only loopback, frames to a node's own address go out while the search's broadcast has no way
// out: the Nodes section says so, and the output itself is not in error.
TEST(OutputSettingsView, NodesSectionSaysWhenNodesCannotBeLookedFor) {
    OutputTab tab;
    tab.w.quiet.network.sendErrorsTo[QStringLiteral("255.255.255.255")] = ENETUNREACH;
    OutputSettings s = tab.output();
    s.enabled = true;
    s.universes.at(0).artNetUnicast = QStringLiteral("127.0.0.1");
    tab.store().setOutputSettings(s);
    LightingEngine& engine = tab.store().engine();
    // Runs the tick on the engine's own queue and waits for it, so the report is complete before
    // refresh() reads it.
    engine.queue().sync([&] { engine.tick(1000); });
    tab.view->nodes()->refresh();

    const QStringList lines = tab.view->nodes()->lines();
    const QString search = QStringLiteral("Can't look for Art-Net nodes: ") + QString::fromLocal8Bit(std::strerror(ENETUNREACH));
    EXPECT_TRUE(lines.contains(search)) << lines.join(" | ").toStdString();
    // One route and one tick make one packet; the failed search is not counted.
    EXPECT_TRUE(lines.contains("Port 6454 open · 1 packets sent")) << lines.join(" | ").toStdString();
    // The latest report is shared with the engine's queue, so the lock is held while it is read.
    std::lock_guard guard(engine.lock);
    EXPECT_FALSE(engine.latest().output.lastError);
}

// Interfaces that come and go while the window is open show in the "Network" menu at the next
// look, two seconds apart; a hidden tab does not look.
TEST(OutputSettingsView, NetworkMenuFollowsTheSystemWhileShown) {
    uitest::Window w;
    ManualClock clock{0};
    ManualScheduler watch(clock);
    std::vector<NetworkInterface> system{{"eth0", "10.0.0.2", "255.0.0.0", "10.255.255.255"}};
    int looks = 0;
    // The view asks this function for the interfaces, so changing system plays a cable plugged in
    // or pulled. looks counts the questions, and watch sets the time between them.
    OutputSettingsView view(&w.store(), [&] { ++looks; return system; }, &watch);
    view.resize(640, 900);
    view.show();
    QComboBox* menu = view.networkMenu();
    const auto entries = [&] {
        QStringList out;
        for (int i = 0; i < menu->count(); ++i) out << menu->itemText(i);
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{"Automatic", "eth0 · 10.0.0.2"}));

    system.push_back({"enx00e04c", "2.0.0.9", "255.0.0.0", "2.255.255.255"});
    // The interval is advanced in two halves: after the first the menu must be unchanged, after
    // the second the new interface is there.
    watch.advance(OutputSettingsView::kInterfaceWatch / 2);
    EXPECT_EQ(menu->count(), 2) << "not before its time";
    watch.advance(OutputSettingsView::kInterfaceWatch / 2);
    EXPECT_EQ(entries(), (QStringList{"Automatic", "eth0 · 10.0.0.2", "enx00e04c · 2.0.0.9"}));
    emit menu->activated(2);
    EXPECT_EQ(w.store().show().output.interface, QStringLiteral("enx00e04c"));

    // The chosen one goes away: no entry is chosen and the show keeps its name; back, it is chosen
    // again. Looking writes nothing.
    int changes = 0;
    // The comparison adds 1 for a change of the show and 0 for other fields.
    QObject::connect(&w.store(), &ShowStore::fieldChanged, [&](ShowStore::Field f) { changes += f == ShowStore::Field::show; });
    system.pop_back();
    watch.advance(OutputSettingsView::kInterfaceWatch);
    EXPECT_EQ(menu->count(), 2);
    EXPECT_EQ(menu->currentIndex(), -1);
    EXPECT_EQ(w.store().show().output.interface, QStringLiteral("enx00e04c"));
    system.push_back({"enx00e04c", "2.0.0.9", "255.0.0.0", "2.255.255.255"});
    watch.advance(OutputSettingsView::kInterfaceWatch);
    // The saved name finds its entry again without a click, and the count below shows that nothing
    // was written to get there.
    EXPECT_EQ(menu->currentIndex(), 2);
    EXPECT_EQ(changes, 0);

    // An unchanged list leaves the menu as it is.
    menu->setItemText(1, "untouched");
    watch.advance(OutputSettingsView::kInterfaceWatch);
    EXPECT_EQ(menu->itemText(1), "untouched");

    // Hidden: no looks, nothing pending; shown again, it looks at once.
    view.hide();
    // One interval passes before the count is taken, so a look already due is not mistaken for a
    // new one. Ten more must then add none.
    watch.advance(OutputSettingsView::kInterfaceWatch);
    const int before = looks;
    watch.advance(10 * OutputSettingsView::kInterfaceWatch);
    EXPECT_EQ(looks, before);
    EXPECT_EQ(watch.pending(), 0u);
    system.clear();
    // The clock is not advanced after this, so the new list can only come from a look made on
    // showing. One pending job means that the watch started again, and only once.
    view.show();
    EXPECT_EQ(entries(), (QStringList{"Automatic"}));
    EXPECT_EQ(watch.pending(), 1u);
}

namespace {

// Pictures go to the folder named by the environment variable, made if needed, or else to the
// temporary one. In that second case they vanish with temp, so the caller has to keep it alive
// while it uses the path.
QString outputPictureFolder(const QTemporaryDir& temp) {
    const QString kept = qEnvironmentVariable("LUMORA_UI_SNAPSHOTS");
    if (kept.isEmpty()) return temp.path();
    QDir().mkpath(kept);
    return kept;
}

}  // namespace

// The Output tab whole, as the engine's last frame reports: a node heard on a network that works,
// and a network where nothing works (the port taken, no way to search, no group joined).
TEST(OutputSettingsView, SnapshotNodesSectionAsTheOutputReports) {
    QTemporaryDir temp;
    const QString folder = outputPictureFolder(temp);
    struct Case { const char* file; bool trouble; } cases[] = {{"settings-output-nodes.png", false},
                                                               {"settings-output-trouble.png", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        uitest::Window w;
        FakeNetwork& net = w.quiet.network;
        // The fake network is prepared before the output is switched on, so the engine meets these
        // conditions from its start.
        net.interfaceList = {{"enp3s0", "2.0.0.10", "255.0.0.0", "2.255.255.255"}};
        if (c.trouble) {
            net.portsInUse = {6454};
            net.failJoins = true;
            // This is the broadcast address of the one interface in the list, so a search sent to
            // it fails.
            net.sendErrorsTo[QStringLiteral("2.255.255.255")] = ENETUNREACH;
        }
        OutputSettings s = w.store().show().output;
        s.enabled = true;
        UniverseRoute second(2);
        second.sacn = true;
        s.universes = {UniverseRoute(1), second};
        s.universes.at(0).artNetUnicast = QStringLiteral("2.0.0.20");
        w.store().setOutputSettings(s);
        LightingEngine& engine = w.store().engine();
        // An empty job waited for: what the new settings put on the queue runs first, so the
        // output is listening on the port when the reply is delivered.
        engine.queue().sync([] {});
        if (!c.trouble) {
            test::PollReplyFields node;
            node.ip[0] = 2;
            node.ip[3] = 20;
            node.shortName = "Stage left";
            node.outputUniverses = {0, 1};
            ASSERT_TRUE(net.deliver(6454, test::pollReply(node), "2.0.0.20"));
        }
        // Ticked after the reply was delivered and before the view is made, so the view's first
        // reading already has the node in it.
        engine.queue().sync([&] { engine.tick(1000); });
        auto view = std::make_unique<OutputSettingsView>(&w.store(), [&] { return net.interfaceList; });
        const QStringList lines = view->nodes()->lines();
        EXPECT_EQ(lines.contains("No nodes heard yet."), c.trouble);
        // The view is handed over here and cannot be used afterwards, which is why its lines were
        // taken before.
        writeSnapshot(std::move(view), c.file, folder, 640, 1000, std::chrono::milliseconds(0));
        // QImage is null for a missing or unreadable file, so this shows that a real picture was
        // written.
        EXPECT_FALSE(QImage(QDir(folder).filePath(c.file)).isNull());
    }
}
