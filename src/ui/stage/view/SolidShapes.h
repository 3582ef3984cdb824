#pragma once

#include <QColor>
#include <QRect>

class QImage;

namespace lumora {

class ConvexCover;

// A colour laid as Qt's SourceOver lays it on the pixels of an RGB32 or premultiplied ARGB32
// picture that `cover` covers and `hole` (when given) does not, within `part`, on the calling
// thread: Qt's antialiased rasterizer takes several times as long for a large face or a thin
// outline. Other formats are left alone.
void fillCover(QImage& to, const ConvexCover& cover, const ConvexCover* hole, const QColor& color, const QRect& part);

}  // namespace lumora
