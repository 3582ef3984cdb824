/*
 * Checks the pure text side of the stage banners: countdown, pairing prompt, code display and MIDI
 * learn messages. The current time is passed in as a Date wherever time matters, so the expiry
 * edges are hit exactly, without waiting. An empty optional is the answer when a banner has
 * nothing to say. Names that arrive from outside go into rich text, so much of the checking is
 * about escaping and length.
 */
#include <gtest/gtest.h>

#include "ui/stage/BannerTexts.h"

using namespace lumora;

TEST(BannerTexts, PairingCountsDownInWholeSecondsRoundedUp) {
    const Date now{1000};
    struct Case {
        std::optional<QString> requestedBy;
        double left;
        std::optional<long long> shown;
    };
    // Rounding up keeps the count at 1 while a fraction of a second is left: 0.2 shows 1 and 59.01
    // shows 60. At exactly 0 there is no count, and without a requester there is none even with 30
    // seconds left.
    const Case cases[] = {
        {QString("Anna's phone"), 0.2, 1},
        {QString("Anna's phone"), 59.0, 59},
        {QString("Anna's phone"), 59.01, 60},
        {QString("Anna's phone"), 0, std::nullopt},
        {QString("Anna's phone"), -5, std::nullopt},
        {std::nullopt, 30, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BannerTexts::pairingRemaining(c.requestedBy, Date{now.seconds + c.left}, now), c.shown) << c.left;
    EXPECT_EQ(BannerTexts::countdown(7), "7 s");
}

TEST(BannerTexts, PeerNamesShowAsTheyWereSentNeverAsMarkup) {
    const QString prompt = BannerTexts::pairingPrompt("<a href=\"http://x\">Tap</a> & <img src=x>");
    EXPECT_FALSE(prompt.contains("<a "));
    EXPECT_FALSE(prompt.contains("<img"));
    // The bold tags belong to the prompt itself; what was sent in between has its quotes and
    // ampersand escaped as well.
    EXPECT_TRUE(prompt.startsWith("<b>&lt;a href=&quot;http://x&quot;&gt;Tap&lt;/a&gt; &amp; &lt;img"));
    EXPECT_TRUE(prompt.endsWith("</b> wants to pair. Type this code there:"));

    // A long name is cut, and a line break cannot push the banner open.
    const QString longName = QString(200, QChar('A'));
    const QString cut = BannerTexts::pairingPrompt(longName + "\nB");
    EXPECT_FALSE(cut.contains(QString(BannerTexts::kPeerNameChars + 1, QChar('A'))));
    EXPECT_FALSE(cut.contains('\n'));
    EXPECT_EQ(BannerTexts::pairingPrompt("Anna"), "<b>Anna</b> wants to pair. Type this code there:");
}

TEST(BannerTexts, OnlySixCharacterCodesAreSplit) {
    const std::pair<QString, QString> cases[] = {
        {"123456", "123 456"}, {"12345", "12345"}, {"1234567", "1234567"}, {"", ""}, {"abcdef", "abc def"}};
    for (const auto& [code, shown] : cases) EXPECT_EQ(BannerTexts::pairingCode(code), shown);
}

TEST(BannerTexts, LearnedMessagesShowForThreeSeconds) {
    const MidiMessage note{MidiMessage::Kind::note, 0, 60};
    const Date at{500};
    struct Case {
        QString did;
        double after;
        bool shown;
    };
    // The window is half open: 2.9 seconds still shows, 3.0 does not. The text must begin with a
    // capitalised "Learned", so the last two cases fail on wording, not on time.
    const Case cases[] = {
        {"Learned Blackout", 0, true},   {"Learned Blackout", 2.9, true}, {"Learned Blackout", 3.0, false},
        {"Learned Blackout", 10, false}, {"Blackout", 0.5, false},        {"learned Blackout", 0.5, false},
    };
    for (const Case& c : cases) {
        const auto text = BannerTexts::learnedConfirmation(c.did, note, at, Date{at.seconds + c.after});
        EXPECT_EQ(text.has_value(), c.shown) << c.did.toStdString() << " " << c.after;
        if (text) {
            EXPECT_EQ(*text, c.did + " ← " + note.label());
        }
    }
}

TEST(BannerTexts, TheLearnPromptEscapesTheActionName) {
    EXPECT_EQ(BannerTexts::learnPrompt("Recall “<b>”"),
              "Press a pad, key, button or footswitch for <b>Recall “&lt;b&gt;”</b>");
}
