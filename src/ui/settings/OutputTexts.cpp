/*
 * Turns output settings and DMX status into operator text, and typed or stepped input back into
 * settings. The edits take an OutputSettings by value and return the changed one, so the caller's
 * own stays as it was until it stores the result, even when adding a universe is refused by an
 * exception. The rest are pure functions of their arguments, with no shared state and no required
 * order of calls.
 */
#include "ui/settings/OutputTexts.h"

#include <algorithm>
#include <cmath>

#include <arpa/inet.h>

#include <QStringList>

#include "model/show/UniverseRoute.h"

namespace lumora {

// Splits as 7, 4 and 4 bits, with bit 15 dropped: 0x1234 gives net 18, sub 3, uni 4.
ArtNetAddressParts ArtNetAddressParts::of(uint16_t a) {
    return {(a & 0x7FFF) >> 8, (a >> 4) & 0xF, a & 0xF};
}

// A net out of range is clamped, not wrapped: 200 becomes 127. The low byte holding sub and uni
// passes through, so net 5 on 0x0034 gives 0x0534.
uint16_t ArtNetAddressParts::withNet(uint16_t a, int net) {
    return uint16_t(((std::clamp(net, 0, 127) << 8) & 0x7FFF) | (a & 0xFF));
}

// 0x7F0F clears the old sub nibble together with bit 15 before the new one is put in.
uint16_t ArtNetAddressParts::withSub(uint16_t a, int sub) {
    return uint16_t((a & 0x7F0F) | ((std::clamp(sub, 0, 15) << 4) & 0xFF));
}

uint16_t ArtNetAddressParts::withUni(uint16_t a, int uni) {
    return uint16_t((std::clamp(uni, 0, 15) & 0xF) | (a & 0x7FF0));
}

namespace {

std::optional<int> largestUniverse(const OutputSettings& settings) {
    // On an empty list max_element returns end(), which must not be dereferenced.
    if (settings.universes.empty()) return std::nullopt;
    return std::max_element(settings.universes.begin(), settings.universes.end(),
                            [](const UniverseRoute& a, const UniverseRoute& b) { return a.universe < b.universe; })
        ->universe;
}

}  // namespace

// Gaps are not filled: universes 1, 2 and 5 give 6. If the stored numbers are all negative the
// result is still 1.
int nextUniverseNumber(const OutputSettings& settings) {
    const auto largest = largestUniverse(settings);
    if (!largest) return 1;
    // Past the largest int there is nothing to add anyway (and adding is refused long before).
    return *largest == INT32_MAX ? INT32_MAX : std::max(*largest + 1, 1);
}

OutputSettings withAddedUniverse(OutputSettings settings) {
    // The new route's Art-Net address is its number − 1 in 15 bits; sACN would reach 63999.
    const int lastArtNet = UniverseRoute::maxArtNetAddress + 1;
    // Checked before anything is appended, because a number past this limit would have no Art-Net
    // address of its own.
    if (const auto largest = largestUniverse(settings); largest && *largest >= lastArtNet)
        throw OutputSettingsRefusal(QStringLiteral("No universe can be added after %1: Art-Net reaches universe %2 at most.")
                                        .arg(*largest)
                                        .arg(lastArtNet));
    settings.universes.push_back(UniverseRoute(nextUniverseNumber(settings)));
    return settings;
}

UnicastEntry readUnicastTarget(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    // inet_pton takes exactly four decimal parts; inet_aton would take "10.0.0" or "10" too.
    in_addr parsed{};
    const QByteArray text = trimmed.toLatin1();
    // toLatin1 replaces characters it can't hold, so comparing the round trip with the input
    // rejects them; inet_pton turns down the other non-digits.
    const bool ascii = QString::fromLatin1(text) == trimmed;
    if (!ascii || inet_pton(AF_INET, text.constData(), &parsed) != 1) return {UnicastEntry::Kind::invalid, {}};
    return {UnicastEntry::Kind::address, trimmed};
}

QString invalidTargetSentence(const QString& typed) {
    return QStringLiteral("“%1” is not an IPv4 address such as 10.0.0.5; nothing was changed.").arg(typed.trimmed());
}

// The route's own universe number is the key, so this can't renumber a universe. Later duplicates
// stay as they are.
OutputSettings withRoute(OutputSettings settings, const UniverseRoute& route) {
    for (UniverseRoute& r : settings.universes)
        if (r.universe == route.universe) {
            r = route;
            break;
        }
    return settings;
}

OutputSettings withoutUniverse(OutputSettings settings, int universe) {
    std::erase_if(settings.universes, [universe](const UniverseRoute& r) { return r.universe == universe; });
    return settings;
}

namespace output_texts {

QString frameRate(double hertz) {
    // Besides NaN and infinity this drops huge rates, which keeps the cast to int64_t in range.
    // The fraction is cut, not rounded: 29.97 reads "29 Hz".
    if (!std::isfinite(hertz) || std::abs(hertz) > 1e9) return {};
    return QString::number(int64_t(std::trunc(hertz))) + QStringLiteral(" Hz");
}

int frameRateSliderValue(double hertz) {
    // NaN has to go first, since clamp would pass it on to lround, which has no defined result for
    // it. Infinities clamp to 20 or 44.
    if (std::isnan(hertz)) return 40;
    return int(std::lround(std::clamp(hertz, 20.0, 44.0)));
}

QString interfaceEntry(const QString& name, const QString& address) { return name + QStringLiteral(" · ") + address; }

QString universeHeading(int universe) { return QStringLiteral("Universe ") + QString::number(universe); }

QString nodeTitle(const ArtNet::Node& node) {
    const QString name = node.shortName.isEmpty() ? node.longName : node.shortName;
    return name + QStringLiteral(" — ") + node.ip;
}

// Splits each port value like ArtNetAddressParts::of, so 0x0123 reads "1:2:3".
QString nodeDetail(const ArtNet::Node& node) {
    QStringList outputs;
    for (const ArtNet::PortAddress& port : node.outputs) {
        const uint16_t v = port.value;
        outputs << QStringLiteral("%1:%2:%3").arg((v >> 8) & 0x7F).arg((v >> 4) & 0xF).arg(v & 0xF);
    }
    QString text = QStringLiteral("Outputs ") + outputs.join(QStringLiteral(", "));
    if (!node.report.isEmpty()) text += QStringLiteral(" · ") + node.report;
    return text;
}

QString portLine(const DMXOutput::Status& status) {
    return QStringLiteral("Port 6454 ") + (status.artNetPort ? QStringLiteral("open") : QStringLiteral("in use by another app")) +
           QStringLiteral(" · ") + QString::number(status.packetsSent) + QStringLiteral(" packets sent");
}

}  // namespace output_texts
}  // namespace lumora
