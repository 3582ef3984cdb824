#pragma once

#include <QString>
#include <QStringList>

#include "model/rig/FixtureProfile.h"

// What the chart review sheet shows and how its edits change the profile under review.
namespace lumora::ChartReviewRules {

// Warnings shown in full; the rest are counted.
inline constexpr int kShownWarnings = 8;

QString title();
QString sourceLine(const QString& source);
// "• " and each of the first eight warnings, then "and 3 more" for the rest.
QStringList warningLines(const QStringList& warnings);
// A mode in the picker: "Standard · 12ch".
QString modeEntry(const FixtureProfile::ModeDef& mode);
// "3 modes · 14 channels": the channels of the profile, not of one mode.
QString footer(const FixtureProfile& profile);
// "fine byte of Pan", "cell 4 · 3 ranges", "0–255".
QString rangeSummary(const ChannelDef& channel);
// One capability a line: "0–9 Open".
QString rangeHelp(const ChannelDef& channel);
// The model, blanks and tabs trimmed, is not empty.
bool canSave(const FixtureProfile& profile);

// The channel under `oldName` renamed to `typed` (blanks and tabs trimmed) with every fine link and
// mode slot that named it; false, and nothing changed, for an empty name, the same name or one
// another channel has.
bool rename(FixtureProfile& profile, const QString& oldName, const QString& typed);
// The channel's meaning alone: ranges, default and fine link stay.
void setFunction(FixtureProfile& profile, const QString& channel, ChannelFunction function);

}  // namespace lumora::ChartReviewRules
