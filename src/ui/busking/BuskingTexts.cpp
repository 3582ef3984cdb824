/*
 * Turns busking state into the sentences the window shows, and holds the small rules for drafts,
 * typed messages and edits. The functions keep no state: they read the show through a const store
 * and return text, a value, or nothing when there is nothing to say. The setters for a draft's
 * mode and kind are the exception, as they change the draft or target passed in. Typed numbers and
 * channels are converted here from the way people count to the zero-based values in a message, and
 * shownNumber goes the other way for numbers.
 */
#include "ui/busking/BuskingTexts.h"

#include <algorithm>
#include <cmath>

#include "model/busking/BuskTexts.h"
#include "store/ShowStore.h"

namespace lumora::buskview {

QString nothingHeardText() { return QStringLiteral("Nothing yet — press a key or move a fader to see what it is."); }

QString sourcesLine(const std::vector<QString>& sources, bool midiRuns) {
    // Stopped MIDI wins over the list: even if names are passed in, they are not shown.
    if (!midiRuns || sources.empty()) return busk::noMidiSourcesText(midiRuns);
    QStringList names(sources.begin(), sources.end());
    return QStringLiteral("From ") + names.join(QStringLiteral(", "));
}

std::optional<QString> destinationLine(const std::optional<QString>& destination) {
    if (!destination) return std::nullopt;
    return QStringLiteral("Programs on this computer can send to the MIDI output “") + *destination + QStringLiteral("”.");
}

QString padsLine(const std::vector<MidiFeedbackOutput>& outputs, const std::vector<QString>& present) {
    QStringList lit;
    // An output counts only if its style is not off and its name is among those present. One that
    // is set up but unplugged is left out, and if none remain the line points to the settings
    // instead.
    for (const MidiFeedbackOutput& o : outputs)
        if (o.style != MidiFeedbackStyle::off && std::find(present.begin(), present.end(), o.destination) != present.end())
            lit << o.destination;
    if (lit.isEmpty()) return QStringLiteral("Settings ▸ Tempo & MIDI can light a controller’s pads to match what they do.");
    return QStringLiteral("Lighting the pads on ") + lit.join(QStringLiteral(", ")) + QStringLiteral(" to match.");
}

QString heardAgo(Date at, Date now) {
    // A time later than now, as after a clock change, counts as zero and reads “now” rather than a
    // negative age.
    const double seconds = std::max(0.0, now.seconds - at.seconds);
    if (seconds < 1) return QStringLiteral("now");
    if (seconds < 60) return QStringLiteral("%1 s ago").arg(int(seconds));
    // The division is cut, not rounded: 119 seconds reads “1 min ago”, and 3599 seconds still
    // reads “59 min ago”.
    if (seconds < 3600) return QStringLiteral("%1 min ago").arg(int(seconds / 60));
    if (seconds < 86400) return QStringLiteral("%1 h ago").arg(int(seconds / 3600));
    const int days = int(seconds / 86400);
    return days == 1 ? QStringLiteral("1 day ago") : QStringLiteral("%1 days ago").arg(days);
}

std::optional<QString> kindHelp(DraftKind kind) {
    switch (kind) {
        // Color gets no help line from here; valueHelp has the sentences about what a color does
        // with its value.
        case DraftKind::color: return std::nullopt;
        case DraftKind::level: return QStringLiteral("A key sets the level above. A fader or knob sets the level as it moves instead.");
        case DraftKind::flash: return QStringLiteral("Full while the key is held; let go and each fixture goes back to where it was.");
        case DraftKind::strobe:
            return QStringLiteral("A key turns strobe on at this rate, and off again. A fader sets the rate instead — the bottom is off.");
        case DraftKind::pick: return QStringLiteral("For the fixtures of this type among the ones it acts on, as the inspector’s picks.");
        case DraftKind::select: return QStringLiteral("Makes them the selection, so the next key on “selected” plays them.");
        case DraftKind::effect: return QStringLiteral("The same key again takes the effect off.");
        case DraftKind::liveChangeTime: return QStringLiteral("Needs a fader or knob: bottom is instant, top is 30 seconds.");
        case DraftKind::grandMaster: return QStringLiteral("Needs a fader or knob.");
    }
    return std::nullopt;
}

std::vector<BuskValue> valuesOffered(BuskDraft::ColorMode mode) {
    // Sweep is a position along a gradient, so only the gradient mode offers it.
    if (mode == BuskDraft::ColorMode::gradient) return {BuskValue::level, BuskValue::mix, BuskValue::sweep};
    return {BuskValue::level, BuskValue::mix};
}

QString valueName(BuskValue value) {
    switch (value) {
        case BuskValue::level: return QStringLiteral("Level");
        case BuskValue::mix: return QStringLiteral("Mix");
        case BuskValue::sweep: return QStringLiteral("Sweep");
    }
    return {};
}

QString valueHelp(std::optional<BuskValue> value) {
    // No value means the mapping does not follow the message's 0–127, so the help describes a
    // plain key or button.
    if (!value) return QStringLiteral("A key or button turns them this, and brings them up if they’re dark.");
    switch (*value) {
        case BuskValue::level:
            return QStringLiteral("0–127 is how bright: 64 is 50%. A fader or a program sets it at every step; a key by how hard it’s played.");
        case BuskValue::mix:
            return QStringLiteral("0–127 is how much of it, added to the other colors mixing on the same fixtures, so red, green and "
                                  "blue make any color. Their level stays its own. A key adds it while it’s held.");
        case BuskValue::sweep:
            return QStringLiteral("0–127 is how far along the gradient, the same color on every fixture: 0 its first, 127 its last. "
                                  "Their level stays its own.");
    }
    return {};
}

void setDraftMode(BuskDraft& draft, BuskDraft::ColorMode mode) {
    draft.mode = mode;
    const auto offered = valuesOffered(mode);
    // Going from a gradient with sweep to another mode clears the value, while level and mix
    // survive every change of mode. Set the mode through here, or a draft can keep a sweep its
    // mode does not offer.
    if (draft.value && std::find(offered.begin(), offered.end(), *draft.value) == offered.end()) draft.value.reset();
}

void setDraftKind(BuskDraft& draft, BuskTarget& target, DraftKind kind) {
    draft.kind = kind;
    // Only the pair of select and selection is altered; any other target stays when the kind
    // changes. The target is not restored if the kind is changed back. editedMapping applies the
    // same rule to stored mappings.
    if (kind == DraftKind::select && std::holds_alternative<BuskTarget::Selection>(target.value))
        target = BuskTarget{BuskTarget::All{}};
}

// The live change time and the grand master are the two kinds without fixtures to act on.
bool actsOnFixtures(DraftKind kind) { return kind != DraftKind::liveChangeTime && kind != DraftKind::grandMaster; }

const std::vector<LightEffect::Kind>& effectKinds() {
    using K = LightEffect::Kind;
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid. A kind added to the enum must be added here too, as well as to effectSymbol.
    static const std::vector<K> kinds{K::dimmer, K::colorStep, K::colorFade, K::rainbow, K::strobeHit,
                                      K::circle, K::panSweep,  K::tiltSweep, K::position};
    return kinds;
}

QString effectMenuText(LightEffect::Kind kind) { return label(kind); }

QString effectSymbol(LightEffect::Kind kind) {
    using K = LightEffect::Kind;
    switch (kind) {
        case K::dimmer: return QStringLiteral("waveform.path");
        case K::colorStep: return QStringLiteral("square.stack.3d.forward.dottedline");
        case K::colorFade: return QStringLiteral("paintpalette");
        case K::rainbow: return QStringLiteral("rainbow");
        case K::strobeHit: return QStringLiteral("bolt.fill");
        case K::circle: return QStringLiteral("circle.dotted");
        case K::panSweep: return QStringLiteral("arrow.left.and.right");
        case K::tiltSweep: return QStringLiteral("arrow.up.and.down");
        case K::position: return QStringLiteral("scribble.variable");
    }
    // A kind without a case above gives an empty name.
    return {};
}

QString learnHint(const ShowStore& store, const BuskAction& action, const BuskTarget& target, DraftKind kind) {
    // No message exists yet to tell a key from a fader, so the wording is chosen from the draft.
    // The two kinds that need a fader, and a color, white or gradient that takes a value, are
    // worded as for a controller; the rest as for a key.
    bool controller = kind == DraftKind::liveChangeTime || kind == DraftKind::grandMaster;
    if (const auto* c = std::get_if<BuskAction::Color>(&action.value)) controller = controller || c->value.has_value();
    if (const auto* w = std::get_if<BuskAction::White>(&action.value)) controller = controller || w->value.has_value();
    if (const auto* g = std::get_if<BuskAction::Gradient>(&action.value)) controller = controller || g->value.has_value();
    return QStringLiteral("… then press a key or move a fader for “") + store.mappingText(action, target, controller) +
           QStringLiteral("”");
}

bool isNewMappingLearning(const std::optional<BuskLearning>& learning) {
    if (!learning) return false;
    const auto* one = std::get_if<BuskLearning::One>(&learning->value);
    // A learning of one mapping that names another to replace belongs to that mapping's row, which
    // isRelearning tests. The quick maps' learnings are not of this alternative, so they give
    // false as well.
    return one && !one->replacing;
}

int shownNumber(const MidiMessage& message) {
    // Program 0 in the message shows as 1; notes and controllers show as they are. typedNumber
    // takes the same 1 off again, so the two must change together.
    return message.number + (message.kind == MidiMessage::Kind::programChange ? 1 : 0);
}

namespace {

std::optional<double> typedValue(const QString& text) {
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    // Conversion to double accepts words such as “nan” and “inf”, so they are refused here. A NaN
    // would pass the range checks of the callers, since every comparison with it is false, and
    // then be cast to int.
    if (!ok || !std::isfinite(x)) return std::nullopt;
    return x;
}

}  // namespace

std::variant<int, QString> typedNumber(MidiMessage::Kind kind, const QString& text) {
    const int offset = kind == MidiMessage::Kind::programChange ? 1 : 0;
    const QString rule = kind == MidiMessage::Kind::programChange ? QStringLiteral("A program is 1 to 128.")
                         : kind == MidiMessage::Kind::note      ? QStringLiteral("A note is 0 to 127.")
                                                                : QStringLiteral("A controller is 0 to 127.");
    const std::optional<double> x = typedValue(text);
    // The range is checked on the typed value, before the fraction is cut. For a program “128.9”
    // passes and becomes 127, while “0.9” is refused; for a note “-0.5” is refused rather than cut
    // to 0.
    if (!x || *x < offset || *x >= offset + 128) return rule;
    return int(std::trunc(*x)) - offset;
}

std::variant<int, QString> typedChannel(const QString& text) {
    const std::optional<double> x = typedValue(text);
    // The upper bound is 17, not 16, because the fraction is cut afterwards: “16.5” is channel 16,
    // kept as 15.
    if (!x || *x < 1 || *x >= 17) return QStringLiteral("A MIDI channel is 1 to 16.");
    return int(std::trunc(*x)) - 1;
}

bool inMidiRange(const MidiMessage& message) {
    // Both fields are tested as they are kept, from zero, so channel 16 is 15 here and program 128
    // is 127.
    return message.channel >= 0 && message.channel <= 15 && message.number >= 0 && message.number <= 127;
}

std::optional<QString> messageWarning(const ShowStore& store, const MidiMessage& message, const BuskAction& action,
                                      const std::optional<QUuid>& mapping) {
    // The refusal comes first: a message the action cannot take would not be taken over from its
    // present use, so that use is not mentioned.
    if (!busk::accepts(action, message.kind)) return busk::refusal(action);
    const std::optional<QString> use = store.messageUse(message, mapping);
    if (!use) return std::nullopt;
    return message.shortLabel() + QStringLiteral(" is “") + *use + QStringLiteral("” now, and will stop doing that.");
}

QString kindMenuText(MidiMessage::Kind kind) {
    switch (kind) {
        case MidiMessage::Kind::controlChange: return QStringLiteral("Controller");
        case MidiMessage::Kind::note: return QStringLiteral("Note");
        case MidiMessage::Kind::programChange: return QStringLiteral("Program");
    }
    return {};
}

QString quickWaitingText(QuickSection section) {
    // Only the red, green and blue map is learned from a fader; the other two start from a key.
    return section == QuickSection::rgb ? QStringLiteral("Move the first fader…") : QStringLiteral("Press the first key…");
}

QString quickHint(QuickSection section, bool rgbLevel) {
    switch (section) {
        case QuickSection::colors: return QStringLiteral("Press the lowest key — it and the 11 above it take these colors in order");
        case QuickSection::rgb:
            // The level is the fourth fader in the row and is named only when it is part of the
            // map. The flag has no effect on the other sections.
            return QStringLiteral("Move the red fader — the next ones along are green, blue") +
                   (rgbLevel ? QStringLiteral(" and the level") : QString());
        case QuickSection::wheel:
            return QStringLiteral("Press the lowest key — it and the ones above it take the wheel’s slots in order");
    }
    return {};
}

// Each section matches its own alternative of the learning, so at most one of the three is waiting
// at a time.
bool learningIs(const std::optional<BuskLearning>& learning, QuickSection section) {
    if (!learning) return false;
    switch (section) {
        case QuickSection::colors: return std::holds_alternative<BuskLearning::Colors>(learning->value);
        case QuickSection::rgb: return std::holds_alternative<BuskLearning::Rgb>(learning->value);
        case QuickSection::wheel: return std::holds_alternative<BuskLearning::Wheel>(learning->value);
    }
    return false;
}

QString slotListText(const std::vector<Capability>& wheelSlots) {
    // Without this an empty wheel would read “0 keys: ”.
    if (wheelSlots.empty()) return {};
    QStringList labels;
    for (const Capability& c : wheelSlots) labels << c.label;
    return QStringLiteral("%1 keys: ").arg(qlonglong(wheelSlots.size())) + labels.join(QStringLiteral(", "));
}

std::vector<Capability> chosenWheelSlots(const ShowStore& store, const QString& profileID, const QString& channel) {
    const auto profile = store.show().profiles.find(profileID);
    // The profile or channel may be missing from the show, for instance when an id was chosen
    // earlier. Either case gives an empty list, for which slotListText gives an empty text.
    if (profile == store.show().profiles.end()) return {};
    const auto c = profile->second.channels.find(channel);
    if (c == profile->second.channels.end()) return {};
    return busk::wheelSlots(c->second);
}

std::optional<QString> planText(const ShowStore& store, const std::optional<std::vector<BuskMapping>>& plan) {
    // No plan and an empty plan differ: the first gives no text at all, the second an empty
    // string.
    if (!plan) return std::nullopt;
    QStringList lines;
    for (const BuskMapping& m : *plan)
        lines << m.message.shortLabel() + QStringLiteral(" ") +
                     store.mappingText(m.action, m.target, m.message.kind == MidiMessage::Kind::controlChange);
    return lines.join(QLatin1Char('\n'));
}

QString noRoomText() { return QStringLiteral("No room for the rest above it."); }

QString spreadText(BuskSpread spread) {
    return spread == BuskSpread::controllers ? QStringLiteral("Controllers in a row") : QStringLiteral("MIDI channels in a row");
}

QString noMappingsText() { return QStringLiteral("None yet."); }

QString removeAllTitle(size_t count) { return QStringLiteral("Remove all %1 busking mappings?").arg(qlonglong(count)); }

QString removeAllMessage() {
    return QStringLiteral("Keys and faders go back to doing nothing. Triggers (scenes, Tap, Blackout) stay.");
}

QString rowSummary(const ShowStore& store, const BuskMapping& mapping) {
    return store.mappingText(mapping.action, mapping.target, mapping.message.kind == MidiMessage::Kind::controlChange);
}

QString rowLabel(const BuskMapping& mapping) {
    // Names the action alone, where rowSummary also takes the target into account. Both let a
    // controller message choose the wording.
    return busk::label(mapping.action, mapping.message.kind == MidiMessage::Kind::controlChange);
}

bool isRelearning(const std::optional<BuskLearning>& learning, const QUuid& mapping) {
    if (!learning) return false;
    const auto* one = std::get_if<BuskLearning::One>(&learning->value);
    // A learning with nothing to replace holds an empty optional, which equals no id, so a new
    // mapping being learned never marks a row.
    return one && one->replacing == mapping;
}

std::optional<BuskMapping> editedMapping(const BuskMapping& stored, const std::optional<BuskAction>& made) {
    // Nothing is stored for an unfinished draft, for an action equal to the stored one, or for one
    // the mapping's message cannot drive. Only the last has something to explain, which
    // editorRefusal does.
    if (!made || *made == stored.action || !busk::accepts(*made, stored.message.kind)) return std::nullopt;
    // Starting from a copy keeps the id and the message, so the edit changes what the key does and
    // not which key it is.
    BuskMapping copy = stored;
    copy.action = *made;
    if (std::holds_alternative<BuskAction::Select>(made->value) &&
        std::holds_alternative<BuskTarget::Selection>(copy.target.value))
        copy.target = BuskTarget{BuskTarget::All{}};
    return copy;
}

std::optional<QString> editorRefusal(const BuskMapping& stored, const std::optional<BuskAction>& made) {
    // Uses the same acceptance test as editedMapping, so a sentence appears exactly when a
    // finished action is turned down for its message kind.
    if (!made || busk::accepts(*made, stored.message.kind)) return std::nullopt;
    return busk::refusal(*made) + QStringLiteral(", so it still does what it did.");
}

bool paints(const BuskAction& action) {
    // The three actions that carry a color, and the same three whose optional value learnHint
    // looks at.
    return std::holds_alternative<BuskAction::Color>(action.value) || std::holds_alternative<BuskAction::White>(action.value) ||
           std::holds_alternative<BuskAction::Gradient>(action.value);
}

}  // namespace lumora::buskview
