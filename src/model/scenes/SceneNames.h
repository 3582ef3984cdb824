#pragma once

#include <iterator>
#include <ranges>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/scenes/SceneLineageKey.h"

// The name rules shared by scenes, the controller's scene list and cue following.
namespace lumora::SceneNames {

// White space and line breaks trimmed from both ends, lower-cased; inner spaces stay.
QString normalized(const QString& name);

// False when the first name is blank; else whether both normal forms are equal.
bool matches(const QString& a, const QString& b);

// One key per name, in order, counting the earlier names of the same normal form.
std::vector<SceneLineageKey> lineageKeys(const QStringList& names);

// The text before its first " - [", trimmed of spaces and tabs only, lower-cased.
QString baseName(const QString& name);

// The element whose key best stands for `wanted`: the first with the same name and occurrence;
// else the nearest occurrence below; else the nearest above; earlier elements win ties.
// `keyOf` gives an element's key as an optional or a pointer. Gives end() when nothing fits.
template <std::ranges::forward_range R, class KeyOf>
std::ranges::borrowed_iterator_t<R> closestMatch(const SceneLineageKey& wanted, R&& elements, KeyOf keyOf) {
    const auto end = std::ranges::end(elements);
    if (wanted.name.isEmpty()) return end;
    auto below = end, above = end;
    int belowOccurrence = 0, aboveOccurrence = 0;
    auto exact = end;
    // One full pass, no early stop.
    for (auto it = std::ranges::begin(elements); it != end; ++it) {
        const auto& key = keyOf(*it);
        if (!key || key->name != wanted.name) continue;
        const int n = key->occurrence;
        if (n == wanted.occurrence) {
            if (exact == end) exact = it;
        } else if (n < wanted.occurrence) {
            if (below == end || n > belowOccurrence) below = it, belowOccurrence = n;
        } else if (above == end || n < aboveOccurrence) {
            above = it, aboveOccurrence = n;
        }
    }
    if (exact != end) return exact;
    return below != end ? below : above;
}

}  // namespace lumora::SceneNames
