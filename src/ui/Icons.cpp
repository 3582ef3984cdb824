/*
 * Turns a symbol name into a tinted square pixmap. The name is looked up in a fixed table of SVG
 * resources, the file's text is recoloured and rendered, and the result is kept in Qt's pixmap
 * cache under symbol, colour and size.
 */
#include "ui/Icons.h"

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
    };
    const auto it = files.find(symbol);
    // An empty path marks a symbol missing from the table; both callers test for it.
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
    // A failure returns a null pixmap and caches nothing, so the next call tries again.
    if (path.isEmpty() || size <= 0 || !file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    // Only the RGB part goes into the SVG text; the alpha is applied once, as the painter's
    // opacity below. A colour with alpha 51 is drawn at 51/255 = 0.2.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(color.alphaF());
    renderer.render(&p, QRectF(0, 0, size, size));
    // Painting must end before the pixmap is shared with the cache and the caller.
    p.end();
    QPixmapCache::insert(cacheKey, out);
    return out;
}

}  // namespace lumora
