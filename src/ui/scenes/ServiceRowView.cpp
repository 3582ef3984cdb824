/*
 * Turns one row model into a finished timeline row: a record for the rail and name, a detail line
 * under it and, where needed, accessories at its side. Everything is built once in the constructor
 * and nothing updates it afterwards, so a changed model needs a new view. Clicks and menu requests
 * leave through two callbacks that the owner sets after construction, and either may stay empty.
 */
#include "ui/scenes/ServiceRowView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/ChangedDot.h"
#include "ui/scenes/LookSwatchView.h"
#include "ui/scenes/model/ScenesColors.h"
#include "ui/timeline/TimelineViews.h"

namespace lumora {

namespace {

// The start becomes plain Date seconds, so the clock passed to the view must count in the same
// scale.
Timeline::LiveTiming rowTiming(const ShowTimeline::LiveTiming& t) {
    return {t.startedAt.seconds, t.planned, t.plannedIsEstimate};
}

// The normal tone leaves the switch for the return below. With no default case, a compiler that
// checks enum switches can point out a tone added later.
QColor toneColor(ServiceRowModel::Tone tone) {
    switch (tone) {
    case ServiceRowModel::Tone::warn: return ScenesColor::amber();
    case ServiceRowModel::Tone::upNext: return ScenesColor::cyan();
    case ServiceRowModel::Tone::normal: break;
    }
    return ScenesColor::secondary();
}

}  // namespace

// The model is copied, so the caller's may go away; ServiceList reads the copy's id to find the
// active row.
ServiceRowView::ServiceRowView(const ServiceRowModel& model, std::function<void()> toggle, Clock now, QWidget* parent)
    : QWidget(parent), model_(model) {
    TimelineRowRecord record;
    record.phase = railPhase(model.phase);
    record.isSub = model.isSub;
    record.isFirst = model.isFirst;
    record.isLast = model.isLast;
    record.litBelow = model.litBelow;
    record.symbol = model.symbol;
    record.color = model.tint;
    record.number = model.number;
    record.name = model.name;
    record.isLiveRow = model.isLive;
    record.groupIsLive = model.holdsActive;
    if (model.slot) {
        // QDateTime wants whole milliseconds since 1970: 1000.25 seconds becomes 1000250, and
        // anything finer is cut off.
        record.start = QDateTime::fromMSecsSinceEpoch(qint64(model.slot->start.unixSeconds() * 1000));
        record.startIsEstimate = model.slot->isEstimate;
    }

    QWidget* detail = nullptr;
    QWidget* bar = nullptr;
    // A live row shows a running clock and a progress bar in place of the swatch and subtitle.
    // Both lambdas hold their own copy of the timing, as they are called long after the model
    // reference is gone.
    if (model.liveTiming) {
        const Timeline::LiveTiming timing = rowTiming(*model.liveTiming);
        detail = new TimelineLiveClock([timing] { return std::optional(timing); }, model.partName, now);
        bar = new TimelineLiveBar([timing] { return std::optional(timing); }, now);
    } else {
        detail = new QWidget;
        auto* line = new QHBoxLayout(detail);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        auto* swatch = new LookSwatchView(model.swatch, LookSwatchView::Shape::capsule, QSize(12, 6), detail);
        swatch->setToolTip(QStringLiteral("Its look's colours"));
        line->addWidget(swatch, 0, Qt::AlignVCenter);
        subtitle_ = Kit::text(model.subtitle, Fonts::system(model.isSub ? 11.875 : 13.125), toneColor(model.tone), detail);
        subtitle_->setToolTip(model.help);
        // With the policy ignored and no minimum width, a long subtitle is cut short instead of
        // making the row wider than the list.
        subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        subtitle_->setMinimumWidth(0);
        line->addWidget(subtitle_, 1);
    }

    QWidget* accessories = nullptr;
    // Stays null when there is nothing to show, so the row gets no empty box. This condition must
    // name each case handled below, or that case alone would not appear.
    if (model.changed || model.onAir || model.blind || model.showsToggle) {
        accessories = new QWidget;
        auto* row = new QHBoxLayout(accessories);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        if (model.changed) row->addWidget(new ChangedDot(QStringLiteral("Changed since recalled"), accessories), 0, Qt::AlignVCenter);
        if (model.onAir) {
            auto* wave = Kit::symbol(QStringLiteral("waveform.path"), ScenesColor::green(), 12.5, accessories);
            wave->setToolTip(QStringLiteral("Orvane's scene on air. The lights are on the scene brought up here."));
            row->addWidget(wave);
        }
        if (model.blind) {
            auto* badge = Kit::text(QStringLiteral("BLIND"), Fonts::system(10, QFont::Black), ScenesColor::cyan(), accessories);
            badge->setToolTip(QStringLiteral("Open in blind"));
            row->addWidget(badge);
        }
        if (model.showsToggle) {
            toggle_ = new TimelineGroupToggle(model.subCount, model.isExpanded, model.holdsActive, model.tint,
                                              QStringLiteral("sub-scene"), accessories);
            // The callback is moved into the connection, so toggle is empty from here on. The
            // button is also the context object, which ends the connection when the button goes.
            QObject::connect(toggle_, &QAbstractButton::clicked, toggle_, [toggle = std::move(toggle)] {
                if (toggle) toggle();
            });
            row->addWidget(toggle_);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimelineRow(record, detail, accessories, nullptr, bar, this));
}

// A press that is dragged off the row and let go outside does nothing. The base class is called
// after clicked(), so the callback must not delete this view directly; deleteLater() is fine.
void ServiceRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked) clicked();
    QWidget::mouseReleaseEvent(event);
}

void ServiceRowView::contextMenuEvent(QContextMenuEvent* event) {
    // Passes the global position, since the menu is placed on the screen and not in the row. With
    // no callback, as on a locked row, nothing opens.
    if (menuRequested) menuRequested(event->globalPos());
}

}  // namespace lumora
