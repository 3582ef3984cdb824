#pragma once

#include <set>

#include <QString>

namespace lumora::inspector {

// The folded cards and wheel rows, kept one key a line under the user default `inspectorFolded`.
namespace FoldKeys {

inline constexpr const char* settingsKey = "inspectorFolded";

// Split at every line break, empty lines dropped, the rest as they stand.
std::set<QString> folded(const QString& text);
// Line breaks removed, then spaces and tabs trimmed at both ends.
QString clean(const QString& key);
// The key taken out when present, put in when absent; a key empty once cleaned changes nothing.
std::set<QString> toggled(const QString& key, std::set<QString> keys);
// Sorted, one a line, no line break at the end.
QString text(const std::set<QString>& keys);
bool isFolded(const QString& key, const QString& text);
QString toggle(const QString& key, const QString& text);

}  // namespace FoldKeys
}  // namespace lumora::inspector
