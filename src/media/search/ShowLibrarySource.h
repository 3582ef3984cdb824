#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "media/index/MediaSource.h"
#include "model/media/MediaItem.h"

namespace lumora {

// The show's own media folder as a source of the index: the files of the show's media list, each
// titled with its name in the show.
class ShowLibrarySource : public MediaSource {
public:
    struct Entry {
        QString fileName;
        QString name;
        IndexedMedia::Kind kind = IndexedMedia::Kind::still;
        bool operator==(const Entry&) const = default;
    };

    static constexpr const char* sourceID = "library";

    QString id() const override { return QString::fromLatin1(sourceID); }
    QString name() const override { return QStringLiteral("This show"); }
    std::optional<QString> folder() const;
    std::vector<Entry> entries() const;

    void update(const std::optional<QString>& folder, const std::vector<MediaItem>& media);
    MediaSourceScan scan(const std::optional<QStringList>& paths, const std::function<bool()>& isCancelled) const override;

private:
    mutable std::mutex lock;
    std::optional<QString> folderPath;
    std::vector<Entry> list;
};

}  // namespace lumora
