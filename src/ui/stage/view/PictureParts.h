#pragma once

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
// The same for a smaller picture `over` whose top left lies at `at` in `to`.
void blendPictureAt(QImage& to, const QImage& over, QPoint at, const QRect& part);

}  // namespace lumora
