/*
 * Builds fixture profiles in memory from nested calls, so a test can state a rig in a few lines.
 * channel makes the base definition, and the helpers around it take a definition by value, change
 * one field and return it, so they can be stacked in any order. profileOf then gathers the
 * channels under a single mode named "Standard".
 */
#pragma once

#include <initializer_list>
#include <optional>
#include <vector>

#include <QString>

#include "model/rig/FixtureProfile.h"

// Small profiles written out in the tests, one channel list per fixture type.
namespace lumora::test {

using F = ChannelFunction;
using Kind = Capability::Kind;

inline ChannelDef channel(const char* name, ChannelFunction function, std::vector<Capability> capabilities = {}) {
    ChannelDef c;
    c.name = QString::fromUtf8(name);
    c.function = function;
    c.capabilities = std::move(capabilities);
    return c;
}

// The link to the coarse channel is by name alone, so the text must match that channel's name
// exactly.
inline ChannelDef fine(const char* name, const char* coarse, ChannelFunction function) {
    ChannelDef c = channel(name, function);
    c.fineOf = QString::fromUtf8(coarse);
    return c;
}

inline ChannelDef inCell(ChannelDef c, int cell) {
    c.cell = cell;
    return c;
}

inline ChannelDef reversed(ChannelDef c) {
    c.reversed = true;
    return c;
}

inline Capability capability(int min, int max, Kind kind, const char* label = "") {
    Capability c;
    c.min = min;
    c.max = max;
    c.kind = kind;
    c.label = QString::fromUtf8(label);
    return c;
}

inline Capability colored(Capability c, const char* hex) {
    c.colors = {QString::fromUtf8(hex)};
    return c;
}

inline Capability fastAtMin(Capability c) {
    c.slowAtMin = false;
    return c;
}

// A profile whose one mode lists the channels in order; `entries` overrides the mode's entries,
// with nullopt for an empty slot.
inline FixtureProfile profileOf(std::vector<ChannelDef> channels,
                                std::optional<std::vector<std::optional<QString>>> entries = std::nullopt) {
    // All profiles made here share the id "test"; a test that uses several gives them ids of its
    // own.
    FixtureProfile p;
    p.id = QStringLiteral("test");
    FixtureProfile::ModeDef mode;
    mode.name = QStringLiteral("Standard");
    for (const ChannelDef& c : channels) {
        // Channels are keyed by name, so a repeated name replaces the earlier definition.
        p.channels[c.name] = c;
        if (!entries) mode.channels.push_back(c.name);
    }
    if (entries) mode.channels = *entries;
    p.modes.push_back(mode);
    return p;
}

inline std::optional<QString> slot(const char* name) { return QString::fromUtf8(name); }

}  // namespace lumora::test
