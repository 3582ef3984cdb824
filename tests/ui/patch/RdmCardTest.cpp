// The RDM tab's device cards against devices that answer like real ones (through the test
// transport): the Set of a start address, the mode change behind its confirmation, Identify.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowTestSupport.h"
#include "dmx/FakeRDMTransport.h"
#include "fixtures/BuiltInProfiles.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "ui/patch/RdmTab.h"

using namespace lumora;

namespace {

// The two numbers of an RDM UID are the manufacturer and the device, and controller and device
// need different ones to be told apart on the wire.
const RDMUID kCardController{0x7FF0, 0x2A};
const RDMUID kCardSpot{0x7A70, 0x10};
// The fake device sits on this node and its table of devices is handed in as coming from it, so
// both uses have to name the same address.
constexpr const char* kCardNode = "10.0.0.5";

// A device that keeps what it is told: start address, personality (8 or 16 channels), identify
// and label, and says so when it is read again.
struct CardDevice {
    int start = 1;
    int personality = 1;
    bool identifying = false;
    Bytes label;
    std::vector<RDM::PID> sets;

    // Personality 1 takes 8 slots and any other number 16. The mode descriptions in answer()
    // repeat these sizes, so a change here has to be made there too.
    int footprint() const { return personality == 1 ? 8 : 16; }
    // The body of an RDM DEVICE_INFO reply, high byte first. Footprint, personality and start are
    // taken from the fields at each call, so a read after a set reports the new values; start 40
    // goes out as 0, 40.
    Bytes deviceInfo() const {
        return {0x01, 0x00, 0x00, 0x10, 0x01, 0x01, 0, 0, 0, 1, 0, uint8_t(footprint()), uint8_t(personality), 2,
                uint8_t(start >> 8), uint8_t(start), 0, 0, 0};
    }
    // A set changes the fields and gets a reply without data; any other command class is answered
    // from the fields. A start, identify or personality of the wrong length leaves its field alone
    // but is still answered, while a label is kept at whatever length it arrives.
    std::optional<RDMPacket> answer(const RDMPacket& r) {
        const auto pid = RDM::PID(r.pid);
        if (r.commandClass == uint8_t(RDM::CommandClass::set)) {
            sets.push_back(pid);
            if (pid == RDM::PID::dmxStartAddress && r.data.size() == 2) start = r.data[0] << 8 | r.data[1];
            if (pid == RDM::PID::identifyDevice && r.data.size() == 1) identifying = r.data[0] != 0;
            if (pid == RDM::PID::dmxPersonality && r.data.size() == 1) personality = r.data[0];
            if (pid == RDM::PID::deviceLabel) label = r.data;
            return test::replyTo(r, 0);
        }
        switch (pid) {
        case RDM::PID::deviceInfo: return test::replyTo(r, 0, deviceInfo());
        case RDM::PID::deviceLabel: return test::replyTo(r, 0, label);
        case RDM::PID::dmxPersonalityDescription: {
            // A request without data counts as asking for personality 1. For personality 2 the
            // reply is 2, 0, 16 and then "Extended", which the card shows as "Extended · 16ch".
            const int n = r.data.empty() ? 1 : r.data[0];
            Bytes d{uint8_t(n), 0, uint8_t(n == 1 ? 8 : 16)};
            for (char c : std::string(n == 1 ? "Basic" : "Extended")) d.push_back(uint8_t(c));
            return test::replyTo(r, 0, d);
        }
        default: return test::replyTo(r, 0);
        }
    }
};

// One par patched at address 1 and one discovered device that also starts at 1, so the card has a
// patched fixture to match. Requests wait in net until answerAll, and the tests move the manager's
// timers by advancing the scheduler.
struct RdmCards : ::testing::Test {
    RdmCards() {
        test::FakeRDMDevice fake;
        fake.uid = kCardSpot;
        fake.node = kCardNode;
        fake.port = 0;  // universe 1 goes out at Art-Net 0:0:0
        // The reply comes from the fixture's own device, so a test can check directly what a set
        // really changed.
        fake.answer = [this](const RDMPacket& r) { return device.answer(r); };
        net.add(fake);
        store().addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 1, 1);
        tab.setUndo(undo);
        bool done = false;
        manager.discover(store().show().output.universes, false, [&] { done = true; });
        // The node's table of devices comes in after discover has begun, and it names the one
        // device; settle then answers the requests that follow from it.
        manager.handle(DMXOutput::RDMIncoming::todFrom({{0}, 1, {kCardSpot}}, kCardNode));
        settle(done);
        tab.rebuild();
    }
    ShowStore& store() { return w.store(); }
    // Answers and waits out the manager's timers until `done` holds (bounded).
    void settle(const bool& done) {
        net.answerAll(manager);
        // At most 200 steps of 0.5, so a callback that never comes ends the wait after 100 units
        // of manual time instead of hanging the run.
        for (int i = 0; i < 200 && !done; ++i) {
            scheduler.advance(0.5);
            net.answerAll(manager);
        }
        // A failed assertion here leaves only this helper; the test or constructor that called it
        // carries on.
        ASSERT_TRUE(done);
    }
    // Leaves the clock where it is, so it suits replies that need no timer; settle is for those
    // that do. The rebuild brings the result onto the card.
    void answer() {
        net.answerAll(manager);
        tab.rebuild();
    }
    // Looked up at each call, so that a test need not keep a card pointer across a rebuild of the
    // tab.
    RdmDeviceCard* card() {
        const auto cards = tab.cards();
        return cards.empty() ? nullptr : cards.front();
    }

    // Members are built in this order and destroyed in reverse. The manager is given net and
    // scheduler, and the tab is given the window's store and the manager, so each has to stay
    // below what it uses.
    uitest::Window w;
    ManualClock clock{100};
    ManualScheduler scheduler{clock};
    test::FakeRDMTransport net;
    RDMManager manager{net, scheduler, kCardController};
    CardDevice device;
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    RdmTab tab{store(), &manager};
};

}  // namespace

TEST_F(RdmCards, SetSendsTheAddressMovesThePatchedFixtureAndReadsBack) {
    ASSERT_TRUE(card());
    const PatchedFixture& par = store().show().fixtures[0];
    EXPECT_TRUE(card()->lines().contains(QStringLiteral("Patched as 1 · %1 (%2)").arg(par.name, par.mode)))
        << card()->lines().join(" | ").toStdString();
    // Set shows only for a whole number other than the device's address.
    struct Typed {
        const char* text;
        bool offered;
    } typed[] = {{"1", false}, {"40", true}, {"+40", true}, {"abc", false}, {"", false}};
    for (const Typed& t : typed) {
        card()->addressField()->setText(t.text);
        // isHidden reads the button's own flag; isVisible would also depend on the parents being
        // shown.
        EXPECT_EQ(!card()->setButton()->isHidden(), t.offered) << t.text;
    }
    card()->addressField()->setText("40");
    card()->setButton()->click();
    answer();
    EXPECT_EQ(device.start, 40);
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->addressField()->text(), "40");
    EXPECT_EQ(store().show().fixtures[0].address, 40);
    // The follow is one undo step in the window.
    ASSERT_TRUE(undo->canUndo());
    // Undo takes back the patch alone: the fixture returns to 1 while the device keeps 40, as the
    // read below confirms.
    undo->undo();
    EXPECT_EQ(store().show().fixtures[0].address, 1);

    // Read again: the card shows what the device now says.
    manager.readDetails(kCardSpot);
    answer();
    EXPECT_EQ(card()->shownDevice().info->startAddress, 40);
}

TEST_F(RdmCards, AnAddressThatRunsPastSlot512OrDoesNotReadIsNeverSent) {
    struct Case {
        const char* typed;
        const char* says;
    } cases[] = {
        {"510", "8 channels from 510 would run past slot 512: the last start that fits is 505."},
        {"600", "A start address is a whole number from 1 to 512."},
        {"0", "A start address is a whole number from 1 to 512."},
        {"abc", "A start address is a whole number from 1 to 512."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(card());
        // The count of requests is taken before typing, so an equal count afterwards shows that
        // nothing went out, not merely that the device ignored it.
        const size_t sent = net.requests.size();
        card()->addressField()->setText(c.typed);
        QTest::keyClick(card()->addressField(), Qt::Key_Return);
        net.answerAll(manager);
        EXPECT_EQ(net.requests.size(), sent) << c.typed;
        EXPECT_EQ(device.start, 1) << c.typed;
        // A refused entry is replaced by the device's own address, while the warning tells why.
        EXPECT_EQ(card()->addressField()->text(), "1") << c.typed;
        EXPECT_EQ(card()->warning(), c.says);
    }
    // Slots another fixture uses are sent, with a warning: the patch may be about to follow.
    store().addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 1, 1, 100);
    card()->addressField()->setText("95");
    QTest::keyClick(card()->addressField(), Qt::Key_Return);
    // The warning is there before the device has answered. The 8 channels from 95 end at 102, and
    // of these 100, 101 and 102 belong to the second par.
    EXPECT_EQ(card()->warning(), "95–102 lands on 3 slots other fixtures use, from 100: both will answer them.");
    net.answerAll(manager);
    EXPECT_EQ(device.start, 95);
}

TEST_F(RdmCards, AModeIsSentOnlyOnceConfirmed) {
    ASSERT_TRUE(card() && card()->modeField());
    EXPECT_EQ(card()->modeField()->itemText(1), "Extended · 16ch");
    // Takes the place of the confirmation and declines it: no set may reach the device, and the
    // field has to fall back to mode 1.
    card()->confirmModeChange = [] { return false; };
    card()->pickPersonality(2);
    answer();
    EXPECT_EQ(device.personality, 1);
    EXPECT_EQ(card()->modeField()->currentData().toInt(), 1);

    int asked = 0;
    // Counts the question and agrees to it, so the check below can tell that it was asked exactly
    // once.
    card()->confirmModeChange = [&] { return ++asked > 0; };
    card()->pickPersonality(2);
    EXPECT_EQ(asked, 1);
    answer();
    EXPECT_EQ(device.personality, 2);
    // The device is read again after the change: the range follows the new footprint.
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->modeField()->currentData().toInt(), 2);
    // Start 1 with 16 channels ends at 1 + 16 - 1 = 16; the old mode would have ended at 8.
    EXPECT_TRUE(card()->lines().contains("–16"));
}

TEST_F(RdmCards, IdentifyFollowsTheDevicesAnswer) {
    ASSERT_TRUE(card());
    card()->identifyBox()->click();
    // Until the device answers the switch stays as the device was.
    EXPECT_FALSE(card()->identifyBox()->isChecked());
    answer();
    EXPECT_TRUE(device.identifying);
    EXPECT_TRUE(card()->identifyBox()->isChecked());
    card()->identifyBox()->click();
    answer();
    EXPECT_FALSE(device.identifying);
    EXPECT_FALSE(card()->identifyBox()->isChecked());

    // A device that stops answering leaves the switch off and says why.
    net.devices[kCardSpot].answer = [](const RDMPacket&) { return std::optional<RDMPacket>(); };
    card()->identifyBox()->click();
    bool gaveUp = false;
    // This request gives settle a flag to wait for. As the device stays silent, the callback
    // running means the manager has stopped waiting.
    manager.get(kCardSpot, RDM::PID::deviceInfo, {}, [&](std::optional<RDMPacket>) { gaveUp = true; });
    settle(gaveUp);
    tab.rebuild();
    EXPECT_FALSE(card()->identifyBox()->isChecked());
    EXPECT_TRUE(card()->shownDevice().problem.has_value());
}

TEST_F(RdmCards, ALabelIsCutAtACharacterWithin32Bytes) {
    ASSERT_TRUE(card() && card()->labelField());
    // In UTF-8 the é takes two bytes, so 31 letters and the é make 33. A cut at exactly 32 would
    // split it, so the whole é has to go and 31 bytes remain.
    const QString long_ = QString(31, QLatin1Char('a')) + QStringLiteral("é and more");
    card()->labelField()->setText(long_);
    QTest::keyClick(card()->labelField(), Qt::Key_Return);
    answer();
    EXPECT_EQ(device.label, Bytes(31, uint8_t('a')));
    EXPECT_EQ(card()->labelField()->text(), QString(31, QLatin1Char('a')));
}
