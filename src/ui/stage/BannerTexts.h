#pragma once

#include <optional>

#include <QString>

#include "model/core/Date.h"
#include "model/busking/MidiMessage.h"

namespace lumora {

// What the main window's banners say and when they show. Dates are seconds since 2001.
namespace BannerTexts {

// A requester's name in a prompt: at most this many characters.
inline constexpr int kPeerNameChars = 40;

QString blindTitle();
QString blindMessage();
QString blindApplyHelp();
QString blindDiscardHelp();

// Seconds left on a pairing code, rounded up; none once it has run out or when nobody asked.
std::optional<long long> pairingRemaining(const std::optional<QString>& requestedBy, Date expiresAt, Date now);
// Rich text: the peer's name in bold, escaped and cut, so a name with markup shows as typed.
QString pairingPrompt(const QString& requestedBy);
// "123 456" for six characters, anything else unchanged.
QString pairingCode(const QString& code);
QString countdown(long long seconds);

// Rich text: the learned action's name in bold, escaped.
QString learnPrompt(const QString& actionName);
// "Learned Blackout ← Note C3 · ch 1" for 3 s after a learned message; none otherwise.
std::optional<QString> learnedConfirmation(const QString& did, const MidiMessage& message, Date at, Date now);

QString emptyRigTitle();
QString emptyRigMessage();
QString emptyRigButton();

}  // namespace BannerTexts
}  // namespace lumora
