/*
 * Fills a scroll area with a fresh column of cards and throws the old one away whenever the store,
 * a setting or the view's own state changes what they show. Changes meet in scheduleRebuild(),
 * which folds a burst of them into one rebuild() on the event loop and holds off while a drag is
 * open; the context's gestureEnded callback then asks again. Choices that must outlast a column
 * live in the context, while focus, caret and scroll position are carried over by rebuild()
 * itself.
 */
#include "ui/inspector/InspectorView.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/inspector/MediaSection.h"
#include "ui/inspector/ScreensSection.h"
#include "ui/inspector/InspectorCards.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/CardPlan.h"
#include "ui/inspector/rules/FoldKeys.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/MediaCardSearch.h"
#include "ui/media/MediaPanel.h"

namespace lumora {

InspectorView::InspectorView(ShowStore& store, KeyShortcutStore* keys, std::shared_ptr<UndoRegistrar> undo, QWidget* parent)
    : QScrollArea(parent), context_(std::make_unique<InspectorContext>(store, keys, std::move(undo))) {
    setObjectName(QStringLiteral("inspector"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar only while the cards overflow: an empty track reads as something broken.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Color::appBackground());
    setPalette(pal);
    setAutoFillBackground(true);
    context_->gestureEnded = [this] { scheduleRebuild(); };
    // The raw pointer is captured because the context itself holds this function. The panel state
    // is made on first use and left in the context, so the Media card finds the same one.
    context_->mediaSearchPanel = [ctx = context_.get()](QWidget* parent) -> QWidget* {
        if (!ctx->mediaPanel) ctx->mediaPanel = std::make_shared<MediaPanelState>();
        return mediaCardSearchPanel(ctx->store, ctx->mediaPanel, parent);
    };
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        using F = ShowStore::Field;
        if (f == F::selection) {
            // A whole gradient selected: the colour card follows the automatic choice again.
            std::set<QUuid> ids;
            for (const PatchedFixture& p : context_->store.selectedFixtures()) ids.insert(p.id);
            // Picked cells leave the operator's mode alone, even where their fixtures make up a
            // whole gradient.
            if (context_->store.pickedCells().empty() && context_->store.wholeGradient(ids)) context_->colorMode.reset();
        }
        switch (f) {
        case F::show: case F::selection: case F::cellSelection: case F::pickedTruss: case F::pickedScreen:
        case F::screenSelected: case F::blind: case F::forcedLive: case F::gradient: case F::locked: case F::mediaSearch:
            scheduleRebuild();
            break;
        default: break;
        }
    });
    connect(&store.settings(), &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(inspector::FoldKeys::settingsKey) || key == QLatin1String("pixelsAlike")) scheduleRebuild();
    });
    rebuild();
}

InspectorView::~InspectorView() = default;

void InspectorView::setEditingLayout(bool on) {
    if (context_->editingLayout == on) return;
    context_->editingLayout = on;
    scheduleRebuild();
}

void InspectorView::setCameraMode(CameraMode mode) {
    if (context_->cameraMode == mode) return;
    context_->cameraMode = mode;
    // The camera mode matters to the mounting card, which is built only while the layout is
    // edited; at other times the stored mode waits for the next rebuild.
    if (context_->editingLayout) scheduleRebuild();
}

void InspectorView::setScreensLink(VistrelLink* link) {
    context_->screensLink = link;
    scheduleRebuild();
}

void InspectorView::setLineUp(std::function<void(const QUuid& fixture)> open) {
    context_->lineUp = std::move(open);
    scheduleRebuild();
}

void InspectorView::scheduleRebuild() {
    // Five store signals in one turn lead to a single rebuild: the first posts the timer, the
    // other four find `pending` set.
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, this, [this] {
        // Mid-drag the slider under the hand stays; the column catches up when the drag ends.
        if (context_->inGesture()) {
            // Cleared although nothing was rebuilt: otherwise the call from gestureEnded would
            // return early and the column would stay out of date.
            pending = false;
            return;
        }
        rebuild();
    });
}

void InspectorView::rebuild() {
    pending = false;
    ShowStore& store = context_->store;
    // The focused widget is deleted with the old column, so just its object name is kept; a widget
    // without a name gets no focus back.
    QWidget* focused = focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    // A name being typed (each key renames) keeps its caret across the rebuild.
    const auto* typing = qobject_cast<QLineEdit*>(focused);
    const int caret = typing ? typing->cursorPosition() : -1;
    const int scrolled = verticalScrollBar()->value();

    auto* next = new QWidget;
    next->setObjectName(QStringLiteral("inspectorColumn"));
    next->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* cards = new QVBoxLayout(next);
    // The scroll bar stands at the right edge: it keeps the cards off the window's side.
    cards->setContentsMargins(12, 12, 4, 12);
    cards->setSpacing(12);
    // The column is as wide as the view: rows of buttons share that width rather than widen it.
    cards->setSizeConstraint(QLayout::SetNoConstraint);
    context_->selected = store.selectedFixtures();
    const std::vector<PatchedFixture>& selected = context_->selected;
    // The plan is a local of this function and the cards' body builders capture it by reference,
    // so nothing that outlives the build, such as a slider's callback, may hold on to it.
    const CardPlan plan = CardPlan::of(selected, store, context_->editingLayout);
    const auto add = [&](QWidget* w) {
        // Several builders return null when their card has nothing to show, as haze() does with no
        // hazers.
        if (w) cards->addWidget(w);
    };
    const Truss* truss = context_->editingLayout ? store.truss(store.pickedTruss()) : nullptr;
    if (plan.header) add(InspectorCards::selectionHeader(*context_, selected, next));
    if (truss) add(InspectorCards::truss(*context_, *truss, next));
    if (context_->editingLayout && !selected.empty()) {
        add(InspectorCards::mounting(*context_, selected, next));
        add(InspectorCards::stageBeam(*context_, selected, next));
    }
    if (plan.hint) {
        auto* hint = Kit::text(inspector::nothingSelectedHint(Kit::keyLabel(context_->keys, QStringLiteral("vazari.selectAll"))),
                               Fonts::system(13.75), Color::textSecondary(), next);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setWordWrap(true);
        hint->setContentsMargins(4, 0, 4, 0);
        cards->addWidget(hint);
    }
    add(InspectorCards::haze(*context_, plan.hazers, next));
    if (plan.lightCards) {
        add(InspectorCards::pixels(*context_, plan.pixels, plan.pixelCounts, next));
        add(InspectorCards::intensity(*context_, plan, next));
        add(InspectorCards::color(*context_, plan, next));
        add(InspectorCards::position(*context_, plan, next));
        add(InspectorCards::beam(*context_, plan, next));
        for (QWidget* w : InspectorCards::picks(*context_, plan.lights, next)) add(w);
        add(InspectorCards::effects(*context_, next));
    }
    if (!context_->editingLayout) {
        add(screensSection(*context_, context_->screensLink, next));
        add(mediaSection(*context_, next));
    }
    cards->addStretch(1);
    // The old column goes at once, with every widget in it, which is why signals lead here through
    // scheduleRebuild() rather than straight from a card's own handler.
    delete takeWidget();
    setWidget(next);
    column = next;
    // Set after the new column is in place, since the bar's range comes from it; a shorter column
    // clamps the old position.
    verticalScrollBar()->setValue(scrolled);
    if (!focusName.isEmpty())
        if (QWidget* again = next->findChild<QWidget*>(focusName)) {
            again->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(again); line && caret >= 0) line->setCursorPosition(caret);
        }
}

}  // namespace lumora
