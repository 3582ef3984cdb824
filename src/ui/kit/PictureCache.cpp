#include "ui/kit/PictureCache.h"

#include <QImageReader>

namespace lumora {

std::optional<QImage> PictureCache::picture(const QString& path) {
    if (const auto it = kept_.find(path); it != kept_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second.image;
    }
    if (failed_.count(path)) return std::nullopt;
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) {
        failed_.insert(path);
        return std::nullopt;
    }
    // Kept in the form the painter draws without converting: a JPEG thumbnail decodes as 24-bit
    // colour, which every draw would otherwise convert afresh.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const size_t bytes = size_t(image.sizeInBytes());
    // One picture larger than the whole cache is shown but not kept.
    if (bytes > mostBytes_) return image;
    while (bytes_ + bytes > mostBytes_ && !uses_.empty()) {
        const auto last = kept_.find(uses_.back());
        bytes_ -= last->second.bytes;
        kept_.erase(last);
        uses_.pop_back();
    }
    uses_.push_front(path);
    kept_[path] = {image, bytes, uses_.begin()};
    bytes_ += bytes;
    return image;
}

namespace {

PictureCache& sharedPictures() {
    static PictureCache cache(64u << 20);
    return cache;
}

}  // namespace

std::optional<QImage> cachedImage(const QString& path) { return sharedPictures().picture(path); }

void forgetFailedImages() { sharedPictures().forgetFailures(); }

}  // namespace lumora
