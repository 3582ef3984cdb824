/*
 * Turns dropped text into a media hash: white space round the tail is trimmed before its length is
 * checked, and lower case makes equal hashes compare equal.
 */
#include "ui/stage/view/MediaDrop.h"

namespace lumora::MediaDrop {

std::optional<QString> hash(const QString& dropped) {
    const QString prefix = QLatin1String(kPrefix);
    if (!dropped.startsWith(prefix)) return std::nullopt;
    const QString tail = dropped.mid(prefix.size()).trimmed();
    if (tail.size() != 64) return std::nullopt;
    for (QChar c : tail)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return std::nullopt;
    return tail.toLower();
}

}  // namespace lumora::MediaDrop
