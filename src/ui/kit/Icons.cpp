#include "ui/kit/Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace lumora {

namespace {

QString iconFile(const QString& symbol) {
    static const QHash<QString, QString> files{
        {QStringLiteral("pause.circle"), QStringLiteral("pause-circle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning-fill")},
        {QStringLiteral("dot.radiowaves.right"), QStringLiteral("radiowaves")},
        {QStringLiteral("exclamationmark.2"), QStringLiteral("double-exclamation")},
        {QStringLiteral("network"), QStringLiteral("network")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock-fill")},
        {QStringLiteral("lock.open"), QStringLiteral("lock-open")},
        {QStringLiteral("gearshape"), QStringLiteral("gear")},
        {QStringLiteral("tablecells"), QStringLiteral("table")},
        {QStringLiteral("sun.max"), QStringLiteral("sun")},
        {QStringLiteral("timer"), QStringLiteral("timer")},
        {QStringLiteral("eye.slash"), QStringLiteral("eye-slash")},
        {QStringLiteral("eye.slash.fill"), QStringLiteral("eye-slash-fill")},
        {QStringLiteral("light.overhead.right.fill"), QStringLiteral("light-overhead")},
        {QStringLiteral("light.overhead.right"), QStringLiteral("light-overhead-line")},
        {QStringLiteral("light.recessed.3"), QStringLiteral("light-recessed")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("link-plus")},
        {QStringLiteral("pianokeys"), QStringLiteral("pianokeys")},
        {QStringLiteral("checkmark"), QStringLiteral("checkmark")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        {QStringLiteral("play.fill"), QStringLiteral("play-fill")},
        {QStringLiteral("pause.fill"), QStringLiteral("pause-fill")},
        {QStringLiteral("scope"), QStringLiteral("scope")},
        {QStringLiteral("cursorarrow"), QStringLiteral("cursor")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("pencil-square")},
        {QStringLiteral("rectangle.bottomthird.inset.filled"), QStringLiteral("drawer")},
        {QStringLiteral("arrow.left.and.right"), QStringLiteral("arrow-lr")},
        {QStringLiteral("arrow.up.and.down"), QStringLiteral("arrow-ud")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("arrow-diag")},
        {QStringLiteral("square.dashed"), QStringLiteral("square-dashed")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("rects")},
        {QStringLiteral("arrow.left.and.right.square"), QStringLiteral("spread-spaced")},
        {QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"), QStringLiteral("mirror-lr")},
        {QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"), QStringLiteral("mirror-fb")},
        {QStringLiteral("light.beam"), QStringLiteral("light-beam")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        {QStringLiteral("music.note"), QStringLiteral("music")},
        {QStringLiteral("trash"), QStringLiteral("trash")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("pin-fill")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("ellipsis-circle")},
        {QStringLiteral("lightbulb.slash"), QStringLiteral("lightbulb-slash")},
    };
    const auto it = files.find(symbol);
    return it == files.end() ? QString() : QStringLiteral(":/icons/%1.svg").arg(*it);
}

}  // namespace

bool Icons::has(const QString& symbol) { return !iconFile(symbol).isEmpty() && QFile::exists(iconFile(symbol)); }

QPixmap Icons::pixmap(const QString& symbol, const QColor& color, int size) {
    // Pills repaint with their timelines; parsing the SVG each time would be most of the cost.
    const QString cacheKey = QStringLiteral("lumora-icon:%1:%2:%3").arg(symbol, color.name(QColor::HexArgb)).arg(size);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached)) return cached;
    const QString path = iconFile(symbol);
    QFile file(path);
    if (path.isEmpty() || size <= 0 || !file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(color.alphaF());
    renderer.render(&p, QRectF(0, 0, size, size));
    p.end();
    QPixmapCache::insert(cacheKey, out);
    return out;
}

}  // namespace lumora
