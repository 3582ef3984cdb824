#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "model/busking/BuskDraft.h"
#include "model/busking/BuskLearning.h"
#include "model/busking/BuskMapping.h"
#include "model/busking/MidiFeedbackOutput.h"
#include "model/busking/MidiMessage.h"
#include "model/core/Date.h"
#include "model/rig/Capability.h"

namespace lumora {

class ShowStore;

// The busking window's words and the small rules its views follow, apart from the widgets.
namespace buskview {

// --- Last heard ---
QString nothingHeardText();
// "From A, B", or that nothing is connected; or, when MIDI itself cannot run, that.
QString sourcesLine(const std::vector<QString>& sources, bool midiRuns = true);
std::optional<QString> destinationLine(const std::optional<QString>& destination);
// The outputs lit now: styled and plugged in, in the show's order.
QString padsLine(const std::vector<MidiFeedbackOutput>& outputs, const std::vector<QString>& present);
// "now", "12 s ago", "3 min ago", "2 h ago", "4 days ago".
QString heardAgo(Date at, Date now);

// --- The draft's options ---
std::optional<QString> kindHelp(DraftKind kind);
std::vector<BuskValue> valuesOffered(BuskDraft::ColorMode mode);
QString valueName(BuskValue value);
QString valueHelp(std::optional<BuskValue> value);
// Changes the mode, dropping a value the new mode does not offer.
void setDraftMode(BuskDraft& draft, BuskDraft::ColorMode mode);
// Changes the kind; a select mapping on the selection would change nothing, so it takes everything.
void setDraftKind(BuskDraft& draft, BuskTarget& target, DraftKind kind);
bool actsOnFixtures(DraftKind kind);
QString effectMenuText(LightEffect::Kind kind);
QString effectSymbol(LightEffect::Kind kind);
const std::vector<LightEffect::Kind>& effectKinds();

// --- New mapping ---
// The hint after Learn: "… then press a key or move a fader for “Red on selected”".
QString learnHint(const ShowStore& store, const BuskAction& action, const BuskTarget& target, DraftKind kind);
bool isNewMappingLearning(const std::optional<BuskLearning>& learning);

// --- Typed messages ---
// The number as the field shows it: programs are counted from 1.
int shownNumber(const MidiMessage& message);
// A typed number or channel as MIDI keeps it, or the sentence why not. Nothing outside MIDI's
// range is taken: a wrapped number would be another key on the wire.
std::variant<int, QString> typedNumber(MidiMessage::Kind kind, const QString& text);
std::variant<int, QString> typedChannel(const QString& text);
bool inMidiRange(const MidiMessage& message);
// The amber line under a typed message: why the action cannot take it, or what it does now.
std::optional<QString> messageWarning(const ShowStore& store, const MidiMessage& message, const BuskAction& action,
                                      const std::optional<QUuid>& mapping);
QString kindMenuText(MidiMessage::Kind kind);

// --- Quick maps ---
enum class QuickSection { colors, rgb, wheel };
QString quickWaitingText(QuickSection section);
QString quickHint(QuickSection section, bool rgbLevel);
bool learningIs(const std::optional<BuskLearning>& learning, QuickSection section);
// "3 keys: Open, Stars, Dots"; empty without slots.
QString slotListText(const std::vector<Capability>& wheelSlots);
std::vector<Capability> chosenWheelSlots(const ShowStore& store, const QString& profileID, const QString& channel);
// One line per planned mapping; none: there is no room.
std::optional<QString> planText(const ShowStore& store, const std::optional<std::vector<BuskMapping>>& plan);
QString noRoomText();
QString spreadText(BuskSpread spread);

// --- The mappings list ---
QString noMappingsText();
QString removeAllTitle(size_t count);
QString removeAllMessage();
QString rowSummary(const ShowStore& store, const BuskMapping& mapping);
QString rowLabel(const BuskMapping& mapping);
// Whether the row's learning is the re-learning of this mapping.
bool isRelearning(const std::optional<BuskLearning>& learning, const QUuid& mapping);

// --- The mapping editor ---
// What the editor stores after a change of its draft; none: nothing changes.
std::optional<BuskMapping> editedMapping(const BuskMapping& stored, const std::optional<BuskAction>& made);
std::optional<QString> editorRefusal(const BuskMapping& stored, const std::optional<BuskAction>& made);
bool paints(const BuskAction& action);

}  // namespace buskview
}  // namespace lumora
