#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUrl>

#include "model/screens/ScreenLayout.h"
#include "model/screens/VistrelHealth.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelRelease.h"
#include "screens/VistrelSettings.h"
#include "ui/kit/StatusLevel.h"

// What the screens views say and offer, worked out from what the link shows them.
namespace lumora::screens_texts {

using Status = VistrelLink::Status;
using Place = VistrelSettings::Place;

// The link's observed state the pill and the panel read.
struct LinkState {
    Status status;
    Place place = Place::thisMac;
    std::optional<VistrelHealth> health;
    bool isLocal = false;
    std::optional<QUrl> baseURL;
    bool installed = false;  // the screens app is installed on this computer
    bool launched = false;   // the link launched it and it has not answered yet
    std::optional<QString> problem;
    std::optional<QString> claimProblem;
    std::optional<QString> uploading;
    std::optional<QString> preloading;
    bool readingColours = false;
};
LinkState linkState(const VistrelLink& link);

// The pill: its text, level and symbol; and whether the top bar shows it at all.
StatusPillFace pillFace(const LinkState& s);
bool pillShown(Place place, Status::Kind status, int layoutOutputs);
// The outputs the screens app reports missing or failed.
int outputsDown(const std::optional<VistrelHealth>& health);

QString statusWord(Status::Kind status);
// The panel's sentence, also the pill's tooltip.
QString headline(const LinkState& s);
// "Vistrel 1.2 · this computer": the header's words beside the status, with health only.
std::optional<QString> versionLine(const LinkState& s);
// Media on the way: an upload before a preload.
std::optional<QString> mediaLine(const LinkState& s);
// Who drives the screens app, and the backdrop on show: while connected with health only.
std::optional<QString> ownerLine(const LinkState& s);
std::optional<QString> backdropLine(const LinkState& s);

enum class PanelButton { startApp, pair, tryAgain, settings };
std::vector<PanelButton> panelButtons(const LinkState& s, bool compact);
QString buttonTitle(PanelButton b);
inline const QString settingsHelp =
    QStringLiteral("Settings ▸ Screens: where Vistrel is, pairing, and starting it with Lumora");

// The update row.
struct UpdateState {
    VistrelLink::ReleaseCheck check = VistrelLink::ReleaseCheck::never;
    bool connected = false;
    std::optional<VistrelHealth> health;
    bool releaseKnown = false;
    std::optional<VistrelRelease> available;
    VistrelLink::UpdateRequest request;
    bool isLocal = false;
    QString feedHost;
};
UpdateState updateState(const VistrelLink& link);
QString releaseText(const UpdateState& s);
QString updateTitle(const VistrelRelease& release);
inline const QString updateHelp = QStringLiteral("Opens Vistrel’s update window on its computer. Install it there.");
struct RequestLine {
    QString text;
    bool failed = false;  // amber, with the warning symbol
};
std::optional<RequestLine> requestLine(const UpdateState& s);

// The outputs list: the app's outputs in its order, named from the layout where it has them.
struct OutputLine {
    QString id;
    QString name;
    VistrelHealth::Output::State state = VistrelHealth::Output::State::failed;
    QString stateText;
    std::optional<QString> detail;  // under the line, for an output not running
};
std::vector<OutputLine> outputLines(const std::optional<VistrelHealth>& health, const std::optional<ScreenLayout>& layout);
inline const QString noOutputs = QStringLiteral("No outputs in the layout yet.");

// The Screens tab.
inline const QString noLink = QStringLiteral("No link to Vistrel in this Lumora (a demo).");
inline const QString intro = QStringLiteral(
    "Vistrel draws every screen from what Lumora sends: the layout, the backdrop and the tempo, with the pictures it "
    "needs. On this computer it needs no pairing, and Lumora starts it. On another computer, find it here and pair once.");
QString placeTitle(Place place);
inline const QString thisComputerNote =
    QStringLiteral("Lumora starts it when it opens, and again if it quits, and claims it so Kestrune only connects.");
inline const QString notInstalled = QStringLiteral(
    "Vistrel isn’t installed on this computer. Install its package, so that Vistrel appears in the applications menu.");
inline const QString addressPrompt = QStringLiteral("192.168.1.20 or screens-pc.local");
inline const QString looking = QStringLiteral("Looking for Vistrels on the network…");
inline const QString askNote = QStringLiteral("Ask Vistrel for a code. It shows on that computer for two minutes.");
inline const QString codePrompt = QStringLiteral("The six digits on Vistrel");
inline const QString mediaToggle = QStringLiteral("Send the scenes’ media ahead of time");
inline const QString mediaNote = QStringLiteral(
    "Pictures and videos any scene or preset uses go to Vistrel in the background, so a scene with a big video comes up "
    "at once. What’s on the screens now always goes first.");
QString pairedWith(const QString& host);

// The typed address with spaces and tabs cut from both ends (line breaks stay).
QString trimmedAddress(const QString& typed);
// "Use" of the address row: the trimmed text gives a URL.
bool canUseAddress(const QString& typed);
// "Pair": exactly six numeric characters, whatever else is typed, and no code on its way.
bool canPair(const QString& code, VistrelLink::PairingKind pairing);
// The ask row (else the code row) of the pairing section.
bool showsAskRow(VistrelLink::PairingKind pairing);

struct TabSections {
    bool thisComputer = false;
    bool otherComputer = false;
    bool pairing = false;
    bool media = false;
    bool operator==(const TabSections&) const = default;
};
TabSections tabSections(Place place, Status::Kind status, VistrelLink::PairingKind pairing);

}  // namespace lumora::screens_texts
