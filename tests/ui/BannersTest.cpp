/*
 * Drives the two stage banners against a test window whose clock, pairing state and show store are
 * set by hand. Changes to pairing or store reach a banner at once, while the passing of time
 * reaches it through tick(), so a test that moves w.now must call tick() before looking. Whether a
 * banner has anything to show is read from its drawsNothing property, since show() has already
 * been called on it in most of these checks.
 */
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "ui/stage/Banners.h"
#include "WindowTestSupport.h"

using namespace lumora;

TEST(PairingBanner, CountsDownAndGoesAtExpiryOrCancel) {
    uitest::Window w;
    PairingBanner banner(w.env);
    banner.show();
    EXPECT_TRUE(banner.property("drawsNothing").toBool());

    w.pairing.newCode(QString("Anna's <b>phone</b>"), w.now);
    ASSERT_TRUE(w.pairing.code());
    // No tick() comes between newCode() and this line, so the banner has to react to the pairing
    // change itself.
    EXPECT_FALSE(banner.property("drawsNothing").toBool());
    EXPECT_EQ(banner.promptLabel()->textFormat(), Qt::RichText);
    EXPECT_TRUE(banner.promptLabel()->text().contains("Anna's &lt;b&gt;phone&lt;/b&gt;"));
    EXPECT_EQ(banner.codeLabel()->text(), w.pairing.code()->code.left(3) + " " + w.pairing.code()->code.right(3));

    const double expires = w.pairing.code()->expiresAt.seconds;
    // With 0.2 seconds left the count rounds up to 1 s; at the expiry instant itself the banner
    // goes.
    w.now = Date{expires - 0.2};
    banner.tick();
    EXPECT_EQ(banner.countdownLabel()->text(), "1 s");
    w.now = Date{expires};
    banner.tick();
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
    EXPECT_TRUE(w.pairing.code().has_value());  // still set, but shows nothing

    // Expiry hid the banner without clearing the code, so setting the clock back brings it up
    // again. That gives the cancel button something to clear: the click must remove the code as
    // well as hide the banner.
    w.now = Date{expires - 10};
    banner.tick();
    ASSERT_FALSE(banner.property("drawsNothing").toBool());
    banner.cancelButton()->click();
    EXPECT_FALSE(w.pairing.code().has_value());
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
}

TEST(PairingBanner, ACodeNobodyAskedForShowsNothing) {
    uitest::Window w;
    PairingBanner banner(w.env);
    w.pairing.newCode(std::nullopt, w.now);
    banner.tick();
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
}

TEST(MidiLearnBanner, LearningShowsUntilCancelledAndLearnedShowsThreeSeconds) {
    uitest::Window w;
    MidiLearnBanner banner(w.env);
    banner.show();
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
    w.store().setLearning(MidiTrigger::Action{MidiTrigger::Action::Blackout{}});
    EXPECT_FALSE(banner.property("drawsNothing").toBool());
    EXPECT_TRUE(banner.textLabel()->text().startsWith("Press a pad, key, button or footswitch for <b>"));
    EXPECT_EQ(banner.cancelButton()->shortcut(), QKeySequence(Qt::Key_Escape));

    // A learned message while still learning: learning takes precedence.
    const MidiMessage note{MidiMessage::Kind::note, 0, 60};
    // The message is stamped with the current time, so its three seconds already run while
    // learning hides it. Cancelling at the same instant uncovers it with the full time left.
    w.store().setLastMidi(ShowStore::LastMidi{note, "Learned Blackout", w.now});
    EXPECT_FALSE(banner.isConfirming());
    banner.cancelButton()->click();
    EXPECT_FALSE(w.store().learning().has_value());
    EXPECT_TRUE(banner.isConfirming());
    EXPECT_EQ(banner.textLabel()->text(), "Learned Blackout ← " + note.label());

    w.now = Date{w.now.seconds + 2.5};
    banner.tick();
    EXPECT_TRUE(banner.isConfirming());
    // 2.5 and 0.5 add up to exactly 3 seconds, the first moment at which the confirmation is gone.
    w.now = Date{w.now.seconds + 0.5};
    banner.tick();
    EXPECT_FALSE(banner.isConfirming());
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
}

TEST(MidiLearnBanner, MessagesThatWereNotLearnedShowNothing) {
    uitest::Window w;
    // Set before the banner is built, so the constructor has to cope with a message that is
    // already there.
    w.store().setLastMidi(ShowStore::LastMidi{{}, "Blackout on", w.now});
    MidiLearnBanner banner(w.env);
    EXPECT_FALSE(banner.isConfirming());
    EXPECT_TRUE(banner.property("drawsNothing").toBool());
}
