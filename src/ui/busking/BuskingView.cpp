/*
 * Builds the scrolling page of the busking window: a header, then the four cards in one column,
 * all working on the same store. The cards are given the store and not each other, so what they
 * share goes through it. Hiding the page ends any learning in progress. The store is held as a
 * plain pointer and must outlive the view.
 */
#include "ui/busking/BuskingView.h"

#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/LastHeardCard.h"
#include "ui/busking/MappingsCard.h"
#include "ui/busking/NewMappingCard.h"
#include "ui/busking/QuickMapCard.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

BuskingView::BuskingView(ShowStore* store, std::optional<BuskingDevices> devices, std::function<Date()> now, QWidget* parent)
    : QScrollArea(parent), store(store) {
    setObjectName(QStringLiteral("busking"));
    // The window it fills closes on Escape and Ctrl+W, as Settings does.
    if (parent) Kit::closeOnEscapeAndCtrlW(parent->window());
    // The content follows the width of the viewport, which lets the wrapped introduction reflow;
    // with the horizontal bar off, anything wider would be cut.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // A plain widget paints its palette's background only with this on.
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Color::appBackground());
    content->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(buskview::label(QStringLiteral("Busking"), 22.5, Color::textPrimary(), content, false, QFont::Bold));
    header->addWidget(buskview::label(
        QStringLiteral("Play the lights from a MIDI keyboard or pad controller. Choose what a key or fader does and what it acts "
                       "on, click Learn, then press the key or move the fader. Keys press; a fader or knob follows its every step "
                       "for levels, colors that take its value, strobe rate, the live change time and the grand master."),
        13.75, Color::textSecondary(), content, true));
    column->addLayout(header);
    // The devices and the clock are moved into this card, so they are empty or unspecified below
    // this line.
    lastHeard_ = new LastHeardCard(store, std::move(devices), std::move(now), content);
    newMapping_ = new NewMappingCard(store, content);
    quickMaps_ = new QuickMapCard(store, content);
    mappings_ = new MappingsCard(store, content);
    column->addWidget(lastHeard_);
    column->addWidget(newMapping_);
    column->addWidget(quickMaps_);
    column->addWidget(mappings_);
    // Takes up the spare height, so the cards stay at the top in a tall window.
    column->addStretch(1);
    // The content has no parent until here, where the scroll area takes ownership. It comes last
    // because the layout should be in place before the widget is handed over.
    setWidget(content);
}

void BuskingView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    // A learning left armed would take the next key the operator presses for something else.
    if (store->buskLearning()) {
        // Clearing comes before the announcement, so whoever reacts to it finds no learning armed.
        // Minimizing the window also sends a hide event, so that ends a learning too.
        store->setBuskLearning(std::nullopt);
        store->announceMidiConfig();
    }
}

}  // namespace lumora
