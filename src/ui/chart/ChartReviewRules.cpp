/*
 * Builds the text for reviewing a fixture profile read from a chart and applies the edits made
 * there. The text functions only read what they are given, while rename and setFunction change the
 * caller's profile in place. Channels are keyed by name, and modes and fine channels refer to them
 * by that name, so a rename has to touch all three.
 */
#include "ui/chart/ChartReviewRules.h"

#include "model/core/Blanks.h"

namespace lumora::ChartReviewRules {

QString title() { return QStringLiteral("Check the fixture before saving"); }

QString sourceLine(const QString& source) {
    return QStringLiteral("Read from %1. Fix any name or meaning that's off; value ranges come along as the chart lists them.")
        .arg(source);
}

QStringList warningLines(const QStringList& warnings) {
    QStringList lines;
    for (const QString& w : warnings.mid(0, kShownWarnings)) lines << QStringLiteral("\u2022 ") + w;
    // Eleven warnings give eight bullets and then "and 3 more"; exactly eight give no such line.
    if (warnings.size() > kShownWarnings) lines << QStringLiteral("and %1 more").arg(warnings.size() - kShownWarnings);
    return lines;
}

QString modeEntry(const FixtureProfile::ModeDef& mode) {
    // The count is of slots, so a slot holding no channel name still adds to it.
    return mode.name + QStringLiteral(" \u00b7 %1ch").arg(mode.channels.size());
}

QString footer(const FixtureProfile& profile) {
    const size_t modes = profile.modes.size();
    return QStringLiteral("%1 %2 \u00b7 %3 channels")
        .arg(modes)
        .arg(modes == 1 ? QStringLiteral("mode") : QStringLiteral("modes"))
        .arg(profile.channels.size());
}

QString rangeSummary(const ChannelDef& channel) {
    if (channel.fineOf) return QStringLiteral("fine byte of ") + *channel.fineOf;
    QStringList parts;
    if (channel.cell) parts << QStringLiteral("cell %1").arg(*channel.cell);
    if (!channel.capabilities.empty()) parts << QStringLiteral("%1 ranges").arg(channel.capabilities.size());
    return parts.isEmpty() ? QStringLiteral("0\u2013255") : parts.join(QStringLiteral(" \u00b7 "));
}

QString rangeHelp(const ChannelDef& channel) {
    QStringList lines;
    for (const Capability& c : channel.capabilities) lines << QStringLiteral("%1\u2013%2 ").arg(c.min).arg(c.max) + c.label;
    return lines.join(u'\n');
}

bool canSave(const FixtureProfile& profile) { return !trimBlanks(profile.model).isEmpty(); }

bool rename(FixtureProfile& profile, const QString& oldName, const QString& typed) {
    const QString name = trimBlanks(typed).toString();
    // The refusals here and just below come before the first change, which is what leaves a
    // refused profile untouched.
    if (name.isEmpty() || name == oldName || profile.channels.count(name)) return false;
    const auto found = profile.channels.find(oldName);
    if (found == profile.channels.end()) return false;
    // The definition is moved out before the erase destroys its entry, then stored under the new
    // key.
    ChannelDef channel = std::move(found->second);
    profile.channels.erase(found);
    channel.name = name;
    profile.channels.emplace(name, std::move(channel));
    // An empty link or slot never equals oldName, so only real references to it are rewritten.
    for (auto& [key, def] : profile.channels)
        if (def.fineOf == oldName) def.fineOf = name;
    for (FixtureProfile::ModeDef& mode : profile.modes)
        for (std::optional<QString>& slot : mode.channels)
            if (slot == oldName) slot = name;
    return true;
}

void setFunction(FixtureProfile& profile, const QString& channel, ChannelFunction function) {
    const auto found = profile.channels.find(channel);
    if (found != profile.channels.end()) found->second.function = function;
}

}  // namespace lumora::ChartReviewRules
