#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>

#include <QImage>
#include <QString>

namespace lumora {

// Pictures read from files, kept by path up to a number of bytes, the least recently used going
// first. A file that could not be read is remembered and not read again until the failures are
// forgotten, which the owner does whenever the files may have changed.
class PictureCache {
public:
    explicit PictureCache(size_t mostBytes) : mostBytes_(mostBytes) {}

    // The picture at `path`; none when it cannot be read.
    std::optional<QImage> picture(const QString& path);
    void forgetFailures() { failed_.clear(); }

    size_t bytes() const { return bytes_; }
    size_t mostBytes() const { return mostBytes_; }
    bool holds(const QString& path) const { return kept_.count(path) > 0; }

private:
    struct Kept {
        QImage image;
        size_t bytes = 0;
        std::list<QString>::iterator use;
    };

    size_t mostBytes_;
    size_t bytes_ = 0;
    std::list<QString> uses_;  // most recently used first
    std::unordered_map<QString, Kept> kept_;
    std::set<QString> failed_;
};

// The process-wide cache of the pictures the views show (main thread only): 64 MiB of decoded
// pictures, some hundreds of thumbnails.
std::optional<QImage> cachedImage(const QString& path);
// The show's media changed: a thumbnail that was missing may be there now.
void forgetFailedImages();

}  // namespace lumora
