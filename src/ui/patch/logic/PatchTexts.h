#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <QString>

#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"
#include "store/RigRecords.h"

namespace lumora::patch {

// The colour a line of the patch window is drawn in.
enum class Tone { primary, muted, amber, green, red };

struct ToneText {
    QString text;
    Tone tone = Tone::muted;
    bool operator==(const ToneText&) const = default;
};

// The sort menu's explanation of each order.
QString sortSentence(PatchSort sort);
// The sort menu's tooltip: the order's sentence and why dragging renumbers only by number.
QString sortTooltip(PatchSort sort);
// The hint beside the sort menu and its tooltip.
ToneText dragHint(PatchSort sort);
QString dragHintTooltip(PatchSort sort);

// "Two fixtures share universe 1 slots 1, 2, …" from the engine's shared slots; none when none.
std::optional<QString> overlapWarning(const std::map<int, std::set<int>>& overlaps);
// What a duplicate that left `shortfall` sources without a copy says; none when all found room.
std::optional<QString> duplicateNote(int shortfall);
QString footerHint();

// The footer line: the overlap warning, else the note made for this very selection, else the hint.
struct DuplicateNote {
    QString text;
    std::set<QUuid> selection;
    bool operator==(const DuplicateNote&) const = default;
};
ToneText footerMessage(const std::optional<QString>& overlap, const std::optional<DuplicateNote>& note,
                       const std::set<QUuid>& selection);

QString duplicateTooltip(int count);
QString duplicateTitle(int count);
QString removeTitle(int count);
QString enabledTooltip(bool held);
// "Line Up with the Room…" is for one fixture whose profile the show holds and that can move.
bool offersLineUp(const FixtureProfile* profile);

// "Standard · 12ch", or the name alone when it already holds the slot count.
QString modeLabel(const FixtureProfile::ModeDef& mode);
// "Maker Model", or the profile id when the show lacks the profile.
QString typeText(const PatchedFixture& fixture, const FixtureProfile* profile);
// The last slot the fixture takes, with its footprint (1 without profile or mode).
int footprintOf(const PatchedFixture& fixture, const FixtureProfile* profile);

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<qint64> readWholeNumber(const QString& text);
// A start address typed into the table: a whole number from 1 to 512.
std::optional<int> readAddress(const QString& text);
// A typed text as a sentence quotes it, blanks and all, cut short when long: “abc”.
QString quotedEntry(const QString& text);
// Why a start address typed into the table is not stored (said beside the cell); none when it reads.
std::optional<QString> addressRefusal(const QString& text);
// Why a universe typed into a stepper is not taken; none from 1 to 64.
std::optional<QString> universeRefusal(qint64 universe);
// Why a typed angle or length is not stored: `what` names the kind of number with an example
// ("an angle such as 90"); none when `read` holds a finite number.
std::optional<QString> typedRefusal(const QString& text, const std::optional<double>& read, const QString& what);
// A number field's reading: a decimal comma allowed, then the C reading of a double, no blanks.
std::optional<double> readDecimal(const QString& text);
// Fixed-point with `digits` decimals, as %.Nf writes it.
QString formatFixed(double value, int digits);

// What committing a typed field does: the number to store (none: store nothing) and the text shown.
struct Commit {
    std::optional<double> store;
    QString shown;
    bool operator==(const Commit&) const = default;
};
template <class Format, class Parse>
Commit commitTyped(const QString& text, double value, Format format, Parse parse) {
    if (text == format(value)) return {std::nullopt, format(value)};
    const std::optional<double> read = parse(text);
    if (read && std::isfinite(*read) && std::abs(*read - value) > 1e-9) return {*read, format(*read)};
    return {std::nullopt, format(value)};
}

// 450 → 90, −90 → 270.
double wrapRotation(double degrees);
// 270 → −90, −180 → 180.
double wrapRoll(double degrees);

// The address cell of a follower: its tooltip, naming the leader twice.
QString sharedAddressTooltip(const PatchedFixture& leader);
QString addLampTitle(int count);
QString giveOwnTitle(int followers);
// "Put on One Address" is offered for two or more chosen fixtures in two or more address groups.
bool offersOneAddress(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& fixtures);
// The chosen fixtures that follow another, whatever their leader.
std::set<QUuid> chosenFollowers(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& fixtures);

}  // namespace lumora::patch
