/*
 * Holds the patch window's wording and the small rules behind it, as free functions that keep no
 * state and don't touch the store. Some turn a sort, a count or a fixture into a title, hint or
 * tooltip. Others read typed text strictly and return nothing when it doesn't fit, and the refusal
 * functions build on those readers, so a message appears exactly when the reader or limit says no.
 * The rest format and wrap numbers, or decide from the chosen fixtures which actions apply.
 */
#include "ui/patch/logic/PatchTexts.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <QStringList>

namespace lumora::patch {

QString sortSentence(PatchSort sort) {
    switch (sort) {
    case PatchSort::number: return QStringLiteral("By fixture number.");
    case PatchSort::name: return QStringLiteral("By name, with 2 before 10.");
    case PatchSort::address: return QStringLiteral("By universe, then DMX address.");
    case PatchSort::type: return QStringLiteral("By fixture type, then mode.");
    case PatchSort::position:
        return QStringLiteral("Across the stage, from stage left (the audience\u2019s right) to stage right.");
    }
    return {};
}

QString sortTooltip(PatchSort sort) {
    return sortSentence(sort) +
           QStringLiteral(" Dragging a row renumbers only while the list is by number: in any other order, where a "
                          "row is dropped says nothing about what it should be called.");
}

ToneText dragHint(PatchSort sort) {
    if (sort == PatchSort::number) return {QStringLiteral("Drag a row to renumber"), Tone::muted};
    return {QStringLiteral("Sort by number to drag rows into a new order"), Tone::muted};
}

QString dragHintTooltip(PatchSort sort) {
    if (sort == PatchSort::number)
        return QStringLiteral("Drop a fixture where it goes: it takes that row\u2019s number and the ones between move "
                              "along one. The numbers there are stay the same, gaps included. Edit \u25B8 Undo puts "
                              "them back.");
    return QStringLiteral("Rows can be dragged into a new order only while the list is by number.");
}

// Takes shared slots by universe. Universe 1 with slots 5 and 6 gives "universe 1 slots 5, 6", and
// further universes follow after a semicolon.
std::optional<QString> overlapWarning(const std::map<int, std::set<int>>& overlaps) {
    QStringList entries;
    for (const auto& [universe, sharedSlots] : overlaps) {
        if (sharedSlots.empty()) continue;
        QStringList numbers;
        for (int slot : sharedSlots) {
            // The set is sorted, so the six lowest slots are listed and an ellipsis stands for the
            // rest.
            if (numbers.size() == 6) break;
            numbers << QString::number(slot);
        }
        QString entry = QStringLiteral("universe %1 slots %2").arg(universe).arg(numbers.join(QStringLiteral(", ")));
        if (sharedSlots.size() > 6) entry += QStringLiteral("\u2026");
        entries << entry;
    }
    if (entries.isEmpty()) return std::nullopt;
    return QStringLiteral("Two fixtures share %1 \u2014 one of them won't do what it's told.")
        .arg(entries.join(QStringLiteral("; ")));
}

// The shortfall is the number of copies that found no room; zero or less means there is nothing to
// report.
std::optional<QString> duplicateNote(int shortfall) {
    if (shortfall < 1) return std::nullopt;
    const QString copies =
        shortfall == 1 ? QStringLiteral("one more copy") : QStringLiteral("%1 more copies").arg(shortfall);
    return QStringLiteral("No universe has room for %1: every one is full.").arg(copies);
}

QString footerHint() {
    return QStringLiteral("Double-check addresses against each fixture's display. Universe numbers here map to "
                          "Art-Net/sACN in Settings \u25B8 Output.");
}

// An overlap outranks a duplicate note, and the standing hint fills in when neither applies.
ToneText footerMessage(const std::optional<QString>& overlap, const std::optional<DuplicateNote>& note,
                       const std::set<QUuid>& selection) {
    if (overlap) return {*overlap, Tone::amber};
    // The note belongs to one selection and disappears from the footer as soon as another is made.
    if (note && note->selection == selection) return {note->text, Tone::amber};
    return {footerHint(), Tone::muted};
}

QString duplicateTooltip(int count) {
    return QStringLiteral("Copies %1 beside the original: the same type, mode and mounting, the next free number, "
                          "and the next free address after its channels. Edit \u25B8 Undo takes the copies back.")
        .arg(count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

QString duplicateTitle(int count) {
    return count == 1 ? QStringLiteral("Duplicate Fixture") : QStringLiteral("Duplicate %1 Fixtures").arg(count);
}

QString removeTitle(int count) {
    return count == 1 ? QStringLiteral("Remove Fixture") : QStringLiteral("Remove %1 Fixtures").arg(count);
}

QString enabledTooltip(bool held) {
    if (held) return QStringLiteral("Disabled: dark, its DMX held, its addresses still its own. Tick to enable it again.");
    return QStringLiteral("Untick to disable it: dark, with its DMX held, keeping its addresses and its place in "
                          "every scene");
}

// Adds the channel count unless the name already contains it: "Standard" with 16 channels becomes
// "Standard · 16ch", while "16ch" stays as it is.
QString modeLabel(const FixtureProfile::ModeDef& mode) {
    const QString n = QString::number(mode.channels.size());
    if (mode.name.contains(n)) return mode.name;
    return QStringLiteral("%1 \u00B7 %2ch").arg(mode.name, n);
}

QString typeText(const PatchedFixture& fixture, const FixtureProfile* profile) {
    if (!profile) return fixture.profileID;
    return profile->manufacturer + QLatin1Char(' ') + profile->model;
}

// At least 1, even for an unknown profile, an unknown mode or a mode without channels, so that
// address + footprint - 1 never falls below the address.
int footprintOf(const PatchedFixture& fixture, const FixtureProfile* profile) {
    if (!profile) return 1;
    const FixtureProfile::ModeDef* mode = profile->mode(fixture.mode);
    return mode ? std::max<int>(1, int(mode->channels.size())) : 1;
}

// Accepts an optional sign and then ASCII digits only. Spaces, an empty text or a lone sign give
// nothing.
std::optional<qint64> readWholeNumber(const QString& text) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    // Accumulated negative, so the lowest 64-bit number reads too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds toward
        // zero, which gives the lowest value that still has room for the digit:
        // -922337203685477580 can take an 8 but not a 9.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The lowest number has no positive counterpart in 64 bits, so without a minus sign it is out
    // of range.
    if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
    return -value;
}

std::optional<int> readAddress(const QString& text) {
    const std::optional<qint64> n = readWholeNumber(text);
    if (!n || *n < 1 || *n > 512) return std::nullopt;
    return int(*n);
}

// Longer entries are cut to 23 characters plus an ellipsis, 24 in all, which keeps the message
// short.
QString quotedEntry(const QString& text) {
    return QStringLiteral("\u201C%1\u201D").arg(text.size() > 24 ? text.left(23) + QStringLiteral("\u2026") : text);
}

// Tells three failures apart: nothing typed, a whole number out of range such as 600, and text
// such as "12a" that is no whole number and is quoted back.
std::optional<QString> addressRefusal(const QString& text) {
    if (readAddress(text)) return std::nullopt;
    if (text.trimmed().isEmpty()) return QStringLiteral("Type an address from 1 to 512; nothing was changed.");
    if (const std::optional<qint64> n = readWholeNumber(text))
        return QStringLiteral("Addresses run from 1 to 512, so %1 can\u2019t be one; nothing was changed.").arg(*n);
    return quotedEntry(text) + QStringLiteral(" is not an address from 1 to 512; nothing was changed.");
}

// Takes 64 bits so that a huge entry is judged, and repeated in the message, at its real value.
std::optional<QString> universeRefusal(qint64 universe) {
    if (universe >= 1 && universe <= 64) return std::nullopt;
    return QStringLiteral("Universes run from 1 to 64, so %1 can\u2019t be one; nothing was changed.").arg(universe);
}

std::optional<QString> typedRefusal(const QString& text, const std::optional<double>& read, const QString& what) {
    // strtod also reads words such as "inf" and "nan", so a successful read must be finite too.
    if (read && std::isfinite(*read)) return std::nullopt;
    return quotedEntry(text) + QStringLiteral(" is not ") + what + QStringLiteral("; nothing was changed.");
}

// A comma counts as a decimal point: "2,5" reads as 2.5.
std::optional<double> readDecimal(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // strtod skips leading spaces by itself, so they are turned away beforehand.
    if (t.isEmpty() || t.front().isSpace() || t.back().isSpace()) return std::nullopt;
    const QByteArray bytes = t.toUtf8();
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // The whole text must be used up: "90x" stops at the x and is refused, as is text where
    // nothing was read.
    if (end != bytes.constData() + bytes.size() || end == bytes.constData()) return std::nullopt;
    return value;
}

QString formatFixed(double value, int digits) {
    // The C library's conversion: ties go to even, as %.Nf writes them.
    char text[64];
    // The digits are limited to 0 to 12, and snprintf cuts the text to fit the buffer.
    std::snprintf(text, sizeof text, "%.*f", std::clamp(digits, 0, 12), value);
    return QString::fromLatin1(text);
}

// fmod keeps the sign of its input, so negative results are moved up a turn: -90 becomes 270, and
// 450 becomes 90.
double wrapRotation(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360;
    return r;
}

// Keeps roll above -180 and up to 180, so a half turn has one form: 270 becomes -90 and -180
// becomes 180.
double wrapRoll(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    else if (r <= -180) r += 360;
    return r;
}

QString sharedAddressTooltip(const PatchedFixture& leader) {
    return QStringLiteral("On #%1 %2\u2019s address (%3/%4): another lamp on the same DMX, it does whatever #%1 does "
                          "and sends nothing of its own. Right-click \u25B8 Give Own Address to split it off.")
        .arg(leader.number)
        .arg(leader.name)
        .arg(leader.universe)
        .arg(leader.address);
}

QString addLampTitle(int count) {
    return count == 1 ? QStringLiteral("Add a Lamp on the Same Address")
                      : QStringLiteral("Add a Lamp on Each One\u2019s Address");
}

QString giveOwnTitle(int followers) {
    return followers == 1 ? QStringLiteral("Give Own Address") : QStringLiteral("Give Each Its Own Address");
}

// Counts address groups, not fixtures: a leader chosen with its two followers is one group and
// offers nothing, but adding a fixture from elsewhere makes two.
bool offersOneAddress(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& fixtures) {
    int chosen = 0;
    std::set<QUuid> groups;
    for (const PatchedFixture& f : fixtures) {
        if (!ids.contains(f.id)) continue;
        ++chosen;
        const PatchedFixture* leader = f.leader(fixtures);
        groups.insert(leader ? leader->id : f.id);
    }
    return chosen >= 2 && groups.size() >= 2;
}

// Goes by the fixture's own follows field, without looking up the leader. Ids that match no
// fixture are dropped.
std::set<QUuid> chosenFollowers(const std::set<QUuid>& ids, const std::vector<PatchedFixture>& fixtures) {
    std::set<QUuid> out;
    for (const PatchedFixture& f : fixtures)
        if (ids.contains(f.id) && f.follows) out.insert(f.id);
    return out;
}

// One moving axis is enough. InvertRole in the table model makes the same test.
bool offersLineUp(const FixtureProfile* profile) {
    return profile && (profile->physical.panRange > 0 || profile->physical.tiltRange > 0);
}

}  // namespace lumora::patch
