/*
 * Converts between a text with one key a line and a set of keys, and flips or looks up a key in
 * it. Toggling splits the text, changes the set and joins it again, so the result is sorted and
 * without duplicates. Keys are cleaned before they go in, since a line break inside one would
 * split it in two at the next read.
 */
#include "ui/inspector/rules/FoldKeys.h"

#include <QStringList>

namespace lumora::inspector::FoldKeys {

namespace {

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

}  // namespace

std::set<QString> folded(const QString& text) {
    std::set<QString> keys;
    QString line;
    for (QChar c : text) {
        if (isLineBreak(c)) {
            // A \r\n pair ends two lines, the second of them empty and dropped here.
            if (!line.isEmpty()) keys.insert(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last line has no break after it to trigger the insert above.
    if (!line.isEmpty()) keys.insert(line);
    return keys;
}

QString clean(const QString& key) {
    QString kept;
    for (QChar c : key)
        if (!isLineBreak(c)) kept += c;
    // Trimming comes after the breaks are gone, so "Wheel \n" also loses its space.
    qsizetype start = 0, end = kept.size();
    while (start < end && (kept[start] == u' ' || kept[start] == u'\t')) ++start;
    while (end > start && (kept[end - 1] == u' ' || kept[end - 1] == u'\t')) --end;
    return kept.mid(start, end - start);
}

std::set<QString> toggled(const QString& key, std::set<QString> keys) {
    const QString k = clean(key);
    if (k.isEmpty()) return keys;
    // erase returns how many keys it removed; 0 means the key was absent and goes in.
    if (!keys.erase(k)) keys.insert(k);
    return keys;
}

QString text(const std::set<QString>& keys) {
    QStringList lines(keys.begin(), keys.end());
    return lines.join(u'\n');
}

bool isFolded(const QString& key, const QString& text) {
    const QString k = clean(key);
    return !k.isEmpty() && folded(text).contains(k);
}

// The namespace is spelled out because the parameter `text` hides the function of that name.
QString toggle(const QString& key, const QString& text) { return FoldKeys::text(toggled(key, folded(text))); }

}  // namespace lumora::inspector::FoldKeys
