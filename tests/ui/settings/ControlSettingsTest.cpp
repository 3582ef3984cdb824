/*
 * Checks the settings tab for pairing a controller, first its wording and then the live view. The
 * text functions turn interfaces, a listening address, a code or a client into strings without a
 * widget. The view tests hand ControlSettingsView a ControlPairing and callables for things such
 * as the clock and the interfaces. Where a callable captures a local by reference, the test
 * changes that local, refreshes the row or shows the tab again, and reads the new text. Clicks act
 * on the same ControlPairing that the test inspects.
 */
#include <cmath>

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "control/ControlPairing.h"
#include "ui/settings/ControlSettingsView.h"
#include "ui/settings/PairingTexts.h"

using namespace lumora;

TEST(PairingTexts, AddressCodeAndCountdown) {
    const NetworkInterface wifi{"wlan0", "192.168.1.20", "255.255.255.0", "192.168.1.255"};
    const NetworkInterface wired1{"enp3s0", "10.0.0.7", "255.0.0.0", "10.255.255.255"};
    // A link with no broadcast address and a full mask: it is passed over for the address, whether
    // alone or listed first.
    const NetworkInterface pointToPoint{"tun0", "10.8.0.2", "255.255.255.255", std::nullopt};
    EXPECT_EQ(pairing_texts::address({}), "this computer:51770");
    EXPECT_EQ(pairing_texts::address({wifi}), "192.168.1.20:51770");
    EXPECT_EQ(pairing_texts::address({pointToPoint}), "this computer:51770");
    EXPECT_EQ(pairing_texts::address({pointToPoint, wired1, wifi}), "10.0.0.7:51770");

    // Where the control API really listens: on every address, the interface's; on one, that one.
    using pairing_texts::Reach;
    struct Listening {
        const char* what;
        ListenAddress at;
        QString address;
        Reach reach;
    };
    // Port 0 means not listening, and that outranks the host, so even loopback then gives
    // Reach::nowhere. An IPv6 host is put in brackets to keep its colons apart from the port's.
    const Listening listening[] = {
        {"every address", {QHostAddress::Any, 51770}, "10.0.0.7:51770", Reach::network},
        {"every IPv4 address, another port", {QHostAddress::AnyIPv4, 51771}, "10.0.0.7:51771", Reach::network},
        {"every IPv6 address", {QHostAddress::AnyIPv6, 51770}, "10.0.0.7:51770", Reach::network},
        {"loopback only, as the demo", {QHostAddress::LocalHost, 51770}, "127.0.0.1:51770", Reach::thisComputer},
        {"IPv6 loopback only", {QHostAddress::LocalHostIPv6, 51770}, "[::1]:51770", Reach::thisComputer},
        {"one LAN address", {QHostAddress("10.0.0.9"), 51770}, "10.0.0.9:51770", Reach::network},
        {"not listening", {QHostAddress::Any, 0}, "Not listening", Reach::nowhere},
        {"not listening on loopback", {QHostAddress::LocalHost, 0}, "Not listening", Reach::nowhere},
    };
    for (const Listening& l : listening) {
        SCOPED_TRACE(l.what);
        EXPECT_EQ(pairing_texts::address({pointToPoint, wired1, wifi}, l.at), l.address);
        EXPECT_EQ(pairing_texts::reach(l.at), l.reach);
    }

    struct Case {
        double expiresIn;
        int left;
    };
    // Part seconds round up, so 119.2 counts as 120 and 0.1 still counts as 1. Past the expiry the
    // count stops at -1 rather than -5, which sets a lapsed code apart from one at exactly 0; NaN
    // counts as 0.
    const Case cases[] = {{120, 120}, {119.2, 120}, {0.1, 1}, {0, 0}, {-5, -1}, {NAN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        const ControlPairing::Code code{"123456", Date{1000 + c.expiresIn}, std::nullopt, 0};
        EXPECT_EQ(pairing_texts::secondsLeft(code, Date{1000}), c.left);
    }
    EXPECT_EQ(pairing_texts::secondsText(-1), "0 s left");
    EXPECT_EQ(pairing_texts::spacedCode("042917"), "042 917");
    EXPECT_EQ(pairing_texts::spacedCode("12345"), "12345");
    EXPECT_EQ(pairing_texts::codeCaption({"1", {}, QStringLiteral("Orvane on Studio"), 0}), "Orvane on Studio is asking to pair");
    EXPECT_EQ(pairing_texts::codeCaption({"1", {}, std::nullopt, 0}), "Type it in Orvane");

    ControlPairing::Client client{"id", "Studio", "hash", Date{800'000'000}, std::nullopt};
    // With no lastSeen the line leaves the last-heard part out altogether.
    EXPECT_EQ(pairing_texts::pairedLine(client, Date{800'000'100}).indexOf(" · last heard "), -1);
    client.lastSeen = Date{800'000'000 - 7200};
    EXPECT_TRUE(pairing_texts::pairedLine(client, Date{800'000'000}).endsWith(" · last heard 2 hours ago"));
    // With both the pairing time and the current time NaN, the date and the last-heard part are
    // left out, though lastSeen is still set.
    client.pairedAt = Date{NAN};
    EXPECT_EQ(pairing_texts::pairedLine(client, Date{NAN}), "Paired ");
}

TEST(ControlSettingsView, ShowsCountsDownCancelsAndUnpairs) {
    ControlPairing pairing;
    Date now{800'000'000};
    // The clock reads now by reference, so adding to now.seconds below moves the view's time
    // without waiting.
    ControlSettingsView view(&pairing, [&] { return now; },
                             [] { return std::vector<NetworkInterface>{{"en1", "10.0.0.9", "255.0.0.0", "10.255.255.255"}}; });
    view.resize(608, 500);
    view.show();
    EXPECT_EQ(view.addressText(), "10.0.0.9:51770");
    EXPECT_TRUE(view.saysNothingPaired());
    PairingCodeRow* row = view.codeRow();
    EXPECT_FALSE(row->showsCode());

    QTest::mouseClick(row->showButton(), Qt::LeftButton);
    // The code is dereferenced next, so a missing one must end the test here.
    ASSERT_TRUE(pairing.code());
    const QString first = pairing.code()->code;
    EXPECT_TRUE(QRegularExpression("^[1-9][0-9]{5}$").match(first).hasMatch());
    EXPECT_EQ(row->codeText(), first.left(3) + " " + first.right(3));
    EXPECT_EQ(row->captionText(), "Type it in Orvane");
    EXPECT_EQ(row->secondsText(), "120 s left");
    now.seconds += 1;
    row->refresh();
    EXPECT_EQ(row->secondsText(), "119 s left");
    // 1 + 119 seconds reach the 120 second expiry exactly, and at 0 left the code is already no
    // longer shown.
    now.seconds += 119;
    row->refresh();
    EXPECT_FALSE(row->showsCode());  // expired: the offer is back, the code still stored
    EXPECT_TRUE(pairing.code());

    // A code asked for by the controller shows who asks; Cancel clears it at once.
    pairing.newCode(QStringLiteral("Orvane on Studio"), now);
    // No refresh() comes before this check: the row follows the change in pairing by itself.
    EXPECT_EQ(row->captionText(), "Orvane on Studio is asking to pair");
    QTest::mouseClick(row->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(pairing.code());
    EXPECT_FALSE(row->showsCode());

    // The argument lambda runs before pair() is entered: it makes a fresh code and returns a copy,
    // so the string stays valid whatever pair() does to the stored code.
    const auto paired = pairing.pair([&] {
        pairing.newCode(std::nullopt, now);
        return pairing.code()->code;
    }(), "client-1", "Studio Mac", now);
    ASSERT_TRUE(std::holds_alternative<QString>(paired));
    EXPECT_EQ(view.clientNames(), QStringList{"Studio Mac"});
    EXPECT_FALSE(view.saysNothingPaired());
    ASSERT_EQ(view.unpairButtons().size(), 1u);
    QTest::mouseClick(view.unpairButtons().front(), Qt::LeftButton);
    // Lets events queued by the click run before the results are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pairing.clients().empty());
    EXPECT_TRUE(view.saysNothingPaired());
}

// Without Bonjour the controller cannot find the console by itself: the tab says so and how to
// reach it by its address, and says it again once the console is announced.
TEST(ControlSettingsView, SaysHowToConnectByAddressWhileNotAnnounced) {
    ControlPairing pairing;
    bool announced = false;
    ControlSettingsView view(&pairing, [] { return Date{800'000'000}; },
                             [] { return std::vector<NetworkInterface>{{"eth0", "10.0.0.9", "255.0.0.0", "10.255.255.255"}}; },
                             [&] { return announced; });
    view.show();
    EXPECT_EQ(view.introText().indexOf("by itself. From this computer it needs nothing"), -1);
    EXPECT_TRUE(view.introText().contains("Lumora can't announce itself on this network just now, so Orvane won't find it by "
                                          "itself: type the Address below into Orvane"));
    EXPECT_EQ(view.addressText(), "10.0.0.9:51770");

    announced = true;
    // The changed flag is picked up when the tab is shown again, so it is hidden first; show() on
    // a widget already visible would send no new show event.
    view.hide();
    view.show();
    EXPECT_TRUE(view.introText().contains("It finds Lumora on the network by itself."));
    // A tab given nothing to ask keeps the usual words.
    ControlSettingsView plain(&pairing, [] { return Date{800'000'000}; });
    EXPECT_EQ(plain.introText(), pairing_texts::intro(true));
}

// The demo's control API listens on 127.0.0.1 only: the tab shows that address, not the LAN's, and
// says that only this computer reaches it; a control API that could not listen is said to.
TEST(ControlSettingsView, ShowsWhereTheControlApiReallyListens) {
    ControlPairing pairing;
    ListenAddress at{QHostAddress::LocalHost, 51770};
    // The announcement callable stays false throughout, so the texts below show what outranks it:
    // loopback and not listening each bring their own words, and listening on every address falls
    // through to intro(false).
    ControlSettingsView view(&pairing, [] { return Date{800'000'000}; },
                             [] { return std::vector<NetworkInterface>{{"eth0", "10.0.0.9", "255.0.0.0", "10.255.255.255"}}; },
                             [] { return false; }, [&] { return at; });
    view.show();
    const QString does = "Orvane sends each scene it recalls, with the scene's name and the song's BPM, and its AI assistant "
                         "can light the room. ";
    EXPECT_EQ(view.addressText(), "127.0.0.1:51770");
    EXPECT_EQ(view.introText(), does + "Lumora listens only on this computer just now, so only an Orvane on this computer "
                                       "reaches it: type the Address below into Orvane (Settings › Equipment › Lighting).");

    at = {QHostAddress::Any, 0};
    view.hide();
    view.show();
    EXPECT_EQ(view.addressText(), "Not listening");
    EXPECT_EQ(view.introText(), does + "Lumora can't listen for it just now (another program, or another Lumora, may hold its "
                                       "port), so Orvane can't reach it; start Lumora again once that one has quit.");

    // Listening on every address with a real port, the tab goes back to the interface's own
    // address.
    at = {QHostAddress::Any, 51770};
    view.hide();
    view.show();
    EXPECT_EQ(view.addressText(), "10.0.0.9:51770");
    EXPECT_EQ(view.introText(), pairing_texts::intro(false));
}
