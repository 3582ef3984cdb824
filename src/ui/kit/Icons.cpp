/*
 * Turns a symbol name and a colour into a square pixmap drawn from an SVG in the Qt resources. A
 * fixed table maps symbol names to drawing names, and both public functions go through it, so a
 * symbol without an entry has no picture. A request for a pixmap first asks the application-wide
 * QPixmapCache; on a miss the SVG is read, its colour word is replaced in the text, and the result
 * is rendered and stored for the next call. QPixmap and its cache belong to the GUI, so pixmaps
 * are to be asked for on the GUI thread.
 */
#include "ui/kit/Icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace lumora {

namespace {

// Gives the resource path of a symbol's drawing, or an empty string when the table has no entry,
// which the callers take as "no such symbol". Only the table is consulted: a path comes back even
// if no resource lies behind it, so the callers check the file themselves. For example "gearshape"
// gives ":/icons/gear.svg", while "gear" gives an empty string, because the lookup goes by the
// left-hand names.
QString iconFile(const QString& symbol) {
    // Built on the first call and kept for the life of the program, so later calls cost one hash
    // lookup. The keys are the names callers pass; the values are file names without folder or
    // suffix. Several keys may share one drawing, as the two "dot.radiowaves" symbols do. A key
    // given twice takes its later entry, since QHash inserts the list in order and an insert
    // replaces the value before it. A new symbol needs both an entry here and an SVG of that name
    // among the icon resources.
    static const QHash<QString, QString> files{
        {QStringLiteral("pause.circle"), QStringLiteral("pause-circle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning-fill")},
        {QStringLiteral("dot.radiowaves.right"), QStringLiteral("radiowaves")},
        {QStringLiteral("exclamationmark.2"), QStringLiteral("double-exclamation")},
        {QStringLiteral("network"), QStringLiteral("network")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("arrow-clockwise")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("arrow-counterclockwise")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral("magnifier-minus")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("magnifier-plus")},
        {QStringLiteral("textformat"), QStringLiteral("textformat")},
        {QStringLiteral("number"), QStringLiteral("number")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark-circle-fill")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("exclamation-circle")},
        {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("radiowaves")},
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
        {QStringLiteral("circle"), QStringLiteral("circle")},
        {QStringLiteral("cursorarrow"), QStringLiteral("cursor")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("grid")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("pencil-square")},
        {QStringLiteral("pencil.and.outline"), QStringLiteral("pencil-outline")},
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
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("lightbulb.fill"), QStringLiteral("lightbulb-fill")},
        {QStringLiteral("lightbulb.2"), QStringLiteral("lightbulb-two")},
        {QStringLiteral("lightbulb.slash"), QStringLiteral("lightbulb-slash")},
        {QStringLiteral("cloud"), QStringLiteral("cloud")},
        {QStringLiteral("cloud.fill"), QStringLiteral("cloud-fill")},
        {QStringLiteral("paintpalette"), QStringLiteral("palette")},
        {QStringLiteral("circle.dashed"), QStringLiteral("circle-dashed")},
        {QStringLiteral("circle.grid.cross"), QStringLiteral("circle-grid")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("spin")},
        {QStringLiteral("bolt"), QStringLiteral("bolt")},
        {QStringLiteral("metronome"), QStringLiteral("metronome")},
        {QStringLiteral("square.stack"), QStringLiteral("stack")},
        {QStringLiteral("trash"), QStringLiteral("trash")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("tray-arrow-down")},
        {QStringLiteral("hammer"), QStringLiteral("hammer")},
        {QStringLiteral("icloud.and.arrow.down"), QStringLiteral("cloud-arrow-down")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("doc-magnifier")},
        {QStringLiteral("xmark.octagon.fill"), QStringLiteral("xmark-octagon-fill")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("square.3.layers.3d"), QStringLiteral("layers-3d")},
        {QStringLiteral("minus.circle"), QStringLiteral("minus-circle")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("xmark"), QStringLiteral("xmark")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("xmark-circle-fill")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("magnifier")},
        {QStringLiteral("info.circle"), QStringLiteral("info-circle")},
        {QStringLiteral("questionmark.circle"), QStringLiteral("question-circle")},
        {QStringLiteral("person.wave.2.fill"), QStringLiteral("person-wave")},
        {QStringLiteral("play.rectangle.fill"), QStringLiteral("play-rectangle")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("ellipsis-circle")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("stack-3d")},
        {QStringLiteral("square.stack.3d.up.slash"), QStringLiteral("stack-3d-slash")},
        {QStringLiteral("waveform.path"), QStringLiteral("waveform")},
        {QStringLiteral("square.on.square"), QStringLiteral("square-on-square")},
        {QStringLiteral("moon.slash"), QStringLiteral("moon-slash")},
        {QStringLiteral("arrow.turn.down.right"), QStringLiteral("arrow-turn-down-right")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("hand-raised")},
        {QStringLiteral("grid"), QStringLiteral("grid-lines")},
        {QStringLiteral("angle"), QStringLiteral("angle")},
        {QStringLiteral("slider.horizontal.3"), QStringLiteral("sliders")},
        {QStringLiteral("plus.circle"), QStringLiteral("plus-circle")},
        {QStringLiteral("list.bullet"), QStringLiteral("list-bullet")},
        {QStringLiteral("pianokeys.inverse"), QStringLiteral("pianokeys-inverse")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
        {QStringLiteral("pin.fill"), QStringLiteral("pin-fill")},
        {QStringLiteral("circle.circle"), QStringLiteral("par-can")},
        {QStringLiteral("circle.hexagongrid"), QStringLiteral("hexagon-grid")},
        {QStringLiteral("light.beacon.max"), QStringLiteral("beacon")},
        {QStringLiteral("rectangle.split.3x1"), QStringLiteral("rect-split")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("exclamation-triangle-fill")},
        {QStringLiteral("align.horizontal.left"), QStringLiteral("align-left")},
        {QStringLiteral("align.horizontal.center"), QStringLiteral("align-center-h")},
        {QStringLiteral("align.horizontal.right"), QStringLiteral("align-right")},
        {QStringLiteral("align.vertical.top"), QStringLiteral("align-top")},
        {QStringLiteral("align.vertical.center"), QStringLiteral("align-middle-v")},
        {QStringLiteral("align.vertical.bottom"), QStringLiteral("align-bottom")},
        {QStringLiteral("distribute.horizontal.center"), QStringLiteral("distribute-h")},
        {QStringLiteral("distribute.vertical.center"), QStringLiteral("distribute-v")},
        {QStringLiteral("rotate.left"), QStringLiteral("rotate-left")},
        {QStringLiteral("rotate.right"), QStringLiteral("rotate-right")},
        {QStringLiteral("square.split.diagonal.2x2"), QStringLiteral("truss")},
        {QStringLiteral("light.cylindrical.ceiling"), QStringLiteral("light-cylinder")},
        {QStringLiteral("arrow.down.circle"), QStringLiteral("arrow-down-circle")},
        {QStringLiteral("internaldrive"), QStringLiteral("internal-drive")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("externaldrive.connected.to.line.below"), QStringLiteral("external-drive-line")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamation-triangle")},
        {QStringLiteral("arrow.down.circle.fill"), QStringLiteral("arrow-down-circle-fill")},
        {QStringLiteral("arrow.up.circle"), QStringLiteral("arrow-up-circle")},
        {QStringLiteral("hourglass"), QStringLiteral("hourglass")},
        {QStringLiteral("display"), QStringLiteral("display")},
        {QStringLiteral("rectangle"), QStringLiteral("rectangle")},
        {QStringLiteral("rectangle.inset.filled"), QStringLiteral("rectangle-inset-filled")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("arrow-up-right-square")},
        {QStringLiteral("pause.rectangle"), QStringLiteral("pause-rectangle")},
        {QStringLiteral("video"), QStringLiteral("video")},
        {QStringLiteral("film.stack"), QStringLiteral("film-stack")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("checkmark-circle")},
        {QStringLiteral("rectangle.3.group"), QStringLiteral("rectangle-3-group")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("backward-end-fill")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("forward-end-fill")},
        {QStringLiteral("chevron.left"), QStringLiteral("chevron-left")},
        {QStringLiteral("stop.fill"), QStringLiteral("stop-fill")},
        {QStringLiteral("stop.circle"), QStringLiteral("stop-circle")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("speaker-wave-fill")},
        {QStringLiteral("speaker.slash.fill"), QStringLiteral("speaker-slash-fill")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral("rectangle-dashed")},
        {QStringLiteral("film"), QStringLiteral("film")},
        {QStringLiteral("photo"), QStringLiteral("photo")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("photo-on-rectangle")},
        {QStringLiteral("doc.richtext"), QStringLiteral("doc-richtext")},
        {QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"), QStringLiteral("arrow-move")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("circle-half")},
        {QStringLiteral("video.fill"), QStringLiteral("video-fill")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("house"), QStringLiteral("house")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("arrow.down"), QStringLiteral("arrow-down")},
        {QStringLiteral("star.fill"), QStringLiteral("star-fill")},
        {QStringLiteral("repeat"), QStringLiteral("repeat")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("clock-arrow")},
    };
    // The whole name has to match, case included. "lock" and "lock.fill" are separate entries, and
    // a variant without an entry of its own does not fall back to the plain symbol.
    const auto it = files.find(symbol);
    return it == files.end() ? QString() : QStringLiteral(":/icons/%1.svg").arg(*it);
}

}  // namespace

// Needs both a table entry and an existing resource, so an entry whose SVG is absent from the
// resources answers false, just as pixmap() gives an empty picture for it. The test for an empty
// path comes first, so QFile is asked only about real paths.
bool Icons::has(const QString& symbol) { return !iconFile(symbol).isEmpty() && QFile::exists(iconFile(symbol)); }

// `size` counts the pixels of the pixmap itself, and no device pixel ratio is set on it. A caller
// that wants a sharp icon on a dense screen asks for more pixels and draws them into a smaller
// rectangle, as CompactLabel does with 32 pixels drawn 16 wide.
QPixmap Icons::pixmap(const QString& symbol, const QColor& color, int size) {
    // Pills repaint with their timelines; parsing the SVG each time would be most of the cost.
    const QString cacheKey = QStringLiteral("lumora-icon:%1:%2:%3").arg(symbol, color.name(QColor::HexArgb)).arg(size);
    QPixmap cached;
    // The key holds what the picture depends on: symbol, colour with its alpha, and size. "plus"
    // in red with alpha 128 at 32 pixels is stored as "lumora-icon:plus:#80ff0000:32"; without the
    // alpha, a faded icon and a solid one would share an entry. The cache drops pictures when it
    // reaches its limit, so a miss can also happen for one drawn before, and the steps below then
    // draw it again.
    if (QPixmapCache::find(cacheKey, &cached)) return cached;
    const QString path = iconFile(symbol);
    QFile file(path);
    // An unknown symbol, a size of zero or less and a file that does not open all end in a null
    // pixmap. None of these is put in the cache, so the next call tries again. The empty path is
    // tested before open() so that QFile is not asked to open a file without a name.
    if (path.isEmpty() || size <= 0 || !file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    // The replacement is made in the SVG's bytes, before parsing, so it reaches each place that
    // names currentColor, while other colours in a drawing stay as they are. The colour goes in as
    // #rrggbb without alpha, since eight digits led by the alpha are Qt's own notation and not
    // SVG's; the alpha is applied by the painter below.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QPixmap out(size, size);
    // A new QPixmap has undefined content, so it is cleared first; the parts the drawing leaves
    // open then stay see-through.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // Brings back the alpha left out of the SVG text: a colour with alpha 128 draws at 128 / 255,
    // about half strength.
    p.setOpacity(color.alphaF());
    // The drawing is fitted to the whole square, so an SVG whose view box is not square would come
    // out stretched.
    renderer.render(&p, QRectF(0, 0, size, size));
    // Painting has to end before the pixmap is copied into the cache and returned; until then the
    // painter is still active on it.
    p.end();
    // The result of insert() can be ignored: if the cache does not take the picture, the caller
    // still gets `out`, and the next call renders it again.
    QPixmapCache::insert(cacheKey, out);
    return out;
}

}  // namespace lumora
