/*
 * Turns the show's output settings and the last status into the wording, level and symbol of the
 * output pills, their help and the start question. The functions keep no state of their own.
 * state() picks one of three cases, and both the face and the help text branch on it, so the two
 * agree when given the same arguments. Node names, node addresses and conflict texts pass through
 * outsideName before they are joined into lines.
 */
#include "ui/kit/OutputPillTexts.h"

#include <algorithm>

#include <QStringList>

#include "model/show/OutputSettings.h"
#include "ui/kit/PlainText.h"

namespace lumora {

namespace {
// The plural is a bare "s" at the end, so this suits only nouns that form it that way: 1 gives "1
// node", while 0 and 2 give "0 nodes" and "2 nodes".
QString countedNoun(int n, const char* noun) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
}
}  // namespace

// Each flag is looked for across all routes, so one Art-Net route beside one sACN route reads the
// same as a single route with both. An empty list finds neither and gives "nothing".
QString OutputPillTexts::protocolName(const std::vector<UniverseRoute>& routes) {
    const bool artNet = std::any_of(routes.begin(), routes.end(), [](const UniverseRoute& r) { return r.artNet; });
    const bool sacn = std::any_of(routes.begin(), routes.end(), [](const UniverseRoute& r) { return r.sacn; });
    if (artNet && sacn) return QStringLiteral("Art-Net + sACN");
    if (artNet) return QStringLiteral("Art-Net");
    if (sacn) return QStringLiteral("sACN");
    return QStringLiteral("nothing");
}

OutputPillTexts::State OutputPillTexts::state(const OutputSettings& output, const DMXOutput::Status& status) {
    if (!output.enabled) return State::paused;
    if (status.lastError) return State::error;
    return State::sending;
}

namespace {

StatusPillFace faceOf(OutputPillTexts::State state, const QString& protocol) {
    switch (state) {
    case OutputPillTexts::State::paused: return {StatusLevel::idle, QStringLiteral("Output paused"), QStringLiteral("pause.circle")};
    case OutputPillTexts::State::error:
        return {StatusLevel::alert, QStringLiteral("Output error"), QStringLiteral("exclamationmark.triangle.fill")};
    case OutputPillTexts::State::sending:
        return {StatusLevel::ok, QStringLiteral("Sending ") + protocol, QStringLiteral("dot.radiowaves.right")};
    }
    // The switch has no default, so a compiler can warn about a State added without a face. This
    // return serves only a value outside the enum.
    return {};
}

}  // namespace

StatusPillFace OutputPillTexts::statusFace(const OutputSettings& output, const DMXOutput::Status& status) {
    return faceOf(state(output, status), protocolName(output.universes));
}

// The protocol shows only in the sending face; the paused and error texts are fixed. A new State
// needs an entry here too, or the width kept for the pill would not allow for it.
std::vector<StatusPillFace> OutputPillTexts::statusFaces(const std::vector<UniverseRoute>& routes) {
    const QString protocol = protocolName(routes);
    return {faceOf(State::paused, protocol), faceOf(State::error, protocol), faceOf(State::sending, protocol)};
}

QString OutputPillTexts::helpText(const OutputSettings& output, const DMXOutput::Status& status) {
    switch (state(output, status)) {
    case State::paused:
        return QStringLiteral("Click to start sending DMX. Until then nothing goes out; the DMX monitor shows what would.");
    // state() answers error only when lastError holds a value, so it can be dereferenced here
    // without another check.
    case State::error: return *status.lastError + QStringLiteral("\nClick to pause output.");
    case State::sending:
        return QString::number(status.packetsSent) + QStringLiteral(" packets sent. Click to pause output.");
    }
    return {};
}

StatusPillFace OutputPillTexts::conflictsFace(int count) {
    return {StatusLevel::warning, countedNoun(count, "other source"), QStringLiteral("exclamationmark.2")};
}

QString OutputPillTexts::conflictsHelp(const std::vector<QString>& conflicts) {
    QStringList lines{QStringLiteral("Something else is sending the same universe:")};
    // The limit of 120 replaces outsideName's usual 64 and applies to each conflict separately, so
    // one long entry does not shorten the others.
    for (const QString& c : conflicts) lines << outsideName(c, 120);
    return lines.join(QLatin1Char('\n'));
}

StatusPillFace OutputPillTexts::nodesFace(int count) {
    return {StatusLevel::ok, countedNoun(count, "node"), QStringLiteral("network")};
}

// A node without outputs still gets its line, which then ends after the arrow.
QString OutputPillTexts::nodeLine(const ArtNet::Node& node) {
    QStringList outputs;
    for (const ArtNet::PortAddress& a : node.outputs) outputs << a.description();
    return outsideName(node.shortName) + QLatin1Char(' ') + outsideName(node.ip) + QStringLiteral(" → ") +
           outputs.join(QStringLiteral(", "));
}

QString OutputPillTexts::nodesHelp(const std::vector<ArtNet::Node>& nodes) {
    QStringList lines;
    for (const ArtNet::Node& n : nodes) lines << nodeLine(n);
    return lines.join(QLatin1Char('\n'));
}

QString OutputPillTexts::confirmTitle() { return QStringLiteral("Start sending DMX?"); }

QString OutputPillTexts::universesPhrase(const std::vector<UniverseRoute>& routes) {
    // Only exactly one route is named by number: universe 3 alone gives "universe 3". None or
    // several give the general phrase, which keeps confirmMessage's sentence grammatical.
    if (routes.size() == 1) return QStringLiteral("universe ") + QString::number(routes.front().universe);
    return QStringLiteral("these universes");
}

QString OutputPillTexts::confirmMessage(const std::vector<UniverseRoute>& routes) {
    return QStringLiteral("The lights will follow this computer. If another console is already driving ") +
           universesPhrase(routes) + QStringLiteral(", the two will fight — pause it there first.");
}

QString OutputPillTexts::confirmButton() { return QStringLiteral("Send DMX"); }

}  // namespace lumora
