/*
 * Words the state of the link to Vistrel for the status pill, the panel and the settings tab.
 * linkState and updateState read the live VistrelLink into plain structs, and the functions that
 * choose titles, sentences and buttons work from those or from single values, so they can be run
 * without a link. The health report is optional throughout: a line that depends on it is left out
 * or falls back to more general words. Names that come from the other side go through outsideName
 * before they are shown.
 */
#include "ui/settings/ScreensTexts.h"

#include <algorithm>

#include "screens/VistrelLauncher.h"
#include "ui/kit/PlainText.h"
#include "ui/screens/OutputStates.h"

namespace lumora::screens_texts {

namespace {

using Kind = Status::Kind;
using State = VistrelHealth::Output::State;

// A host or a version from the screens app, safe on one line.
QString peerWords(const QString& text) { return outsideName(text); }

}  // namespace

// The one place where the pill, headline and panel texts touch the link. A result does not follow
// later changes, so take a new one whenever the link changes. `launched` says only that a launch
// time is recorded, not that the app is running.
LinkState linkState(const VistrelLink& link) {
    LinkState s;
    s.status = link.status();
    s.place = link.settings().place;
    s.health = link.health();
    s.isLocal = link.isLocal();
    s.baseURL = link.baseURL();
    s.installed = link.launcher().isInstalled();
    s.launched = link.launchedAt().has_value();
    s.problem = link.problem();
    s.claimProblem = link.claimProblem();
    s.uploading = link.uploading();
    s.preloading = link.preloading();
    s.readingColours = link.samplesFlowing();
    return s;
}

// Without a health report the count is 0, the same as when every output is up, so callers that
// need to tell the two apart must look at `health` themselves. Only missing and failed outputs
// count as down.
int outputsDown(const std::optional<VistrelHealth>& health) {
    if (!health) return 0;
    return int(std::count_if(health->outputs.begin(), health->outputs.end(),
                             [](const auto& o) { return o.state == State::missing || o.state == State::failed; }));
}

// The symbol is the same for each state; only text and level vary. Levels rise with how much the
// operator has to do: idle for off or connecting, warning for pairing or outputs down, alert for a
// version mismatch.
StatusPillFace pillFace(const LinkState& s) {
    StatusPillFace face;
    face.symbol = QStringLiteral("rectangle.on.rectangle");
    switch (s.status.kind()) {
    case Kind::off:
        face.text = QStringLiteral("Screens off");
        face.status = StatusLevel::idle;
        break;
    case Kind::connecting:
        face.text = QStringLiteral("Screens…");
        face.status = StatusLevel::idle;
        break;
    case Kind::connected:
        // Being connected is not enough for ok: with two outputs missing or failed the pill reads
        // "Screens · 2 down" as a warning.
        if (const int down = outputsDown(s.health); down > 0) {
            face.text = QStringLiteral("Screens · %1 down").arg(down);
            face.status = StatusLevel::warning;
        } else {
            face.text = QStringLiteral("Screens");
            face.status = StatusLevel::ok;
        }
        break;
    case Kind::needsPairing:
        face.text = QStringLiteral("Screens: pair");
        face.status = StatusLevel::warning;
        break;
    case Kind::notFound:
        // An app that was never installed here is a normal state, so it stays idle. Installed but
        // silent, or expected on another computer, it is a warning.
        if (s.place == Place::thisMac && !s.installed) {
            face.text = QStringLiteral("Screens: not installed");
            face.status = StatusLevel::idle;
        } else {
            face.text = QStringLiteral("Screens: not found");
            face.status = StatusLevel::warning;
        }
        break;
    case Kind::versionMismatch:
        face.text = QStringLiteral("Screens: update");
        face.status = StatusLevel::alert;
        break;
    }
    return face;
}

// With no outputs in the layout the pill appears only once connected, so a show without screens
// isn't bothered by "Screens…" or "not found". Place off hides it even if the status still says
// connected.
bool pillShown(Place place, Status::Kind status, int layoutOutputs) {
    return place != Place::off && (layoutOutputs > 0 || status == Kind::connected);
}

QString statusWord(Status::Kind status) {
    // There is no default case, so compilers can warn here when a Kind is added; the return after
    // the switch covers values outside the enum.
    switch (status) {
    case Kind::off: return QStringLiteral("Off");
    case Kind::connecting: return QStringLiteral("Connecting");
    case Kind::connected: return QStringLiteral("Connected");
    case Kind::needsPairing: return QStringLiteral("Needs pairing");
    case Kind::notFound: return QStringLiteral("Not found");
    case Kind::versionMismatch: return QStringLiteral("Version mismatch");
    }
    return {};
}

// Only the not-found case looks at place, installed and launched; the others go by status, with
// the host added when health is known.
QString headline(const LinkState& s) {
    switch (s.status.kind()) {
    case Kind::off: return QStringLiteral("Not connected. The screens keep showing their last look.");
    case Kind::connecting: return QStringLiteral("Looking for Vistrel…");
    case Kind::connected: {
        // isLocal is asked first, so the host's name is used only for another computer. Health can
        // be absent even when connected, hence the third wording.
        const QString where = s.isLocal  ? QStringLiteral("on this computer")
                              : s.health ? QStringLiteral("on ") + peerWords(s.health->host)
                                         : QStringLiteral("on another computer");
        return QStringLiteral("Connected to Vistrel ") + where + QStringLiteral(". It shows what Lumora sends.");
    }
    case Kind::needsPairing: {
        const QString who = s.health ? QStringLiteral("Vistrel on ") + peerWords(s.health->host) : QStringLiteral("Vistrel");
        return who + QStringLiteral(" wants this computer paired first. Ask it for a code, then type the code here.");
    }
    case Kind::notFound:
        // Another computer can't be checked for an installed or launched app, so these sentences
        // speak only of the address and whether it answered.
        if (s.place != Place::thisMac) {
            // Nothing typed yet: nothing was asked, so nothing failed to answer.
            if (!s.baseURL) return QStringLiteral("Type the address of the computer Vistrel runs on, and Lumora looks for it there.");
            const QString host = s.baseURL ? s.baseURL->host() : QString();
            return QStringLiteral("Nothing answered at ") +
                   (host.isEmpty() ? QStringLiteral("that address") : peerWords(host)) +
                   QStringLiteral(". Lumora keeps trying.");
        }
        // The order matters: an app that isn't installed can't have been launched, so the first
        // thing in the way is named. "Starting" is left for an app that was launched but hasn't
        // answered yet.
        if (!s.installed) return QStringLiteral("Vistrel isn’t installed on this computer.");
        if (!s.launched) return QStringLiteral("Vistrel isn’t running on this computer.");
        return QStringLiteral("Starting Vistrel…");
    // The status carries its own sentence for a mismatch, and it is shown as it stands.
    case Kind::versionMismatch: return s.status.text();
    }
    return {};
}

// This needs only a health report, not a connection, so the version can also show while pairing is
// needed or the versions don't match.
std::optional<QString> versionLine(const LinkState& s) {
    if (!s.health) return std::nullopt;
    return QStringLiteral("Vistrel ") + peerWords(s.health->version) + QStringLiteral(" · ") +
           (s.isLocal ? QStringLiteral("this computer") : peerWords(s.health->host));
}

std::optional<QString> mediaLine(const LinkState& s) {
    // The upload under way wins over one sent ahead of time, so when both are set only the first
    // is named.
    if (s.uploading) return QStringLiteral("Sending “") + peerWords(*s.uploading) + QStringLiteral("”…");
    if (s.preloading) return QStringLiteral("Sending “") + peerWords(*s.preloading) + QStringLiteral("” ahead of time…");
    return std::nullopt;
}

std::optional<QString> ownerLine(const LinkState& s) {
    // An owner from a report that outlived the connection could be out of date, so the line needs
    // the connected status as well as the health.
    if (s.status.kind() != Kind::connected || !s.health || !s.health->owner) return std::nullopt;
    const VistrelClaim& owner = *s.health->owner;
    return QStringLiteral("Run by ") +
           (owner.app == ScreenSource::kestrune ? QStringLiteral("Kestrune") : QStringLiteral("Lumora")) +
           QStringLiteral(" on ") + peerWords(owner.host) + QStringLiteral(".");
}

std::optional<QString> backdropLine(const LinkState& s) {
    if (s.status.kind() != Kind::connected || !s.health) return std::nullopt;
    // Looks are kept by app, and only Lumora's own entry is read. No entry means no line at all,
    // while an entry with an empty name reads "Backdrop: unnamed".
    const auto it = s.health->looks.find(QStringLiteral("lumora"));
    if (it == s.health->looks.end()) return std::nullopt;
    QString line = QStringLiteral("Backdrop: ") + (it->second.isEmpty() ? QStringLiteral("unnamed") : peerWords(it->second));
    if (s.readingColours) line += QStringLiteral(" · lights reading its colours");
    return line;
}

// The order of the pushes is the order of the buttons. The compact panel adds Pair and Settings.
// On this computer with the app installed and pairing needed, compact gives Start, Pair, Try
// Again, Settings; the full panel gives Start and Try Again.
std::vector<PanelButton> panelButtons(const LinkState& s, bool compact) {
    std::vector<PanelButton> out;
    const Kind k = s.status.kind();
    if (s.place == Place::thisMac && k != Kind::connected && s.installed) out.push_back(PanelButton::startApp);
    if (compact && k == Kind::needsPairing) out.push_back(PanelButton::pair);
    // Try Again is offered while connecting too, but not when the link is off, where there is
    // nothing to try.
    if (k != Kind::connected && k != Kind::off) out.push_back(PanelButton::tryAgain);
    if (compact) out.push_back(PanelButton::settings);
    return out;
}

QString buttonTitle(PanelButton b) {
    switch (b) {
    case PanelButton::startApp: return QStringLiteral("Start Vistrel");
    case PanelButton::pair: return QStringLiteral("Pair…");
    case PanelButton::tryAgain: return QStringLiteral("Try Again");
    case PanelButton::settings: return QStringLiteral("Settings…");
    }
    return {};
}

UpdateState updateState(const VistrelLink& link) {
    UpdateState s;
    s.check = link.releaseCheck();
    s.connected = link.status().kind() == Kind::connected;
    s.health = link.health();
    // Kept apart from `available`: a known release with no update available means up to date,
    // while no known release means that nothing can be said yet.
    s.releaseKnown = link.release().has_value();
    s.available = link.availableUpdate();
    s.request = link.updateRequest();
    s.isLocal = link.isLocal();
    // Only the feed's host is kept, for use in the sentences.
    s.feedHost = QUrl(QString::fromLatin1(VistrelLink::releaseFeedURL)).host();
    return s;
}

// A check in progress hides everything else. This never reads s.available, so a caller has to
// handle an available update itself, with updateTitle, before falling back on this text.
QString releaseText(const UpdateState& s) {
    if (s.check == VistrelLink::ReleaseCheck::checking) return QStringLiteral("Checking ") + s.feedHost + QStringLiteral("…");
    if (s.connected && s.health) {
        // A failed check is mentioned only while no release is known; once one is, a later failure
        // leaves the up-to-date sentence in place.
        if (!s.releaseKnown && s.check == VistrelLink::ReleaseCheck::failed)
            return QStringLiteral("Couldn’t read Vistrel’s releases from ") + s.feedHost + QStringLiteral(".");
        if (!s.releaseKnown) return QStringLiteral("Not checked yet.");
        return QStringLiteral("Vistrel ") + peerWords(s.health->version) + QStringLiteral(" is up to date.");
    }
    return QStringLiteral("Once Vistrel is connected, Lumora checks once a day for a newer one.");
}

QString updateTitle(const VistrelRelease& release) {
    return QStringLiteral("Vistrel ") + outsideName(release.version) + QStringLiteral(" is out");
}

// The flag is true only for a failed request, whose text is passed on unchanged. Idle gives no
// line.
std::optional<RequestLine> requestLine(const UpdateState& s) {
    switch (s.request.kind) {
    case VistrelLink::UpdateKind::idle: return std::nullopt;
    case VistrelLink::UpdateKind::asking: return RequestLine{QStringLiteral("Asking Vistrel…"), false};
    case VistrelLink::UpdateKind::asked: {
        const QString where = s.isLocal  ? QStringLiteral("this computer")
                              : s.health ? peerWords(s.health->host)
                                         : QStringLiteral("its computer");
        return RequestLine{QStringLiteral("Vistrel’s update window is open on ") + where + QStringLiteral(". Install it there."),
                           false};
    }
    case VistrelLink::UpdateKind::failed: return RequestLine{s.request.text, true};
    }
    return std::nullopt;
}

// One line for each output in the health report, in its order; outputs that only the layout knows
// don't appear. Without health the list is empty.
std::vector<OutputLine> outputLines(const std::optional<VistrelHealth>& health, const std::optional<ScreenLayout>& layout) {
    std::vector<OutputLine> out;
    if (!health) return out;
    for (const auto& o : health->outputs) {
        OutputLine line;
        line.id = o.id;
        // The id stands in as the name until the layout supplies a better one, so an output
        // missing from the layout still has a label.
        line.name = o.id;
        if (layout)
            for (const ScreenOutput& known : layout->outputs)
                if (known.id == o.id) {
                    line.name = known.name;
                    break;
                }
        // Done after the lookup, so that the id and the layout's name both pass through
        // outsideName.
        line.name = outsideName(line.name);
        line.state = o.state;
        line.stateText = output_states::stateText(o);
        // A running output's detail is left out even if one was reported.
        if (o.state != State::running && o.detail) line.detail = outsideName(*o.detail, 240);
        out.push_back(std::move(line));
    }
    return out;
}

QString placeTitle(Place place) {
    switch (place) {
    case Place::thisMac: return QStringLiteral("On this computer");
    case Place::otherMac: return QStringLiteral("On another computer");
    case Place::off: return QStringLiteral("Off");
    }
    return {};
}

QString pairedWith(const QString& host) { return QStringLiteral("Paired with ") + peerWords(host) + QStringLiteral("."); }

// Only spaces and tabs are stripped, unlike QString::trimmed, which also takes line breaks and
// other white space. Input of blanks alone gives an empty string.
QString trimmedAddress(const QString& typed) {
    qsizetype from = 0;
    qsizetype to = typed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(typed[from])) ++from;
    while (to > from && blank(typed[to - 1])) --to;
    return typed.mid(from, to - from);
}

// Trims the way trimmedAddress does, so code that stores the address should pass it through the
// same function to get what was checked here.
bool canUseAddress(const QString& typed) {
    const QString trimmed = trimmedAddress(typed);
    return !trimmed.isEmpty() && VistrelSettings::urlForAddress(trimmed).has_value();
}

// Refused while a pairing is under way, so the same code isn't sent twice. Otherwise six digits
// are enough whatever stands between them: "123 456" and "123-456" both pass.
bool canPair(const QString& code, VistrelLink::PairingKind pairing) {
    if (pairing == VistrelLink::PairingKind::pairing) return false;
    int digits = 0;
    // Going by whole code points counts a digit outside the basic plane once rather than as two
    // surrogates. isNumber accepts Unicode numbers in general, not just 0 to 9.
    for (const char32_t c : code.toUcs4())
        if (QChar::isNumber(c)) ++digits;
    return digits == 6;
}

// The row for asking stays up while the request is on its way and goes once pairing has moved past
// that.
bool showsAskRow(VistrelLink::PairingKind pairing) {
    return pairing == VistrelLink::PairingKind::idle || pairing == VistrelLink::PairingKind::asking;
}

TabSections tabSections(Place place, Status::Kind status, VistrelLink::PairingKind pairing) {
    TabSections t;
    t.thisComputer = place == Place::thisMac;
    t.otherComputer = place == Place::otherMac;
    // An attempt that has begun keeps the section open even after the status leaves needsPairing,
    // so its outcome can still be seen.
    t.pairing = status == Kind::needsPairing || pairing != VistrelLink::PairingKind::idle;
    t.media = place != Place::off;
    return t;
}

}  // namespace lumora::screens_texts
