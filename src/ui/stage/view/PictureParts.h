#pragma once

#include <vector>

#include <QRect>

class QImage;

namespace lumora {

// Pixel work on one part of 32-bit pictures of the same size, done on the calling thread: Qt hands
// large copies and blends to its thread pool, whose hand-overs cost more than these loops.

// The part's pixels of `from` copied into `to`.
void copyPicturePart(QImage& to, const QImage& from, const QRect& part);
// The part's pixels made transparent.
void clearPicturePart(QImage& picture, const QRect& part);
// The part of a premultiplied ARGB32 picture `over` laid on `to` as Qt's SourceOver mode lays it;
// its transparent pixels are passed over.
void blendPicturePart(QImage& to, const QImage& over, const QRect& part);
// Where a row of a picture may hold paint: columns from … to, none when to < from.
struct RowReach {
    int from = 0;
    int to = -1;
    bool operator==(const RowReach&) const = default;
};
// The columns of each row of a premultiplied ARGB32 picture that are not transparent.
std::vector<RowReach> rowReaches(const QImage& picture);
// blendPicturePart, within each row's reach of `over` only: a mostly clear layer is laid at the cost
// of its paint.
void blendPicturePart(QImage& to, const QImage& over, const QRect& part, const std::vector<RowReach>& reach);
// The same for a smaller picture `over` whose top left lies at `at` in `to`.
void blendPictureAt(QImage& to, const QImage& over, QPoint at, const QRect& part);

}  // namespace lumora
