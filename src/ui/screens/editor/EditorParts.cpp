/*
 * Builds the small widgets the editor's details share and holds the undo step that puts a layout
 * back. The builder functions return widgets parented to the caller's, with fonts and colours set
 * through the font and palette. For undo, looksBackdrops() copies the backdrops before an edit,
 * and registerLayoutBack() keeps that copy beside the former layout; when the step runs, it takes
 * a fresh copy of both and registers itself again in the other direction. The face, card and
 * segment classes paint themselves as antialiased rounded rectangles.
 */
#include "ui/screens/editor/EditorParts.h"

#include <map>
#include <tuple>

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// The outline an area of the picture is drawn with, at a legend's size: 14 by 10, corners of 2.
class Swatch : public QWidget {
public:
    Swatch(QColor color, bool dashed, QWidget* parent) : QWidget(parent), color_(color), dashed_(dashed) { setFixedSize(16, 12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(color_, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        // 3 on and 2 off, in points: a pattern counts in pen widths.
        if (dashed_) pen.setDashPattern({3 / 1.5, 2 / 1.5});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The 14 by 10 outline sits 1 in from each edge of the 16 by 12 widget, which leaves room
        // for the 0.75 of the pen that falls outside the path.
        p.drawRoundedRect(QRectF(1, 1, 14, 10), 2, 2);
    }

private:
    QColor color_;
    bool dashed_;
};

}  // namespace

QWidget* EditorParts::legendSwatch(const QString& label, const QColor& color, bool dashed, QWidget* parent) {
    auto* entry = new QWidget(parent);
    // The object name carries the label, so an entry can be found with findChild.
    entry->setObjectName(QStringLiteral("legend:") + label);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* swatch = new Swatch(color, dashed, entry);
    swatch->setObjectName(QStringLiteral("swatch"));
    row->addWidget(swatch);
    row->addWidget(text(label, 12.5, QFont::Normal, Color::textSecondary(), entry));
    return entry;
}

QLabel* EditorParts::text(const QString& text, double size, QFont::Weight weight, const QColor& color,
                          QWidget* parent) {
    auto* label = new QLabel(parent);
    // Names and messages may hold characters such as < or &; plain text keeps QLabel from reading
    // them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Fonts::system(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

// The pixmap is drawn in device pixels and then told its ratio, so it stays sharp on dense
// displays. A size of 13.75 rounds to 14; at a ratio of 2 the symbol is drawn 28 pixels wide and
// shown 14 wide. The ratio comes from the parent, or is 1 without one.
QLabel* EditorParts::symbol(const QString& name, const QColor& color, double size, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int px = qRound(size);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pm = Icons::pixmap(name, color, qRound(px * ratio));
    pm.setDevicePixelRatio(ratio);
    label->setPixmap(pm);
    label->setFixedSize(px, px);
    return label;
}

QToolButton* EditorParts::removeButton(const QString& name, int side, QWidget* parent) {
    auto* trash = new QToolButton(parent);
    trash->setAutoRaise(true);
    // Drawn at 32 pixels and scaled down to the icon size, which is enough for a side of 16 at a
    // ratio of 2.
    trash->setIcon(QIcon(Icons::pixmap(QStringLiteral("trash"), Color::alert(), 32)));
    trash->setIconSize(QSize(side, side));
    trash->setAccessibleName(name);
    return trash;
}

QWidget* EditorParts::problemLine(const ScreenProblem& problem, double size, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Held to the top so the triangle stays beside the first line when the message wraps.
    row->addWidget(symbol(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), size, line), 0, Qt::AlignTop);
    auto* message = text(problem.message, size, QFont::Normal, Color::warning(), line);
    message->setWordWrap(true);
    row->addWidget(message, 1);
    return line;
}

// Callers test the result before adding it to a layout. The card is a FaceButton used for its
// painted face alone: it takes neither focus nor clicks, and its height follows the wrapped lines
// through heightForWidth().
QWidget* EditorParts::problemList(const std::vector<ScreenProblem>& problems, QWidget* parent) {
    if (problems.empty()) return nullptr;
    auto* card = new FaceButton(8, Color::withOpacity(Color::warning(), 0.08), std::nullopt, parent);
    card->setFocusPolicy(Qt::NoFocus);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);  // the lines are not interactive
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(3);
    for (const ScreenProblem& p : problems) column->addWidget(problemLine(p, 13.75, card));
    return card;
}

// In each pair the look's backdrops come first and the owned targets second; putLooksBack()
// unpacks them in that order. The keys are record ids, so a copy still finds its scene or preset
// after the lists are reordered.
struct EditorParts::LooksBackdrops {
    std::vector<Backdrop> live;
    std::optional<std::vector<Backdrop>> blind;
    std::map<QUuid, std::pair<std::vector<Backdrop>, std::vector<BackdropTarget>>> scenes;
    std::map<QUuid, std::pair<std::vector<Backdrop>, std::vector<BackdropTarget>>> presets;
};

// Copies the backdrops, so later edits of the store leave the result as it was. The Blind part
// stays empty when there is no Blind look.
std::shared_ptr<const EditorParts::LooksBackdrops> EditorParts::looksBackdrops(const ShowStore& store) {
    auto looks = std::make_shared<LooksBackdrops>();
    const ShowFile& show = store.show();
    looks->live = show.live.backdrops;
    if (const std::optional<LookState> blind = store.blind()) looks->blind = blind->backdrops;
    for (const VazarIcene& scene : show.scenes) looks->scenes[scene.id] = {scene.look.backdrops, scene.ownedBackdrops};
    for (const LightPreset& preset : show.presets)
        looks->presets[preset.id] = {preset.look.backdrops, preset.ownedBackdrops};
    return looks;
}

namespace {

// Touches backdrops alone and leaves the rest of each look as it is now. A scene or preset added
// since the copy keeps its own backdrops, and one deleted since is not brought back.
void putLooksBack(ShowStore& store, const EditorParts::LooksBackdrops& looks) {
    store.changeShow([&](ShowFile& show) {
        show.live.backdrops = looks.live;
        for (VazarIcene& scene : show.scenes)
            if (const auto it = looks.scenes.find(scene.id); it != looks.scenes.end())
                std::tie(scene.look.backdrops, scene.ownedBackdrops) = it->second;
        for (LightPreset& preset : show.presets)
            if (const auto it = looks.presets.find(preset.id); it != looks.presets.end())
                std::tie(preset.look.backdrops, preset.ownedBackdrops) = it->second;
    });
    // Blind is read and set apart from the show, so it needs its own step. It is written only if
    // it exists both now and in the copy; undo neither opens nor closes it.
    if (std::optional<LookState> blind = store.blind(); blind && looks.blind) {
        blind->backdrops = *looks.blind;
        store.setBlind(std::move(blind));
    }
}

}  // namespace

// Call this after the edit, with copies taken before it. Without a history nothing is registered
// and the edit simply stands.
void EditorParts::registerLayoutBack(ShowStore& store, const ScreenLayout& before, const QString& step,
                                     std::shared_ptr<const LooksBackdrops> looksBefore) {
    const std::shared_ptr<UndoRegistrar>& history = store.history();
    if (!history) return;
    // The layout, step name and looks are captured by value, while the store is held by reference
    // and must outlive the history entry.
    history->registerUndo(step, [&store, before, step, looksBefore] {
        // The present state is read before anything is put back, as it is what the opposite step
        // will restore. The looks are read only if this step restores them too, so undo and redo
        // cover the same ground.
        const ScreenLayout now = store.show().screens;
        const auto looksNow = looksBefore ? looksBackdrops(store) : nullptr;
        // The looks first, so the layout goes out with keys that are already back.
        if (looksBefore) putLooksBack(store, *looksBefore);
        store.setScreens(before.canvases, before.outputs, before.inputs);
        registerLayoutBack(store, now, step, looksNow);
    });
}

FaceButton::FaceButton(double radius, std::optional<QColor> fill, std::optional<QColor> outline, QWidget* parent)
    : QAbstractButton(parent), radius(radius), fill(std::move(fill)), outline(std::move(outline)) {
    setCursor(Qt::PointingHandCursor);
}

void FaceButton::setFill(std::optional<QColor> f) {
    fill = std::move(f);
    update();
}

// The button sizes itself by the layout of its child widgets; 20 by 20 is used while it has none.
QSize FaceButton::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(20, 20); }

QSize FaceButton::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(0, 0); }

bool FaceButton::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }

// -1 is Qt's answer for no preferred height.
int FaceButton::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void FaceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that a pen 1 wide covers whole pixels: a width of 100 gives lines
    // centred on 0.5 and 99.5.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(face, radius, radius);
    if (fill) p.fillPath(path, *fill);
    if (outline) p.strokePath(path, QPen(*outline, 1));
    // The pressed tint goes over the fill and outline, and the focus ring over everything, so both
    // show on a face with no fill.
    if (isDown()) p.fillPath(path, Color::withOpacity(Color::textPrimary(), 0.06));
    if (hasFocus()) p.strokePath(path, QPen(Color::accent(), 2));
}

// The attribute also covers the child's own children, so nested rows need no further step.
void FaceButton::childEvent(QChildEvent* event) {
    // Every part of the face passes its clicks to the button.
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget*>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
    QAbstractButton::childEvent(event);
}

// Leaving out the outline removes an earlier one.
void CardFrame::setCard(QColor fill, std::optional<QColor> outline) {
    fill_ = fill;
    outline_ = outline;
    update();
}

// The base class is not called, so a frame style set on the QFrame is not drawn.
void CardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, fill_);
    if (outline_) p.strokePath(path, QPen(*outline_, 1));
}

// Grows sideways to share a row with its neighbours and keeps its height. Being checkable does not
// uncheck the others; that is up to whoever groups the segments.
SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize SegmentButton::sizeHint() const {
    const QFontMetrics m(font());
    // Leaves 10 on either side of the text and 4 above and below.
    return {m.horizontalAdvance(text()) + 20, m.height() + 8};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(face, 4, 4);
    p.fillPath(path, isChecked() ? Color::withOpacity(Color::accent(), 0.28) : Color::raised());
    p.strokePath(path, QPen(isChecked() ? Color::accent() : Color::hairline(), 1));
    if (hasFocus()) p.strokePath(path, QPen(Color::accent(), 2));
    p.setPen(isChecked() ? Color::textPrimary() : Color::textSecondary());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace lumora
