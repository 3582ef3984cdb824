/*
 * Builds a table from device number to file-system type and tells which of those types are remote.
 */
#include "model/media/MountFacts.h"

#include <sys/sysmacros.h>

#include <QFile>
#include <QList>
#include <QSet>

namespace lumora {

bool isNetworkFileSystem(const QString& type) {
    static const QSet<QString> network{"nfs", "nfs4", "cifs", "smb3", "smbfs", "ceph", "9p", "fuse"};
    // The dot matters: "fuse.sshfs" matches, "fuseblk" does not.
    return network.contains(type) || type.startsWith(QLatin1String("fuse."));
}

QHash<quint64, QString> mountTypes() {
    QHash<quint64, QString> types;
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return types;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields before the lone "-" varies, so the type is found from the
        // dash, not by a fixed index.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || dash < 0 || dash + 1 >= fields.size()) continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() != 2) continue;
        // makedev() packs major and minor as stat() reports a device: 8:1 becomes 2049. A later
        // mount of the same device replaces the earlier entry.
        types.insert(quint64(makedev(numbers[0].toUInt(), numbers[1].toUInt())), QString::fromLatin1(fields[dash + 1]));
    }
    return types;
}

}  // namespace lumora
