/*
 * Puts names into the forms in which they are compared, and numbers repeated names in list order.
 */
#include "model/scenes/SceneNames.h"

#include <QHash>

#include "model/core/Blanks.h"

namespace lumora::SceneNames {

QString normalized(const QString& name) { return name.trimmed().toLower(); }

bool matches(const QString& a, const QString& b) {
    // Testing one side for blank is enough, as equality then rules out a blank other side.
    const QString n = normalized(a);
    return !n.isEmpty() && n == normalized(b);
}

std::vector<SceneLineageKey> lineageKeys(const QStringList& names) {
    QHash<QString, int> seen;
    std::vector<SceneLineageKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString& name : names) {
        const QString n = normalized(name);
        // A new name starts at 0 and is raised after use: "Song", "Intro", "song " get 0, 0, 1.
        int& count = seen[n];
        keys.emplace_back(n, count);
        ++count;
    }
    return keys;
}

QString baseName(const QString& name) {
    QStringView rest(name);
    // "Song - [Live]" gives "song".
    const qsizetype cut = rest.indexOf(QLatin1String(" - ["));
    if (cut >= 0) rest = rest.left(cut);
    return trimBlanks(rest).toString().toLower();
}

}  // namespace lumora::SceneNames
