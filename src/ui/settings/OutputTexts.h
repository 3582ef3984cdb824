#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QString>

#include "dmx/ArtNet.h"
#include "dmx/DMXOutput.h"
#include "model/show/OutputSettings.h"

namespace lumora {

// Why a change of the output settings was refused; what() is the operator's sentence.
class OutputSettingsRefusal : public std::runtime_error {
public:
    explicit OutputSettingsRefusal(const QString& sentence) : std::runtime_error(sentence.toStdString()) {}
    QString sentence() const { return QString::fromStdString(what()); }
};

// The three parts of a route's 15-bit Art-Net port address, as the steppers show them.
struct ArtNetAddressParts {
    int net = 0;  // 0 to 127
    int sub = 0;  // 0 to 15
    int uni = 0;  // 0 to 15
    bool operator==(const ArtNetAddressParts&) const = default;

    static ArtNetAddressParts of(uint16_t address);
    // Each keeps the other two parts and never sets bit 15.
    static uint16_t withNet(uint16_t address, int net);
    static uint16_t withSub(uint16_t address, int sub);
    static uint16_t withUni(uint16_t address, int uni);
};

// "Add universe": the largest universe plus 1 (1 for none) appended with its default route.
// Refused past what the protocols can address: throws OutputSettingsRefusal.
OutputSettings withAddedUniverse(OutputSettings settings);
int nextUniverseNumber(const OutputSettings& settings);

// A unicast target as typed: blank means broadcast (or multicast), anything else must be a
// dotted quad, taken trimmed. Names are never looked up.
struct UnicastEntry {
    enum class Kind { blank, address, invalid };
    Kind kind = Kind::blank;
    QString address;  // the trimmed dotted quad for `address`
    bool operator==(const UnicastEntry&) const = default;
};
UnicastEntry readUnicastTarget(const QString& typed);
QString invalidTargetSentence(const QString& typed);

// Replaces the first route of the universe (none: nothing); removes every route of it.
OutputSettings withRoute(OutputSettings settings, const UniverseRoute& route);
OutputSettings withoutUniverse(OutputSettings settings, int universe);

namespace output_texts {

// The frame rate's whole part and " Hz"; empty for a rate that is not a number.
QString frameRate(double hertz);
// The slider's position for a rate: the nearer end outside 20 to 44, 40 for one not a number.
int frameRateSliderValue(double hertz);
QString interfaceEntry(const QString& name, const QString& address);
QString universeHeading(int universe);
// "OLA peer — 10.0.0.5", by the long name when the short one is empty.
QString nodeTitle(const ArtNet::Node& node);
// "Outputs 0:0:0, 0:0:1" and " · " and the report when there is one.
QString nodeDetail(const ArtNet::Node& node);
QString portLine(const DMXOutput::Status& status);

inline const QString sendDMXHelp =
    QStringLiteral("Off until you turn it on — if another console already drives these universes, the two will fight.");
inline const QString broadcastTip = QStringLiteral("A node's IP to send to it alone; empty broadcasts on the network");
inline const QString findNodesHelp =
    QStringLiteral("Sends an ArtPoll — nodes answer with their name and universes. Changes nothing on them.");
inline const QString noNodes = QStringLiteral("No nodes heard yet.");

}  // namespace output_texts
}  // namespace lumora
