/*
 * Turns one row model into a timeline row: the rail fields go into a TimelineRowRecord, while the
 * swatch, summary and badges are built here and handed over as its detail and accessory widgets.
 * All of it happens in the constructor, so a changed model needs a new view. The model is kept so
 * that the list can read the row's ids from it.
 */
#include "ui/scenes/OwnSceneRowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/ChangedDot.h"
#include "ui/scenes/LookSwatchView.h"
#include "ui/scenes/model/ScenesColors.h"
#include "ui/timeline/TimelineViews.h"

namespace lumora {

OwnSceneRowView::OwnSceneRowView(const OwnSceneRowModel& model, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), model_(model) {
    TimelineRowRecord record;
    record.phase = railPhase(model.phase);
    record.isSub = model.isSub;
    record.isFirst = model.isFirst;
    record.isLast = model.isLast;
    record.litBelow = model.litBelow;
    record.symbol = model.symbol;
    record.color = model.color;
    record.number = model.number;
    record.name = model.name;
    record.isLiveRow = model.isLive;
    record.groupIsLive = model.groupIsLive;

    // Made without a parent; it is handed to the TimelineRow created at the end.
    auto* detail = new QWidget;
    auto* line = new QHBoxLayout(detail);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    swatch_ = new LookSwatchView(model.swatch, LookSwatchView::Shape::capsule, QSize(12, 6), detail);
    swatch_->setToolTip(QStringLiteral("Its look's colours"));
    line->addWidget(swatch_, 0, Qt::AlignVCenter);
    // Sub-scenes get the smaller type, and the summary of the row that is up next is cyan.
    subtitle_ = Kit::text(model.summary, Fonts::system(model.isSub ? 11.875 : 13.125),
                          model.upNext ? ScenesColor::cyan() : ScenesColor::secondary(), detail);
    subtitle_->setToolTip(model.help);
    // A long summary is cut at the panel's edge rather than widening the row.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    subtitle_->setMinimumWidth(0);
    line->addWidget(subtitle_, 1);

    // Stays null when there is nothing to put in it. Each thing added below also has to be named
    // in this condition, or it is missing from rows that have just that.
    QWidget* accessories = nullptr;
    if (model.changed || model.blind || model.learning || model.showsToggle) {
        accessories = new QWidget;
        auto* row = new QHBoxLayout(accessories);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        if (model.changed) row->addWidget(new ChangedDot(QStringLiteral("Changed since recalled"), accessories), 0, Qt::AlignVCenter);
        if (model.blind) {
            auto* badge = Kit::text(QStringLiteral("BLIND"), Fonts::system(10, QFont::Black), ScenesColor::cyan(), accessories);
            badge->setToolTip(QStringLiteral("Open in blind; the stage keeps showing live"));
            row->addWidget(badge);
        }
        if (model.learning)
            row->addWidget(Kit::text(QStringLiteral("Press a pad…"), Fonts::system(12.5), ScenesColor::cyan(), accessories));
        if (model.showsToggle) {
            toggle_ = new TimelineGroupToggle(model.subCount, model.isExpanded, model.groupIsLive, model.color,
                                              QStringLiteral("sub-scene"), accessories);
            // toggle_ is the connection's context, so the handler goes when the button does. The
            // callback may be empty and is tested at the click.
            QObject::connect(toggle_, &QAbstractButton::clicked, toggle_, [toggle = std::move(toggle)] {
                if (toggle) toggle();
            });
            row->addWidget(toggle_);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimelineRow(record, detail, accessories, nullptr, nullptr, this));
}

}  // namespace lumora
