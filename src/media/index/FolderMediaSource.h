#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "media/index/MediaSource.h"
#include "media/index/MediaTextProviders.h"

namespace lumora {

// The media source over one or more folders. The walk keeps finished picture, video and sound
// files, skips hidden ones, partial downloads and the system folders of network storage, follows
// symbolic links to a limited depth without listing any folder twice, never enters pseudo file
// systems (/proc, /sys, …), and asks its text providers about every file.
class FolderMediaSource : public MediaSource {
public:
    using Providers = std::vector<std::shared_ptr<const MediaTextProvider>>;

    // The sidecar reader (256 KiB) and the attribute reader that stays off network shares.
    static Providers defaultProviders();

    // `mountPoints`: the roots that were mount points when they were indexed. One that no longer
    // is (its volume unmounted, its empty folder left behind) is away, as a missing root is.
    FolderMediaSource(QString id, std::optional<QString> name, QStringList roots, Providers textProviders = defaultProviders(),
                      bool followsAliases = true, int maxAliasDepth = 4, QStringList mountPoints = {});

    QString id() const override { return sourceID; }
    QString name() const override { return sourceName; }
    const QStringList& roots() const { return rootFolders; }
    bool followsAliases() const { return follows; }
    int maxAliasDepth() const { return maxDepth; }
    const Providers& textProviders() const { return providers; }
    const QStringList& mountPoints() const { return mountRoots; }

    // Never throws: what it cannot read goes to `unreachable` or is skipped.
    MediaSourceScan scan(const std::optional<QStringList>& paths, const std::function<bool()>& isCancelled) const override;

    // A change under a root's real location, given under the root's own path.
    static QString translateToRoot(const QString& path, const QStringList& rootPaths);

private:
    QString sourceID;
    QString sourceName;
    QStringList rootFolders;
    Providers providers;
    bool follows;
    int maxDepth;
    QStringList mountRoots;  // standard paths
};

// What the walk makes of a file: its id mixes the device and the inode (inodes repeat across file
// systems), its time keeps the fraction of the second.
quint64 mediaFileID(quint64 device, quint64 inode);

// Whether the path's volume is on this computer (a share, sshfs and other FUSE stores are not);
// none when the path cannot be looked at. It may block on a share that does not answer.
std::optional<bool> mediaVolumeIsLocal(const QString& path);

// Whether the folder (links resolved) is "/" or on another device than its parent; none when it
// cannot be looked at.
std::optional<bool> mediaFolderIsMountPoint(const QString& path);

}  // namespace lumora
