#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"

using namespace lumora;
using namespace lumora::screens_texts;
using LinkKind = VistrelLink::Status::Kind;
using OutState = VistrelHealth::Output::State;

namespace {

VistrelHealth healthWith(std::vector<OutState> states, QString host = "Screens PC") {
    VistrelHealth h;
    h.app = "Vistrel";
    h.version = "0.4.1";
    h.host = std::move(host);
    int n = 0;
    for (OutState s : states) h.outputs.push_back({QString("out%1").arg(++n), s, std::nullopt, std::nullopt});
    return h;
}

LinkState stateOf(LinkKind kind, Place place = Place::otherMac) {
    LinkState s;
    s.status = Status(kind);
    s.place = place;
    s.installed = true;
    return s;
}

}  // namespace

TEST(ScreensPillTexts, TextAndLevelFollowTheStatus) {
    struct Case {
        const char* name;
        LinkState state;
        QString text;
        StatusLevel level;
    };
    LinkState threeReported = stateOf(LinkKind::connected);
    threeReported.health = healthWith({OutState::failed, OutState::missing, OutState::disabled, OutState::running});
    LinkState allFine = stateOf(LinkKind::connected);
    allFine.health = healthWith({OutState::running, OutState::disabled});
    LinkState notInstalled = stateOf(LinkKind::notFound, Place::thisMac);
    notInstalled.installed = false;
    LinkState mismatch = stateOf(LinkKind::versionMismatch);
    mismatch.status = Status::mismatch("Vistrel 0.0.9 is too old for this Lumora. Update it to 0.1.0 or newer.");
    const Case cases[] = {
        {"off", stateOf(LinkKind::off, Place::off), "Screens off", StatusLevel::idle},
        {"connecting", stateOf(LinkKind::connecting), "Screens…", StatusLevel::idle},
        {"connected, no health", stateOf(LinkKind::connected), "Screens", StatusLevel::ok},
        {"connected, nothing down", allFine, "Screens", StatusLevel::ok},
        {"failed and missing count, disabled never", threeReported, "Screens · 2 down", StatusLevel::warning},
        {"needs pairing", stateOf(LinkKind::needsPairing), "Screens: pair", StatusLevel::warning},
        {"not installed here", notInstalled, "Screens: not installed", StatusLevel::idle},
        {"installed here, not found", stateOf(LinkKind::notFound, Place::thisMac), "Screens: not found", StatusLevel::warning},
        {"another computer, not found", stateOf(LinkKind::notFound), "Screens: not found", StatusLevel::warning},
        {"too old", mismatch, "Screens: update", StatusLevel::alert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusPillFace face = pillFace(c.state);
        EXPECT_EQ(face.text, c.text);
        EXPECT_EQ(face.status, c.level);
        EXPECT_EQ(face.symbol, QString("rectangle.on.rectangle"));
    }
}

TEST(ScreensPillTexts, ShownOnlyWithAPlaceAndOutputsOrAConnection) {
    struct Case {
        Place place;
        LinkKind status;
        int outputs;
        bool shown;
    };
    const Case cases[] = {
        {Place::off, LinkKind::off, 3, false},           {Place::off, LinkKind::connected, 3, false},
        {Place::otherMac, LinkKind::notFound, 0, false}, {Place::otherMac, LinkKind::notFound, 1, true},
        {Place::thisMac, LinkKind::connected, 0, true},  {Place::thisMac, LinkKind::connecting, 0, false},
        {Place::thisMac, LinkKind::connecting, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.place) << " " << int(c.status) << " " << c.outputs);
        EXPECT_EQ(pillShown(c.place, c.status, c.outputs), c.shown);
    }
}

TEST(ScreensPanelTexts, StatusWordsAndHeadlines) {
    struct Case {
        const char* name;
        LinkState state;
        QString word;
        QString headline;
    };
    LinkState local = stateOf(LinkKind::connected, Place::thisMac);
    local.isLocal = true;
    local.health = healthWith({});
    LinkState remote = stateOf(LinkKind::connected);
    remote.health = healthWith({}, "<b>Booth</b>\nPC");
    LinkState pairing = stateOf(LinkKind::needsPairing);
    pairing.health = healthWith({});
    LinkState atHost = stateOf(LinkKind::notFound);
    atHost.baseURL = QUrl("http://10.0.0.7:51771");
    LinkState noHost = stateOf(LinkKind::notFound);
    noHost.baseURL = QUrl("file:///tmp");
    LinkState notInstalled = stateOf(LinkKind::notFound, Place::thisMac);
    notInstalled.installed = false;
    LinkState starting = stateOf(LinkKind::notFound, Place::thisMac);
    starting.launched = true;
    LinkState mismatch = stateOf(LinkKind::versionMismatch);
    mismatch.status = Status::mismatch("That’s Kestrune, not Vistrel.");
    const Case cases[] = {
        {"off", stateOf(LinkKind::off, Place::off), "Off", "Not connected. The screens keep showing their last look."},
        {"connecting", stateOf(LinkKind::connecting), "Connecting", "Looking for Vistrel…"},
        {"here", local, "Connected", "Connected to Vistrel on this computer. It shows what Lumora sends."},
        {"a host, as plain words", remote, "Connected",
         "Connected to Vistrel on <b>Booth</b>PC. It shows what Lumora sends."},
        {"no health", stateOf(LinkKind::connected), "Connected",
         "Connected to Vistrel on another computer. It shows what Lumora sends."},
        {"pairing, a host", pairing, "Needs pairing",
         "Vistrel on Screens PC wants this computer paired first. Ask it for a code, then type the code here."},
        {"pairing, no health", stateOf(LinkKind::needsPairing), "Needs pairing",
         "Vistrel wants this computer paired first. Ask it for a code, then type the code here."},
        {"nothing at a host", atHost, "Not found", "Nothing answered at 10.0.0.7. Lumora keeps trying."},
        {"no address yet", stateOf(LinkKind::notFound), "Not found",
         "Type the address of the computer Vistrel runs on, and Lumora looks for it there."},
        {"an address without a host", noHost, "Not found", "Nothing answered at that address. Lumora keeps trying."},
        {"not installed", notInstalled, "Not found", "Vistrel isn’t installed on this computer."},
        {"not running", stateOf(LinkKind::notFound, Place::thisMac), "Not found", "Vistrel isn’t running on this computer."},
        {"launched", starting, "Not found", "Starting Vistrel…"},
        {"mismatch", mismatch, "Version mismatch", "That’s Kestrune, not Vistrel."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusWord(c.state.status.kind()), c.word);
        EXPECT_EQ(headline(c.state), c.headline);
    }
}

TEST(ScreensPanelTexts, MediaOwnerAndBackdropLines) {
    LinkState s = stateOf(LinkKind::connected);
    EXPECT_FALSE(mediaLine(s));
    s.preloading = "Easter.mov";
    EXPECT_EQ(mediaLine(s), QString("Sending “Easter.mov” ahead of time…"));
    s.uploading = "Cross.png";
    EXPECT_EQ(mediaLine(s), QString("Sending “Cross.png”…"));

    EXPECT_FALSE(ownerLine(s));
    EXPECT_FALSE(backdropLine(s));
    EXPECT_FALSE(versionLine(s));
    s.health = healthWith({});
    s.health->owner = VistrelClaim{ScreenSource::kestrune, "Media\tDesk"};
    s.health->looks["lumora"] = "";
    s.health->looks["kestrune"] = "Slides";
    EXPECT_EQ(ownerLine(s), QString("Run by Kestrune on MediaDesk."));
    EXPECT_EQ(backdropLine(s), QString("Backdrop: unnamed"));
    EXPECT_EQ(versionLine(s), QString("Vistrel 0.4.1 · Screens PC"));
    s.health->owner->app = ScreenSource::lumora;
    s.health->looks["lumora"] = "Warm wash";
    s.readingColours = true;
    s.isLocal = true;
    EXPECT_EQ(ownerLine(s), QString("Run by Lumora on MediaDesk."));
    EXPECT_EQ(backdropLine(s), QString("Backdrop: Warm wash · lights reading its colours"));
    EXPECT_EQ(versionLine(s), QString("Vistrel 0.4.1 · this computer"));

    // Owner and backdrop only while connected.
    s.status = Status(LinkKind::needsPairing);
    EXPECT_FALSE(ownerLine(s));
    EXPECT_FALSE(backdropLine(s));
}

TEST(ScreensPanelTexts, ButtonsPerFormAndStatus) {
    using B = PanelButton;
    struct Case {
        const char* name;
        LinkState state;
        bool compact;
        std::vector<B> buttons;
    };
    LinkState notInstalled = stateOf(LinkKind::notFound, Place::thisMac);
    notInstalled.installed = false;
    const Case cases[] = {
        {"off, full", stateOf(LinkKind::off, Place::off), false, {}},
        {"off, compact", stateOf(LinkKind::off, Place::off), true, {B::settings}},
        {"here, not running, full", stateOf(LinkKind::notFound, Place::thisMac), false, {B::startApp, B::tryAgain}},
        {"here, not installed", notInstalled, false, {B::tryAgain}},
        {"here, connected, compact", stateOf(LinkKind::connected, Place::thisMac), true, {B::settings}},
        {"pairing, full", stateOf(LinkKind::needsPairing), false, {B::tryAgain}},
        {"pairing, compact", stateOf(LinkKind::needsPairing), true, {B::pair, B::tryAgain, B::settings}},
        {"pairing here, full", stateOf(LinkKind::needsPairing, Place::thisMac), false, {B::startApp, B::tryAgain}},
        {"connecting elsewhere, compact", stateOf(LinkKind::connecting), true, {B::tryAgain, B::settings}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(panelButtons(c.state, c.compact), c.buttons);
    }
    EXPECT_EQ(buttonTitle(B::startApp), "Start Vistrel");
    EXPECT_EQ(buttonTitle(B::pair), "Pair…");
    EXPECT_EQ(buttonTitle(B::tryAgain), "Try Again");
    EXPECT_EQ(buttonTitle(B::settings), "Settings…");
}

TEST(ScreensUpdateTexts, ReleaseTextAndRequestLines) {
    using RC = VistrelLink::ReleaseCheck;
    const auto update = [](RC check, bool connected, bool health, bool release) {
        UpdateState s;
        s.check = check;
        s.connected = connected;
        if (health) s.health = healthWith({});
        s.releaseKnown = release;
        s.feedHost = "orvane.com";
        return s;
    };
    struct Case {
        const char* name;
        UpdateState state;
        QString text;
    };
    const Case cases[] = {
        {"checking", update(RC::checking, true, true, true), "Checking orvane.com…"},
        {"failed, none known", update(RC::failed, true, true, false), "Couldn’t read Vistrel’s releases from orvane.com."},
        {"failed, one known", update(RC::failed, true, true, true), "Vistrel 0.4.1 is up to date."},
        {"never checked", update(RC::never, true, true, false), "Not checked yet."},
        {"up to date", update(RC::done, true, true, true), "Vistrel 0.4.1 is up to date."},
        {"connected, no health", update(RC::done, true, false, true),
         "Once Vistrel is connected, Lumora checks once a day for a newer one."},
        {"not connected", update(RC::never, false, false, false),
         "Once Vistrel is connected, Lumora checks once a day for a newer one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(releaseText(c.state), c.text);
    }
    EXPECT_EQ(updateTitle(VistrelRelease{"0.5.0", "12", QUrl("https://example.org"), std::nullopt}), "Vistrel 0.5.0 is out");

    struct Line {
        const char* name;
        VistrelLink::UpdateRequest request;
        bool local;
        bool health;
        std::optional<QString> text;
        bool failed;
    };
    using UK = VistrelLink::UpdateKind;
    const Line lines[] = {
        {"idle", {UK::idle, {}}, false, true, std::nullopt, false},
        {"asking", {UK::asking, {}}, false, true, "Asking Vistrel…", false},
        {"asked here", {UK::asked, {}}, true, true, "Vistrel’s update window is open on this computer. Install it there.", false},
        {"asked there", {UK::asked, {}}, false, true, "Vistrel’s update window is open on Screens PC. Install it there.", false},
        {"asked, no health", {UK::asked, {}}, false, false, "Vistrel’s update window is open on its computer. Install it there.",
         false},
        {"failed", {UK::failed, "Pair with Vistrel first."}, false, true, "Pair with Vistrel first.", true},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.name);
        UpdateState s = update(RC::done, true, l.health, true);
        s.request = l.request;
        s.isLocal = l.local;
        const auto line = requestLine(s);
        ASSERT_EQ(line.has_value(), l.text.has_value());
        if (!line) continue;
        EXPECT_EQ(line->text, *l.text);
        EXPECT_EQ(line->failed, l.failed);
    }
}

TEST(ScreensOutputTexts, LinesNameStateRateAndDetail) {
    VistrelHealth h;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    h.outputs = {
        {"main", OutState::running, QString("fine"), 29.5},
        {"side", OutState::missing, QString("Display 2 unplugged"), 29.4},
        {"stray", OutState::failed, std::nullopt, nan},
        {"huge", OutState::disabled, std::nullopt, 1e300},
        {"inf", OutState::running, std::nullopt, std::numeric_limits<double>::infinity()},
        {"half down", OutState::running, std::nullopt, 0.5},
    };
    ScreenLayout layout;
    ScreenOutput main;
    main.id = "main";
    main.name = "Main screen";
    ScreenOutput side;
    side.id = "side";
    side.name = "Side\nscreen";
    layout.outputs = {side, main};

    const auto lines = outputLines(h, layout);
    struct Expect {
        QString name;
        QString state;
        std::optional<QString> detail;
    };
    const Expect expected[] = {
        {"Main screen", "Running · 30 fps", std::nullopt},  // a running output's detail is not shown
        {"Sidescreen", "Missing · 29 fps", "Display 2 unplugged"},
        {"stray", "Failed", std::nullopt},
        {"huge", "Off", std::nullopt},
        {"inf", "Running", std::nullopt},
        {"half down", "Running · 1 fps", std::nullopt},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].id.toStdString());
        EXPECT_EQ(lines[i].name, expected[i].name);
        EXPECT_EQ(lines[i].stateText, expected[i].state);
        EXPECT_EQ(lines[i].detail, expected[i].detail);
    }
    EXPECT_TRUE(outputLines(std::nullopt, layout).empty());
    EXPECT_EQ(outputLines(h, std::nullopt).front().name, "main");
}

TEST(OutputStates, ColoursRatesAndPictureShape) {
    EXPECT_EQ(output_states::color(OutState::running), QColor("#34D399"));
    EXPECT_EQ(output_states::color(OutState::missing), QColor("#FBBF24"));
    EXPECT_EQ(output_states::color(OutState::failed), QColor("#F87171"));
    EXPECT_EQ(output_states::color(OutState::disabled), QColor("#6B7280"));
    EXPECT_EQ(output_states::wholeFps(-29.5), -30);
    EXPECT_EQ(output_states::wholeFps(59.94), 60);
    EXPECT_FALSE(output_states::wholeFps(-1e300));
    EXPECT_DOUBLE_EQ(output_states::pictureRatio({1920, 1080}), 1920.0 / 1080.0);
    EXPECT_DOUBLE_EQ(output_states::pictureRatio({1024, 0}), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(output_states::pictureRatio({1024, -5}), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(output_states::pictureRatio({768, 1024}), 0.75);
}

TEST(ScreensTabTexts, UseAndPairAreEnabledOnlyForWhatCanBeSent) {
    struct Address {
        QString typed;
        bool usable;
    };
    const Address addresses[] = {
        {"", false},
        {"   ", false},
        {"\n", false},
        {" \t ", false},
        {"ftp://screens.local", false},
        {"http://user:secret@screens.local", false},
        {"  10.0.0.7  ", true},
        {"screens-pc.local", true},
        {"https://screens.example.org:9000/x?y", true},
    };
    for (const Address& a : addresses) {
        SCOPED_TRACE(a.typed.toStdString());
        EXPECT_EQ(canUseAddress(a.typed), a.usable);
    }
    EXPECT_EQ(trimmedAddress(" \t10.0.0.7 \t"), "10.0.0.7");
    EXPECT_EQ(trimmedAddress("10.0.0.7\n"), "10.0.0.7\n");

    using PK = VistrelLink::PairingKind;
    struct Code {
        QString typed;
        PK pairing;
        bool enabled;
    };
    const Code codes[] = {
        {"123456", PK::codeShowing, true},
        {"123 456", PK::codeShowing, true},
        {"12-34-56", PK::failed, true},
        {"١٢٣٤٥٦", PK::codeShowing, true},  // Arabic-Indic digits are numeric too
        {"12345", PK::codeShowing, false},
        {"1234567", PK::codeShowing, false},
        {"abcdef", PK::codeShowing, false},
        {"123456", PK::pairing, false},
    };
    for (const Code& c : codes) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(canPair(c.typed, c.pairing), c.enabled);
    }
}

TEST(ScreensTabTexts, SectionsPerPlaceStatusAndPairing) {
    using PK = VistrelLink::PairingKind;
    struct Case {
        Place place;
        LinkKind status;
        PK pairing;
        TabSections sections;
    };
    const Case cases[] = {
        {Place::thisMac, LinkKind::connected, PK::idle, {true, false, false, true}},
        {Place::otherMac, LinkKind::connected, PK::idle, {false, true, false, true}},
        {Place::otherMac, LinkKind::needsPairing, PK::idle, {false, true, true, true}},
        {Place::off, LinkKind::off, PK::idle, {false, false, false, false}},
        {Place::off, LinkKind::off, PK::failed, {false, false, true, false}},
        {Place::otherMac, LinkKind::connected, PK::codeShowing, {false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.place) << " " << int(c.status) << " " << int(c.pairing));
        EXPECT_EQ(tabSections(c.place, c.status, c.pairing), c.sections);
    }
    EXPECT_TRUE(showsAskRow(PK::idle));
    EXPECT_TRUE(showsAskRow(PK::asking));
    EXPECT_FALSE(showsAskRow(PK::codeShowing));
    EXPECT_FALSE(showsAskRow(PK::pairing));
    EXPECT_FALSE(showsAskRow(PK::failed));
}
