/*
 * Supplies the banners' wording and decides from the times passed in whether a timed text still
 * applies. The caller gives the current time, so nothing here reads a clock or keeps state. An
 * empty optional means there is nothing to show, and the banner hides on it.
 */
#include "ui/stage/BannerTexts.h"

#include <cmath>

#include "ui/kit/PlainText.h"

namespace lumora {

QString BannerTexts::blindTitle() { return QStringLiteral("Blind"); }
QString BannerTexts::blindMessage() {
    return QStringLiteral("The stage here shows your changes; the lights keep showing live.");
}
QString BannerTexts::blindApplyHelp() { return QStringLiteral("Send this look live, fading over the live change time"); }
QString BannerTexts::blindDiscardHelp() { return QStringLiteral("Stop working blind; nothing changes on stage"); }

std::optional<long long> BannerTexts::pairingRemaining(const std::optional<QString>& requestedBy, Date expiresAt,
                                                       Date now) {
    if (!requestedBy) return std::nullopt;
    const double left = std::ceil(expiresAt.seconds - now.seconds);
    // Rounding up comes first, so 0.2 s left still counts as 1 and the code disappears at exactly
    // 0. Written as a negation, the test also turns NaN away before the cast.
    if (!(left > 0)) return std::nullopt;
    return static_cast<long long>(left);
}

// The name is shortened before it is escaped; the other way round, the cut could split an escape
// sequence.
QString BannerTexts::pairingPrompt(const QString& requestedBy) {
    // The name comes from the peer: never let it become markup or a link.
    return QStringLiteral("<b>") + outsideName(requestedBy, kPeerNameChars).toHtmlEscaped() +
           QStringLiteral("</b> wants to pair. Type this code there:");
}

QString BannerTexts::pairingCode(const QString& code) {
    if (code.size() != 6) return code;
    return code.left(3) + QLatin1Char(' ') + code.right(3);
}

QString BannerTexts::countdown(long long seconds) {
    return QString::number(std::max(0LL, seconds)) + QStringLiteral(" s");
}

QString BannerTexts::learnPrompt(const QString& actionName) {
    return QStringLiteral("Press a pad, key, button or footswitch for <b>") + actionName.toHtmlEscaped() +
           QStringLiteral("</b>");
}

std::optional<QString> BannerTexts::learnedConfirmation(const QString& did, const MidiMessage& message, Date at,
                                                        Date now) {
    if (!did.startsWith(QLatin1String("Learned"))) return std::nullopt;
    // Still shown 2.9 s after the message, gone at 3. The prefix test above keeps other MIDI
    // activity from showing as a confirmation.
    if (!(now.seconds - at.seconds < 3)) return std::nullopt;
    return did + QStringLiteral(" ← ") + message.label();
}

QString BannerTexts::emptyRigTitle() { return QStringLiteral("No fixtures yet"); }
QString BannerTexts::emptyRigMessage() {
    return QStringLiteral("Add your lights from the Open Fixture Library, QLC+'s library, or a generic profile.");
}
QString BannerTexts::emptyRigButton() { return QStringLiteral("Add Fixtures…"); }

}  // namespace lumora
