/*
 * Offers the store's last look change and last paste as banners, with buttons for the steps the
 * store doesn't refuse. Store changes and a single-shot timer both lead to LookChangeBanner::tick,
 * which works out the rows that should stand, rebuilds them only when that set differs, and sets
 * the timer for the next moment that matters. The rows call the store directly and don't touch the
 * banner; it catches up when the store reports the changed field.
 */
#include "ui/media/LookChangeBanner.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/PaletteSheetTexts.h"

namespace lumora {

namespace {

bool changeIsLive(const LookChange& change) { return std::holds_alternative<LookChange::Live>(change.place); }

// A place that is neither live nor Blind gets the stack symbol.
QString changeSymbol(const LookChange& change) {
    if (changeIsLive(change)) return QStringLiteral("dot.radiowaves.left.and.right");
    if (std::holds_alternative<LookChange::Blind>(change.place)) return QStringLiteral("eye.slash");
    return QStringLiteral("square.stack");
}

QColor changeTint(const LookChange& change) { return changeIsLive(change) ? Color::ok() : Color::warning(); }

}  // namespace

// The row keeps its own copy of the change, so its buttons still act on that one after the store's
// record has moved on. A step that isn't offered gets no button and its pointer stays null, which
// callers of liveButton and undoButton must expect.
LookChangeRow::LookChangeRow(ShowStore& s, const LookChange& change, bool canGoLive, bool canUndo, QWidget* parent)
    : QWidget(parent), store(s), change_(change) {
    setMaximumWidth(620);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    row->addWidget(Kit::symbol(changeSymbol(change), changeTint(change), 15, this), 0, Qt::AlignVCenter);
    message_ = Kit::text(change.message, Fonts::system(13.75), Color::textPrimary(), this);
    message_->setWordWrap(true);
    // Wide enough to read, up to the banner's 620 points with its buttons; at most two lines, the
    // whole message in the tooltip.
    const QFontMetrics metrics(message_->font());
    // The least width is the message on one line plus 4, but no more than 340: a text 200 wide
    // asks for 204, one 500 wide asks for 340 and wraps.
    message_->setMinimumWidth(std::min(metrics.horizontalAdvance(change.message) + 4, 340));
    message_->setMaximumHeight(2 * metrics.lineSpacing());
    message_->setToolTip(change.message);
    row->addWidget(message_, 1, Qt::AlignVCenter);
    if (canGoLive) {
        live_ = new QPushButton(QStringLiteral("Set Live Now"), this);
        live_->setToolTip(QStringLiteral("Put it on live now, fading over the live change time"));
        connect(live_, &QPushButton::clicked, this, [this] { store.takeLiveStep(change_); });
        row->addWidget(live_, 0, Qt::AlignVCenter);
    }
    if (canUndo) {
        undo_ = new QPushButton(QStringLiteral("Undo"), this);
        undo_->setToolTip(QStringLiteral("Put it back as it was"));
        connect(undo_, &QPushButton::clicked, this, [this] { store.undoLookChange(change_); });
        row->addWidget(undo_, 0, Qt::AlignVCenter);
    }
    close_ = new QPushButton(this);
    close_->setFlat(true);
    close_->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark"), Color::textSecondary(), 24)));
    close_->setIconSize(QSize(12, 12));
    close_->setToolTip(QStringLiteral("Close"));
    connect(close_, &QPushButton::clicked, this, [this] {
        // The row isn't told which record it came from, so the id decides: a match with the last
        // paste clears that, anything else clears the last look change. The row doesn't remove
        // itself; that is left to tick.
        if (store.lastPaste() && store.lastPaste()->id == change_.id)
            store.setLastPaste(std::nullopt);
        else
            store.setLastLookChange(std::nullopt);
    });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
}

QString LookChangeRow::message() const { return message_->text(); }

void LookChangeRow::setActionsEnabled(bool on) {
    if (live_) live_->setEnabled(on);
    if (undo_) undo_->setEnabled(on);
}

void LookChangeRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Color::withOpacity(changeTint(change_), 0.6), 1));
    p.setBrush(Color::withOpacity(Color::raised(), 0.95));
    // Half the shorter side rounds the ends fully: a row 40 high is drawn 39 high with a radius of
    // 19.5.
    const double radius = std::min(r.height(), r.width()) / 2;
    p.drawRoundedRect(r, radius, radius);
}

// The store may be null; then nothing is connected and tick finds no changes. The timer and the
// column must exist before the tick that closes the constructor, since it uses both.
LookChangeBanner::LookChangeBanner(ShowStore* s, std::function<Date()> clock, QWidget* parent)
    : QWidget(parent), store(s), now(std::move(clock)), timer(new QTimer(this)), column(new QVBoxLayout(this)) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &LookChangeBanner::tick);
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            using F = ShowStore::Field;
            // Whether a change can still go live or back depends on the show, Blind and the lock.
            if (f == F::lastLookChange || f == F::lastPaste || f == F::locked || f == F::show || f == F::blind ||
                f == F::blindSceneID || f == F::blindPresetID)
                tick();
        });
    tick();
}

void LookChangeBanner::tick() {
    std::vector<LookChange> changes;
    // While locked the list stays empty and the rest runs as usual, which removes the rows, stops
    // the timer and hides the banner.
    if (store && !store->locked()) {
        if (store->lastLookChange()) changes.push_back(*store->lastLookChange());
        // A paste that is also the last look change has the same id and is listed once.
        if (store->lastPaste() && (changes.empty() || changes.front().id != store->lastPaste()->id))
            changes.push_back(*store->lastPaste());
    }
    const Date at = now();
    std::vector<Shown> wanted;
    std::vector<LookChange> kept;
    std::vector<bool> enabled;
    // Below zero means that no tick is needed; zero itself is a valid wait.
    double next = -1;
    for (const LookChange& change : changes) {
        // An empty refusal means that the step is allowed. The store can't be null here, as the
        // list is only filled from one.
        const bool live = !store->liveStepRefusal(change);
        const bool undo = !store->undoRefusal(change);
        if (!live && !undo) continue;
        const PaletteSheetTexts::BannerTiming timing = PaletteSheetTexts::bannerTiming(change, at);
        if (!timing.shown) continue;
        // The three lists grow together, so one index means the same change in each of them.
        wanted.push_back({change.id, live, undo});
        kept.push_back(change);
        enabled.push_back(timing.actionsEnabled);
        // Ticks are only needed while something is still to come: the actions or the end.
        if (!timing.actionsEnabled || change.lasts) {
            const double wait = PaletteSheetTexts::secondsToNextTick(change, at);
            next = next < 0 ? wait : std::min(next, wait);
        }
    }
    const bool wasShown = !rows_.empty();
    // Only the ids, the allowed steps and their order count here, so a tick that merely enables
    // the buttons keeps the widgets.
    if (wanted != shown) {
        // The deletion is put off because a click in one of these rows can lead here through the
        // store's signal, while its button is still handling that click.
        for (LookChangeRow* row : rows_) row->deleteLater();
        rows_.clear();
        for (size_t k = 0; k < kept.size(); ++k) {
            auto* row = new LookChangeRow(*store, kept[k], wanted[k].live, wanted[k].undo, this);
            column->addWidget(row, 0, Qt::AlignHCenter);
            rows_.push_back(row);
        }
        shown = wanted;
    }
    // Runs for kept rows too; they still match the list, since they are only kept when the wanted
    // set is the same.
    for (size_t k = 0; k < rows_.size(); ++k) rows_[k]->setActionsEnabled(enabled[k]);
    // Rounding up keeps the timer from being set short of the moment: 0.2504 seconds becomes 251
    // ms. Starting it again replaces the wait under way.
    if (next >= 0)
        timer->start(int(std::ceil(next * 1000)));
    else
        timer->stop();
    setVisible(!rows_.empty());
    adjustSize();
    // Sent after each tick that had rows before or has them now, even when nothing changed; only a
    // banner that was empty and stays so is silent.
    if (wasShown || !rows_.empty()) emit shownChanged();
}

}  // namespace lumora
