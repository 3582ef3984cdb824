/*
 * Clicks and types through the Vistrel settings form, status panel and update row, then checks
 * both what the widgets show and what reached the link behind them. The link runs against scripted
 * doubles held by a LinkRig: a peer, a service browser, a launcher, a token store and a release
 * source. A test sets up their answers, acts on a widget, and then reads the peer's log, the
 * launch count or the stored settings. A click only sends a request; the answer takes effect after
 * rig.run(), or after answer() for release checks, so checks placed before those calls look at the
 * waiting state.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ScreensLinkRig.h"
#include "UiTestSupport.h"
#include "WindowTestSupport.h"
#include "ui/kit/Snapshot.h"
#include "ui/main/AppWindows.h"
#include "ui/main/LockOverlay.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/VistrelSettingsView.h"
#include "ui/settings/VistrelStatusPanel.h"
#include "ui/settings/VistrelUpdateRow.h"

using namespace lumora;
using namespace lumora::test;
using LinkKind = VistrelLink::Status::Kind;
using Place = VistrelSettings::Place;

namespace {

// The tab over a scripted link, shown.
struct TabRig : LinkRig {
    explicit TabRig(VistrelSettings s = thisComputer()) : LinkRig(s) {}
    // Declared in the derived struct, so it is destroyed before the LinkRig base and the link
    // outlives the form that points at it.
    std::unique_ptr<VistrelSettingsForm> form;
    std::unique_ptr<QSignalSpy> edits;
    // The spy is made after the form is shown, so a settingsChanged emitted while the tab appears
    // is not counted and editCount() starts from 0. Call this before editCount(), which
    // dereferences the spy.
    VistrelSettingsForm& show() {
        form = std::make_unique<VistrelSettingsForm>(link.get());
        form->resize(640, 900);
        form->show();
        edits = std::make_unique<QSignalSpy>(link.get(), &VistrelLink::settingsChanged);
        return *form;
    }
    int editCount() const { return int(edits->count()); }
};

// Lists the codes sent, in log order. The whole request line is compared, so "POST /pair/request"
// is left out; a body without a code would still add an empty string.
QStringList pairBodies(const ScriptedPeer& peer) {
    QStringList out;
    for (const auto& r : peer.log)
        if (r.line() == "POST /pair") out << r.body.toObject().value("code").toString();
    return out;
}

}  // namespace

TEST(VistrelSettingsTab, PickerTogglesAndUseEachApplyOneEdit) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    VistrelSettingsForm& form = rig.show();
    EXPECT_EQ(form.addressField()->text(), "10.0.0.7");

    // Place buttons are looked up by the enum's integer value. The rig starts on another computer,
    // so this click is a real change.
    form.placeButton(int(Place::thisMac))->click();
    EXPECT_EQ(rig.link->settings().place, Place::thisMac);
    EXPECT_EQ(rig.editCount(), 1);
    EXPECT_EQ(rig.settings->settings.place, Place::thisMac);  // saved through the link
    form.placeButton(int(Place::thisMac))->click();
    EXPECT_EQ(rig.editCount(), 1);  // the place already chosen changes nothing

    // Visibility is asserted on its own because click() also works on a hidden button and would
    // not notice a missing row.
    ASSERT_TRUE(form.startToggle()->isVisible());
    form.startToggle()->click();
    EXPECT_TRUE(rig.link->settings().startWithLumora);
    EXPECT_EQ(rig.editCount(), 2);
    form.mediaToggle()->click();
    EXPECT_TRUE(rig.link->settings().preloadMedia);
    EXPECT_EQ(rig.editCount(), 3);

    form.placeButton(int(Place::otherMac))->click();
    EXPECT_EQ(rig.editCount(), 4);
    // Typing alone applies nothing: the count stays at 4 until the button is clicked. The spaces
    // and the tab around the name are then stripped.
    form.addressField()->setText("  screens-pc.local\t ");
    ASSERT_TRUE(form.useAddressButton()->isEnabled());
    form.useAddressButton()->click();
    EXPECT_EQ(rig.editCount(), 5);
    EXPECT_EQ(rig.link->settings().address, "screens-pc.local");
    EXPECT_EQ(rig.link->settings().place, Place::otherMac);
    // Using a typed address leaves no picked service in the settings.
    EXPECT_FALSE(rig.link->settings().serviceName);
}

TEST(VistrelSettingsTab, AnAddressThatGivesNoUrlIsNeverUsed) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    VistrelSettingsForm& form = rig.show();
    // Three ways to fail: blank once trimmed, a scheme other than http, and a URL that carries a
    // user name and password.
    for (const QString& typed : {QString("   "), QString("ftp://screens.local"), QString("http://me:pw@screens.local")}) {
        SCOPED_TRACE(typed.toStdString());
        form.addressField()->setText(typed);
        EXPECT_FALSE(form.useAddressButton()->isEnabled());
        // Return reaches the form without going through the disabled button, so that path has to
        // refuse the text as well.
        QTest::keyClick(form.addressField(), Qt::Key_Return);
        EXPECT_EQ(rig.link->settings().address, "10.0.0.7");
    }
    EXPECT_EQ(rig.editCount(), 0);
    form.addressField()->setText(" 10.0.0.9 ");
    QTest::keyClick(form.addressField(), Qt::Key_Return);
    EXPECT_EQ(rig.link->settings().address, "10.0.0.9");
    EXPECT_EQ(rig.editCount(), 1);

    // Shown again, the field holds what is stored, not what was typed and left.
    form.addressField()->setText("half typed");
    form.hide();
    form.show();
    EXPECT_EQ(form.addressField()->text(), "10.0.0.9");
}

TEST(VistrelSettingsTab, ShowingTheTabBrowsesAndAFoundScreensAppCanBeUsed) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.connect();
    // Connecting may already have started the browser, so the tab's own start is measured against
    // this count.
    const int starts = rig.browser->starts;
    VistrelSettingsForm& form = rig.show();
    EXPECT_EQ(rig.browser->starts, starts + 1);
    EXPECT_TRUE(form.saysLooking());
    // The second name holds a line break, which the form drops: "Stage\nLeft" is listed as
    // "StageLeft".
    rig.browser->show({{"Booth PC", 1}, {"Stage\nLeft", 2}});
    EXPECT_FALSE(form.saysLooking());
    EXPECT_EQ(form.foundNames(), (QStringList{"Booth PC", "StageLeft"}));
    ASSERT_EQ(form.foundUseButtons().size(), 2u);

    form.foundUseButtons().front()->click();
    EXPECT_EQ(rig.editCount(), 1);
    EXPECT_EQ(rig.link->settings().serviceName, QString("Booth PC"));
    EXPECT_EQ(rig.link->settings().address, "10.0.0.7");  // the typed address stays
    // Delivers pending deferred deletes now, so widgets released by the click are gone before the
    // form is read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.inUseNames(), QStringList{"Booth PC"});
    // The picked service is listed as in use and loses its button, which leaves one of the two.
    EXPECT_EQ(form.foundUseButtons().size(), 1u);

    // Hidden, the tab stops asking; browsing goes on for the picked service only.
    rig.link->applyEditedSettings([](VistrelSettings& s) { s.serviceName.reset(); });
    form.hide();
    EXPECT_GE(rig.browser->stops, 1);
    EXPECT_TRUE(rig.link->found().empty());
}

TEST(VistrelSettingsTab, PairingAsksSendsAsTypedAndCancels) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    // A peer that is neither local nor authorized is what brings the link to needsPairing; set
    // both before connecting.
    rig.peer.local = false;
    rig.peer.authorized = false;
    rig.connect();
    ASSERT_EQ(rig.status(), LinkKind::needsPairing);
    VistrelSettingsForm& form = rig.show();
    EXPECT_TRUE(form.sectionTitles().contains("Pairing"));
    ASSERT_TRUE(form.showsAskRow());
    ASSERT_TRUE(form.askButton()->isEnabled());
    form.askButton()->click();
    // The ask row stays while the request is under way, with its button off, and goes away only
    // once the answer is in.
    EXPECT_FALSE(form.askButton()->isEnabled());  // asking
    rig.run();
    EXPECT_EQ(rig.peer.count("POST /pair/request"), 1);
    EXPECT_FALSE(form.showsAskRow());

    // Not six numeric characters: "Pair" stays off, Return sends all the same.
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // Only the code itself is refused. Every other request gets the healthy answer, so the
        // link stays in touch with the peer.
        if (r.path == u"/pair") return ScriptedAnswer::refused(403, "That code isn’t right.");
        return rig.peer.healthy(r);
    };
    form.codeField()->setText("12345");
    EXPECT_FALSE(form.pairButton()->isEnabled());
    QTest::keyClick(form.codeField(), Qt::Key_Return);
    // The field empties as the code is sent, before the refusal arrives.
    EXPECT_TRUE(form.codeField()->text().isEmpty());
    rig.run();
    EXPECT_EQ(form.failureText(), "That code isn’t right.");

    // A space between the digits does not count against the six, and it is not removed: the peer
    // receives "123 456".
    form.codeField()->setText("123 456");
    ASSERT_TRUE(form.pairButton()->isEnabled());
    form.pairButton()->click();
    EXPECT_TRUE(form.codeField()->text().isEmpty());
    // The second code is in the log before rig.run(), so this is the moment when it is sent but
    // not yet answered.
    EXPECT_EQ(pairBodies(rig.peer), (QStringList{"12345", "123 456"}));
    // While a code is on its way, "Pair" waits; "New Code" and "Cancel" do not.
    form.codeField()->setText("654321");
    EXPECT_FALSE(form.pairButton()->isEnabled());
    EXPECT_TRUE(form.newCodeButton()->isEnabled());
    EXPECT_TRUE(form.cancelButton()->isEnabled());
    rig.run();

    form.newCodeButton()->click();
    EXPECT_EQ(rig.peer.count("POST /pair/request"), 2);
    EXPECT_EQ(form.codeField()->text(), "654321");  // a new code keeps what is typed
    rig.run();
    // Clearing the log first lets the empty log below prove that cancelling is purely local and
    // sends the peer nothing.
    rig.peer.clearLog();
    form.cancelButton()->click();
    EXPECT_EQ(rig.link->pairing().kind, VistrelLink::PairingKind::idle);
    EXPECT_TRUE(rig.peer.log.empty());
    EXPECT_TRUE(form.showsAskRow());
}

TEST(VistrelSettingsTab, PairWithoutAScreensAppStillEmptiesTheField) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    VistrelSettingsForm& form = rig.show();
    rig.link->cancelPairing();
    // The section shows only once a code is in play; reach the code row through a failed ask.
    rig.peer.local = false;
    rig.peer.authorized = false;
    rig.connect();
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        // Only the request for a code fails. The failure counts as pairing in play, which is what
        // keeps the code row within reach.
        if (r.path == u"/pair/request") return ScriptedAnswer::refused(500, "Vistrel couldn’t show a code.");
        return rig.peer.healthy(r);
    };
    form.askButton()->click();
    rig.run();
    EXPECT_EQ(form.failureText(), "Vistrel couldn’t show a code.");
    // With the link stopped, the code cannot go out. The field must empty all the same, and the
    // log must show no "POST /pair".
    rig.link->stop();  // no client now
    form.codeField()->setText("123456");
    form.pairButton()->click();
    EXPECT_TRUE(form.codeField()->text().isEmpty());
    EXPECT_TRUE(pairBodies(rig.peer).isEmpty());
}

TEST(VistrelSettingsTab, UnpairForgetsTheTokenAndLooksAgain) {
    TabRig rig(LinkRig::otherComputer("10.0.0.7"));
    // Saved before connecting so that the link finds it. The token is kept under both the peer's
    // name and its URL, and the lookup below has to use the same pair.
    rig.tokens->save("secret", "Church Mac", QUrl("http://10.0.0.7:51771"));
    rig.connect();
    ASSERT_EQ(rig.status(), LinkKind::connected);
    VistrelSettingsForm& form = rig.show();
    EXPECT_EQ(form.pairedText(), "Paired with Church Mac.");
    // Unpairing drops the token during the click, but the new look at the peer needs rig.run();
    // this count is the baseline for it.
    const int asked = rig.peer.count("GET /health");
    form.unpairButton()->click();
    EXPECT_FALSE(rig.tokens->token("Church Mac", QUrl("http://10.0.0.7:51771")));
    EXPECT_TRUE(form.pairedText().isEmpty());
    rig.run();
    EXPECT_GT(rig.peer.count("GET /health"), asked);
}

TEST(VistrelSettingsTab, SectionsFollowThePlaceAndTheNotInstalledWarning) {
    TabRig rig;
    // Set before the tab is shown, because the form asks the launcher as it appears.
    rig.launcher->installed = false;
    VistrelSettingsForm& form = rig.show();
    EXPECT_EQ(form.sectionTitles(), (QStringList{"", "On this computer", "Media", "Updates"}));
    EXPECT_TRUE(form.saysNotInstalled());
    rig.launcher->installed = true;
    form.hide();
    form.show();  // asked afresh when the tab appears
    EXPECT_FALSE(form.saysNotInstalled());
    form.placeButton(int(Place::off))->click();
    // Switched off, the form drops Media along with the section for the place; the untitled first
    // section and Updates remain.
    EXPECT_EQ(form.sectionTitles(), (QStringList{"", "Updates"}));
    form.placeButton(int(Place::otherMac))->click();
    EXPECT_EQ(form.sectionTitles(), (QStringList{"", "On another computer", "Media", "Updates"}));
}

TEST(VistrelStatusPanelButtons, StartForcesALaunchAndTryAgainOnlyWhenStarted) {
    LinkRig rig;
    rig.launcher->installed = true;
    rig.peer.respond = [](const ScriptedRequest&) -> std::optional<ScriptedAnswer> {
        // Status 0 with a connection error plays a peer that cannot be reached at all, as opposed
        // to one that answers with a refusal.
        return ScriptedAnswer::refused(0, "Could not connect to the server.");
    };
    VistrelStatusPanel panel(rig.link.get(), false);
    // Not started: "Try Again" changes nothing.
    rig.link->applyEditedSettings([](VistrelSettings& s) { s.address = "x"; s.place = Place::otherMac; });
    // Ends on this computer, where the panel offers the start button. Neither edit starts the
    // link.
    rig.link->applyEditedSettings([](VistrelSettings& s) { s.place = Place::thisMac; });
    ASSERT_EQ(panel.buttonTitles(), (QStringList{"Start Vistrel", "Try Again"}));
    panel.button("Try Again")->click();
    // Gives a wrongly sent request time to show up before the count is checked.
    rig.run(1);
    EXPECT_EQ(rig.peer.count("GET /health"), 0);

    rig.connect();
    rig.run(0.1);
    ASSERT_EQ(rig.status(), LinkKind::notFound);
    panel.button("Start Vistrel")->click();
    panel.button("Start Vistrel")->click();
    // Exactly 2 also shows that connecting launched nothing by itself.
    EXPECT_EQ(rig.launcher->launches, 2);  // by hand: no cool-down
    const int asked = rig.peer.count("GET /health");
    panel.button("Try Again")->click();
    rig.run(0);
    // Exactly one more request: the button asks at once and does not send a second one.
    EXPECT_EQ(rig.peer.count("GET /health"), asked + 1);
}

TEST(VistrelStatusPanelButtons, CompactFormOpensTheSettings) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.peer.local = false;
    rig.peer.authorized = false;
    rig.connect();
    int opened = 0;
    // The compact panel cannot pair by itself, so "Pair…" and "Settings…" both run the callback,
    // which is why two clicks give 2.
    VistrelStatusPanel panel(rig.link.get(), true, [&] { ++opened; });
    EXPECT_EQ(panel.buttonTitles(), (QStringList{"Pair…", "Try Again", "Settings…"}));
    panel.button("Pair…")->click();
    panel.button("Settings…")->click();
    EXPECT_EQ(opened, 2);
    // Same link and same state, but the full panel offers neither of those two buttons.
    VistrelStatusPanel full(rig.link.get(), false);
    EXPECT_EQ(full.buttonTitles(), QStringList{"Try Again"});
}

TEST(VistrelUpdateRowButtons, CheckNowForcesAndWaitsForTheCheck) {
    LinkRig rig;
    VistrelUpdateRow row(rig.link.get(), false);
    VistrelUpdateRow compact(rig.link.get(), true);
    // With no update known, the compact row has nothing to say and stays empty, while the full row
    // still offers its check.
    EXPECT_TRUE(compact.texts().isEmpty());
    ASSERT_TRUE(row.checkButton());
    row.checkButton()->click();
    // One question is pending, and the row's button stays off until it is answered.
    EXPECT_EQ(rig.releases->waiting.size(), 1u);
    EXPECT_FALSE(row.checkButton()->isEnabled());
    EXPECT_EQ(row.texts(), QStringList{"Checking orvane.com…"});
    rig.releases->answer(releaseOf("0.1.0"));
    // The answer may replace the row's widgets. Old ones are deleted here, and the button is
    // fetched again through checkButton() rather than from a kept pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(row.checkButton()->isEnabled());
    row.checkButton()->click();  // again at once: no once-a-day limit by hand
    EXPECT_EQ(rig.releases->waiting.size(), 1u);
    // An answer without a release; it also leaves no question pending when the test ends.
    rig.releases->answer(std::nullopt);
}

TEST(VistrelUpdateRowButtons, UpdateAsksTheScreensApp) {
    LinkRig rig;
    rig.connect();
    // Forces the release check. The answer has to name a newer version, or there would be no
    // update to offer.
    rig.link->releaseCheckDue(true);
    rig.releases->answer(releaseOf("9.0.0"));
    ASSERT_TRUE(rig.link->availableUpdate());
    VistrelUpdateRow compact(rig.link.get(), true);
    ASSERT_TRUE(compact.updateButton());
    EXPECT_EQ(compact.texts().front(), "Vistrel 9.0.0 is out");
    compact.updateButton()->click();
    // Off from the click on, before the peer has answered.
    EXPECT_FALSE(compact.updateButton()->isEnabled());
    rig.run();
    EXPECT_EQ(rig.peer.count("POST /update/check"), 1);
    EXPECT_TRUE(compact.texts().contains("Vistrel’s update window is open on this computer. Install it there."));
}

TEST(VistrelSettingsTab, StandsFourthAndNothingRespondsUnderTheLock) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    uitest::Window w;
    // Holds a pointer to the window's store, so it is declared after the window and destroyed
    // before it.
    AppWindows windows(&w.store());
    SettingsEnvironment env;
    env.store = &w.store();
    env.screens = rig.link.get();
    windows.setSettingsEnvironment(env);
    auto* overlay = qobject_cast<LockOverlay*>(windows.openSettings(QStringLiteral("Screens")));
    ASSERT_NE(overlay, nullptr);
    auto* view = qobject_cast<SettingsView*>(overlay->content());
    ASSERT_NE(view, nullptr);
    // Tab indexes count from 0, so 3 is the fourth tab.
    EXPECT_EQ(view->tabs()->indexOf(view->tab("Screens")), 3);
    auto* form = view->tab("Screens")->findChild<VistrelSettingsForm*>();
    ASSERT_NE(form, nullptr);

    QSignalSpy edits(rig.link.get(), &VistrelLink::settingsChanged);
    w.store().setLocked(true);
    // mouseClick() sends mouse events, while click() presses a button in code without any; this
    // way a lock that acts on input is put to the test too.
    QTest::mouseClick(form->placeButton(int(Place::off)), Qt::LeftButton);
    QTest::mouseClick(form->mediaToggle(), Qt::LeftButton);
    // Text set in code gives the use button a valid new address, so an unlocked click on it would
    // count as an edit.
    form->addressField()->setText("10.0.0.9");
    QTest::mouseClick(form->useAddressButton(), Qt::LeftButton);
    EXPECT_EQ(edits.count(), 0);
    w.store().setLocked(false);
    // The same click now counts, which shows that the 0 above came from the lock and not from
    // clicks that missed.
    QTest::mouseClick(form->placeButton(int(Place::off)), Qt::LeftButton);
    EXPECT_EQ(edits.count(), 1);
    overlay->close();
}

TEST(VistrelSettingsTab, WithoutALinkTheTabSaysSoInOneSentence) {
    VistrelSettingsView view(nullptr);
    EXPECT_EQ(view.form(), nullptr);
    QStringList texts;
    for (QLabel* l : view.findChildren<QLabel*>()) texts << l->text();
    // The full list is compared, so any further label in the view would fail the test.
    EXPECT_EQ(texts, QStringList{"No link to Vistrel in this Lumora (a demo)."});
}

TEST(VistrelSettingsTab, SnapshotPairingAfterAWrongCode) {
    LinkRig rig(LinkRig::otherComputer("10.0.0.7"));
    rig.peer.local = false;
    rig.peer.authorized = false;
    rig.peer.respond = [&](const ScriptedRequest& r) -> std::optional<ScriptedAnswer> {
        if (r.path == u"/pair") return ScriptedAnswer::refused(403, "That code isn’t right. Ask for a new one.");
        return rig.peer.healthy(r);
    };
    rig.connect();
    auto view = std::make_unique<VistrelSettingsView>(rig.link.get());
    view->show();  // browsing starts as the tab appears
    rig.browser->show({{"Booth PC", 1}, {"Church Mac", 2}});
    ASSERT_EQ(view->form()->foundNames().size(), 2);
    view->form()->askButton()->click();
    rig.run();
    view->form()->codeField()->setText("123456");
    view->form()->pairButton()->click();
    rig.run();
    // Typed after the refusal, so the picture shows the failure text together with a half-typed
    // code.
    view->form()->codeField()->setText("1234");
    ASSERT_FALSE(view->form()->failureText().isEmpty());
    QTemporaryDir temp;
    // Ownership of the view passes to writeSnapshot(), so it must not be used afterwards.
    writeSnapshot(std::move(view), "settings-screens-pairing.png", uitest::keptPictures(temp), 640, 760,
                  std::chrono::milliseconds(0));
}
