#pragma once

#include <QHash>
#include <QString>

namespace lumora {

// The mounts' file-system types by device, from /proc/self/mountinfo.
QHash<quint64, QString> mountTypes();
// Network file systems, FUSE mounts of remote stores (sshfs, rclone, …) among them; fuseblk is a
// local disk.
bool isNetworkFileSystem(const QString& type);

}  // namespace lumora
