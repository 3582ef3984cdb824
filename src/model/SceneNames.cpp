/*
 * Compares scene names without regard to case or outer blanks, and numbers repeated names so that
 * each can be told apart.
 */
#include "model/SceneNames.h"

#include <QHash>

namespace lumora::SceneNames {

QString normalized(const QString& name) { return name.trimmed().toLower(); }

bool matches(const QString& a, const QString& b) {
    const QString n = normalized(a);
    // Two blank names do not match.
    return !n.isEmpty() && n == normalized(b);
}

std::vector<SceneLineageKey> lineageKeys(const QStringList& names) {
    QHash<QString, int> seen;
    std::vector<SceneLineageKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString& name : names) {
        const QString n = normalized(name);
        // A new name starts at 0, so "Intro", "intro " and "INTRO" give intro with 0, 1 and 2.
        int& count = seen[n];
        keys.emplace_back(n, count);
        ++count;
    }
    return keys;
}

QString baseName(const QString& name) {
    QStringView rest(name);
    const qsizetype cut = rest.indexOf(QLatin1String(" - ["));
    // "Verse - [2]" becomes "verse".
    if (cut >= 0) rest = rest.left(cut);
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!rest.isEmpty() && blank(rest.front())) rest = rest.mid(1);
    while (!rest.isEmpty() && blank(rest.back())) rest.chop(1);
    return rest.toString().toLower();
}

}  // namespace lumora::SceneNames
