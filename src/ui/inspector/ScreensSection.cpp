/*
 * Lists the canvases that take a backdrop, with their areas, as rows that can be clicked, keyed or
 * dropped on, and puts an editor for the shown one underneath. A row never changes its own look
 * after a pick or drop: it writes to the store or calls its pick callback, and relies on the card
 * being built again. Because that rebuild can delete the row, picks and drops are put off to the
 * event loop until the current event is finished. The shown target is settled once, before the
 * card is built, and the rows and the editor all use it.
 */
#include "ui/inspector/ScreensSection.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "model/show/ShowFile.h"
#include "store/ShowStore.h"
#include "ui/inspector/BackdropEditor.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/BackdropEdits.h"
#include "ui/media/BackdropSwatch.h"
#include "ui/screens/LookOutputPictures.h"
#include "ui/screens/OutputIdleRows.h"
#include "ui/screens/OutputPicturesRow.h"
#include "ui/stage/view/MediaDrop.h"

namespace lumora {

namespace {

// The line's backdrop in the look with followed colours worked out, and whether an area shows
// its canvas's.
std::pair<std::optional<Backdrop>, bool> lineBackdrop(const ShowStore& store, const BackdropTarget& target) {
    // The lookup result points into this local look, so the backdrop is copied into the returned
    // pair.
    const LookState resolved = store.resolveFollowingBackdrops(store.currentLook());
    const Backdrop* own = Backdrop::find(resolved.backdrops, target);
    if (own) return {*own, false};
    // Set just for an area that has no backdrop of its own while its canvas has one. A whole
    // canvas has no area, so it gets false here.
    const bool sameAsScreen = target.area && Backdrop::find(resolved.backdrops, {target.canvas, std::nullopt});
    return {std::nullopt, sameAsScreen};
}

}  // namespace

BackdropTargetRow::BackdropTargetRow(ShowStore& s, BackdropTarget target, const QString& name, bool indent, bool isPicked,
                                     std::function<void(const BackdropTarget&)> p, QWidget* parent)
    : QWidget(parent), store(s), target_(std::move(target)), picked(isPicked), pick(std::move(p)) {
    // The area id follows a slash, so a canvas row and the rows of its areas get different object
    // names.
    setObjectName(QStringLiteral("screen:") + target_.canvas + (target_.area ? QStringLiteral("/") + *target_.area : QString()));
    setAcceptDrops(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins((indent ? 14 : 0) + 6, 3, 6, 3);
    row->setSpacing(8);
    const auto [backdrop, sameAsScreen] = lineBackdrop(store, target_);
    auto* swatch = new BackdropSwatch(BackdropSwatch::showThumbnails(store), this);
    swatch->setFixedSize(34, 18);
    swatch->setBackdrop(backdrop);
    // The swatch and both labels let mouse events through, so a click on them reaches the row's
    // own release handler.
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(swatch);
    auto* title = Kit::text(name, Fonts::system(13.75, picked ? QFont::DemiBold : QFont::Normal),
                            picked ? Color::accent() : Color::textPrimary(), this);
    title->setObjectName(QStringLiteral("name"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
    row->addSpacing(4);
    // A long media name gives way to the line's name: cut with "…", whole in the tooltip.
    summaryLabel = new ElidedLabel(backdrops::backdropSummary(backdrop, store.show(), sameAsScreen), this);
    summaryLabel->setFont(Fonts::system(12.5));
    Kit::setTextColor(summaryLabel, Color::textSecondary());
    summaryLabel->setObjectName(QStringLiteral("summary"));
    summaryLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    summaryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(summaryLabel, 1);
}

QString BackdropTargetRow::summary() const { return summaryLabel->fullText(); }

// Puts the media on the target first and picks the row last, and stops before either if the text
// holds no hash or the store has no item for it. It runs at once, so an event handler has to put
// the call off, as dropEvent does.
void BackdropTargetRow::dropText(const QString& text) {
    const std::optional<QString> hash = MediaDrop::hash(text);
    if (!hash) return;
    const std::optional<MediaItem> item = store.mediaItem(*hash);
    if (!item) return;
    store.putMedia(*item, target_);
    if (pick) pick(target_);
}

void BackdropTargetRow::paintEvent(QPaintEvent*) {
    // A drag over the row wins over the picked fill, so the picked row also shows that it would
    // take the drop. A row that is neither paints no background.
    if (!targeted && !picked) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(targeted ? Color::withOpacity(Color::accent(), 0.18) : Color::raised());
    p.drawRoundedRect(QRectF(rect()), 5, 5);
}

// The pick happens on release and just inside the row, so pressing and then sliding off before
// letting go cancels it.
void BackdropTargetRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && pick) {
        // The card is drawn again around this line: pick after the click is done with it.
        QTimer::singleShot(0, this, [this] { pick(target_); });
    }
    QWidget::mouseReleaseEvent(event);
}

void BackdropTargetRow::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && pick) {
        // The row is the timer's context object, so a pick still waiting when the row is deleted
        // is dropped. The return keeps the key from going on to the base class.
        QTimer::singleShot(0, this, [this] { pick(target_); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// Any text is accepted here, since Qt delivers a drop just to a widget that accepted the drag.
// Whether the text names a media item is settled later, in dropText.
void BackdropTargetRow::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    targeted = true;
    update();
}

void BackdropTargetRow::dragLeaveEvent(QDragLeaveEvent*) {
    targeted = false;
    update();
}

void BackdropTargetRow::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be cleared here as well as
    // in dragLeaveEvent.
    targeted = false;
    update();
    if (!event->mimeData()->hasText()) return;
    event->acceptProposedAction();
    // The text is copied out now because the mime data belongs to the drag and may be gone when
    // the timer fires.
    const QString text = event->mimeData()->text();
    // The store changes after the drop is over: the card is drawn again around this line.
    QPointer<BackdropTargetRow> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (self) self->dropText(text);
    });
}

std::optional<BackdropTarget> shownScreen(const ShowStore& store, const std::optional<BackdropTarget>& initial) {
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();
    if (canvases.empty()) return std::nullopt;
    // The initial target counts only when the store has no picked screen. A picked screen that
    // turns out to be unusable falls back to the first canvas, not to the initial target.
    std::optional<BackdropTarget> target = store.pickedScreen() ? store.pickedScreen() : initial;
    // An output's own backdrop is no line of this card.
    if (!target || !store.isKnownTarget(*target) || !store.show().screens.canvas(target->canvas))
        target = BackdropTarget{canvases.front().id, std::nullopt};
    return target;
}

QWidget* screensSection(InspectorContext& context, VistrelLink* link, QWidget* parent) {
    ShowStore& store = context.store;
    const std::optional<BackdropTarget> shown = shownScreen(store, std::nullopt);
    if (!shown) return nullptr;
    const QString title = store.blind() ? QStringLiteral("Screens · blind") : QStringLiteral("Screens");
    InspectorCard::Spec spec{title, QStringLiteral("rectangle.on.rectangle"), std::nullopt, QStringLiteral("screens")};
    // The shown target is captured by value, while the context and the store are captured by
    // reference and have to outlive the building of the body.
    auto* card = new InspectorCard(context, spec, [&context, &store, link, shown](QVBoxLayout* body) {
        auto* intro = Kit::text(QStringLiteral("The backdrop on each screen, saved with the look. Drag media onto a screen "
                                               "here or on the stage."),
                                Fonts::system(12.5), Color::textSecondary(), nullptr);
        intro->setWordWrap(true);
        body->addWidget(intro);
        body->addWidget(new OutputPicturesRow(link, &store));
        body->addWidget(new LookOutputPictures(store));
        auto* list = new QVBoxLayout;
        list->setSpacing(2);
        ShowStore* s = &store;
        // Captures just the store pointer, so each row can keep its own copy after this function
        // has returned. The target is set before the screen is marked as selected, so the
        // selection never refers to the previous target.
        const auto pick = [s](const BackdropTarget& t) {
            s->setPickedScreen(t);
            if (!s->screenSelected()) s->setScreenSelected(true);
        };
        // Each canvas is followed by its areas, indented. Targets compare by canvas and area
        // together, so picking an area does not mark its canvas row as picked too.
        for (const ScreenCanvas& canvas : store.backdropCanvases()) {
            const BackdropTarget whole{canvas.id, std::nullopt};
            list->addWidget(new BackdropTargetRow(store, whole, canvas.name, false, *shown == whole, pick));
            for (const ScreenArea& area : canvas.areas) {
                const BackdropTarget part{canvas.id, area.id};
                list->addWidget(new BackdropTargetRow(store, part, area.name, true, *shown == part, pick));
            }
        }
        body->addLayout(list);
        body->addWidget(new OutputIdleRows(store));
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Color::hairline().name()));
        body->addWidget(divider);
        // The editor's own choices last while its target stays picked, across rebuilds of the column.
        if (!context.backdropState || context.backdropTarget != *shown) {
            context.backdropTarget = *shown;
            // The state lives in the context and not in the editor widget, which is deleted with
            // the card. Going from a canvas to one of its own areas counts as a new target and
            // starts fresh state.
            context.backdropState = std::make_shared<backdrops::EditorState>();
        }
        body->addWidget(new BackdropEditor(context, *shown, context.backdropState));
    }, parent);
    return card;
}

}  // namespace lumora
