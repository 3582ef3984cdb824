/*
 * Draws a service's run as rows between a fixed header and a footer, and keeps the active row in
 * view. Data comes in through rebuild(), which has rows_ work out the models for the present time,
 * compares them with what was last drawn and replaces the parts that differ. A store signal draws
 * nothing itself: it sets storeChanged_, which a later rebuild() reads and clears. Clicks go the
 * other way, looking the row up by id in the current run before calling the store or the panel.
 */
#include "ui/scenes/ServiceList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/FollowHold.h"
#include "ui/scenes/SceneGroupsSection.h"
#include "ui/scenes/ScenesPanelHost.h"
#include "ui/scenes/ServiceRowView.h"
#include "ui/scenes/model/ControllerMenus.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"
#include "ui/timeline/TimelineViews.h"

namespace lumora {

namespace {

// The list's own tick: start times and the controller's presence move on without a store change.
constexpr int serviceTickMs = 5000;

// Kept in dot_ as a plain QLabel, which rebuild() casts back to this type to set the colour; no
// other kind of label may be put there.
class ServiceHeaderDot : public QLabel {
public:
    explicit ServiceHeaderDot(QWidget* parent) : QLabel(parent) { setFixedSize(6, 6); }
    void setColour(const QColor& c) {
        colour_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(rect());
    }

private:
    QColor colour_;
};

}  // namespace

// The panel must not be null: its store is read at once for rows_. No rows, groups or footer exist
// yet when this returns; the first rebuild() that finds a run makes them.
ServiceList::ServiceList(ScenesPanelHost* panel, Clock now, QWidget* parent)
    : QWidget(parent), panel_(panel), now_(std::move(now)), rows_(std::make_unique<ServiceRows>(panel->store())) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(8, 4, 8, 8);
    column_->setSpacing(0);

    // The header stays put above the scrolling rows, so the controller's presence is always in view.
    header_ = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(12, 4, 12, 6);
    headerColumn->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* dot = new ServiceHeaderDot(header_);
    dot_ = dot;
    title_ = Kit::text({}, Fonts::system(12.5, QFont::DemiBold), ScenesColor::secondary(), header_);
    // Ignored lets a long title be cut short by the row's width instead of widening the header or
    // pushing the count out.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    count_ = Kit::text({}, Fonts::monospacedDigits(12.5, QFont::DemiBold), ScenesColor::secondary(), header_);
    titleRow->addWidget(dot_, 0, Qt::AlignVCenter);
    titleRow->addWidget(title_, 1);
    titleRow->addWidget(count_);
    headerColumn->addLayout(titleRow);
    times_ = Kit::text({}, Fonts::system(12.5), ScenesColor::secondary(), header_);
    times_->setToolTip(QStringLiteral("Where the times come from: Planning Center's service time, or estimates from "
                                      "when the service started"));
    headerColumn->addWidget(times_);
    outer->addWidget(header_);
    // The stretch stays the last item of the column: rows go in from index 0 and the groups just
    // before it, so a short list sits at the top.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    // Until the operator scrolls, the active row stays in the middle as the rows settle and grow.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        // seenActive_ is empty until a rebuild finds an active row, so the test stops before it
        // reads scrollAnimation_, which is created further down. A running animation is left to
        // finish, as a jump here would fight with its next step.
        if (!userScrolled_ && seenActive_ && scrollAnimation_->state() != QAbstractAnimation::Running) scrollToActive(false);
    });
    // actionTriggered comes from the operator's wheel, keys or handle and not from setValue(), so
    // the list's own scrolling does not count as theirs.
    connect(scroll_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { userScrolled_ = true; });
    outer->addWidget(scroll_, 1);

    auto* footerBox = new QWidget(this);
    footerSlot_ = new QVBoxLayout(footerBox);
    footerSlot_->setContentsMargins(8, 8, 8, 8);
    outer->addWidget(footerBox);

    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(150);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { scroll_->verticalScrollBar()->setValue(v.toInt()); });
    // Just a flag: however many fields change before the next rebuild(), the groups and the footer
    // are made anew once.
    connect(&panel_->store(), &ShowStore::fieldChanged, this, [this](ShowStore::Field) { storeChanged_ = true; });
    tick_ = new QTimer(this);
    tick_->setInterval(serviceTickMs);
    // The tick brings no lock state of its own, so it repeats the last one given.
    connect(tick_, &QTimer::timeout, this, [this] { rebuild(locked_); });
    tick_->start();
}

ServiceList::~ServiceList() = default;

void ServiceList::rebuild(bool locked) {
    ShowStore& store = panel_->store();
    const Date now = now_();
    const bool lockChanged = locked != locked_;
    locked_ = locked;
    const std::vector<ServiceRowModel>& models = rows_->build(now, panel_->foldedScenes());
    const std::optional<RunOfShow>& run = rows_->run();
    setVisible(run.has_value());
    // Without a run the drawn parts stay as they were, hidden. storeChanged_ is not cleared here,
    // so the next rebuild that has a run still acts on the change.
    if (!run) return;

    const ControllerTexts::ListHeader h = ControllerTexts::listHeader(store, run->timeline.list, run->timeline.timing, now);
    static_cast<ServiceHeaderDot*>(dot_)->setColour(h.away ? ScenesColor::amber() : ScenesColor::green());
    const QColor headerColour = h.away ? ScenesColor::amber() : ScenesColor::secondary();
    if (title_->text() != h.title) title_->setText(h.title);
    Kit::setTextColor(title_, headerColour);
    Kit::setTextColor(count_, headerColour);
    title_->setToolTip(h.help);
    count_->setText(h.count);
    times_->setVisible(h.timesLine.has_value());
    if (h.timesLine && times_->text() != *h.timesLine) times_->setText(*h.timesLine);

    if (models != models_ || lockChanged || !builtOnce_) rebuildRows(models);
    const bool open = panel_->showingOtherServices();
    if (storeChanged_ || lockChanged || groupsOpen_ != open || !groups_) {
        delete groups_;
        groups_ = new SceneGroupsSection(panel_, locked, content_);
        // count() - 1 is the stretch's index: with 4 rows the column holds 5 items, and the groups
        // go in at 4, below the rows.
        column_->insertWidget(column_->count() - 1, groups_);
        groupsOpen_ = open;
    }

    const ControllerTexts::Next next = ControllerTexts::serviceNext(store, *run, locked, now);
    // builtNext_ starts empty and so differs from whatever Next comes first. storeChanged_ may be
    // cleared only below this test, because the groups and the footer both read it.
    if (storeChanged_ || lockChanged || builtNext_ != next) rebuildFooter(next);
    storeChanged_ = false;

    const std::optional<QString> active = run->activeID;
    // The first pass jumps without animation, and from the event loop, when the new rows can be
    // laid out. Later passes scroll only when the active id changes, which also ends the
    // operator's own scrolling; while the id stays the same the position is left alone.
    if (!builtOnce_) {
        builtOnce_ = true;
        seenActive_ = active;
        if (active) QTimer::singleShot(0, this, [this] { scrollToActive(false); });
    } else if (active != seenActive_) {
        seenActive_ = active;
        userScrolled_ = false;
        if (active) scrollToActive(true);
    }
}

void ServiceList::rebuildRows(const std::vector<ServiceRowModel>& models) {
    for (ServiceRowView* v : views_) {
        column_->removeWidget(v);
        v->hide();
        // A view lives on until control is back in the event loop, so a rebuild reached from a
        // row's own click does not destroy the object whose handler is still running.
        v->deleteLater();
    }
    views_.clear();
    models_ = models;
    const Clock clock = now_;
    int at = 0;
    for (const ServiceRowModel& m : models_) {
        // The handlers keep the id and not the model, since models_ is replaced at the next
        // rebuild. Folding is passed in whether locked or not; the click and the menu are set only
        // when unlocked.
        const QString id = m.id;
        auto* view = new ServiceRowView(m, [this, id] { panel_->toggleFold(id); }, [clock] { return clock().seconds; },
                                        content_);
        view->setContentsMargins(0, 0, 0, 0);
        if (locked_) {
            view->setToolTip(SceneTexts::lockedRowTooltip);
        } else {
            view->clicked = [this, id] { clickRow(id); };
            view->menuRequested = [this, id](const QPoint& global) { openRowMenu(id, global); };
        }
        column_->insertWidget(at++, view);
        view->show();
        views_.push_back(view);
    }
}

// The row is looked up at the time of the click, so an id that has left the run does nothing. A
// shared scene is brought up, another row takes the scene its lightID names, and a row with
// neither is ignored.
void ServiceList::clickRow(const QString& id) {
    if (locked_ || !rows_->run()) return;
    ShowStore& store = panel_->store();
    const RunOfShow::Row* row = rows_->run()->row(id);
    if (!row) return;
    if (const auto* shared = std::get_if<SharedScene>(&row->source)) {
        // A copy, because the row belongs to the run inside rows_ and would not outlast a new
        // build during the call.
        const SharedScene scene = *shared;
        store.bringUp(scene);
    } else if (row->lightID) {
        store.takeScene(*row->lightID);
    }
}

void ServiceList::openRowMenu(const QString& id, const QPoint& global) {
    if (locked_ || !rows_->run()) return;
    ShowStore& store = panel_->store();
    const RunOfShow::Row* row = rows_->run()->row(id);
    if (!row) return;
    if (const auto* shared = std::get_if<SharedScene>(&row->source)) {
        const SharedScene scene = *shared;
        panel_->showMenu(ControllerMenus::controllerSceneMenu(store, scene, store.orvaneLook(scene), panel_->actions()),
                         global);
    } else if (row->lightID) {
        // A scene the store cannot find opens no menu.
        if (const VazarIcene* scene = store.scene(*row->lightID)) panel_->showMenu(panel_->sceneMenu(*scene), global);
    }
}

// next_ and followHold_ point to new buttons after each call, so a pointer taken earlier from
// nextButton() or followHold() must not be kept.
void ServiceList::rebuildFooter(const ControllerTexts::Next& next) {
    builtNext_ = next;
    delete footer_;
    std::optional<TimelineNextButton::Next> shown;
    if (next.symbol) shown = TimelineNextButton::Next{*next.symbol, next.color, next.name};
    std::optional<TimelineNextButton::Due> due;
    if (next.due) due = TimelineNextButton::Due{next.due->first, next.due->second};
    next_ = new TimelineNextButton(QStringLiteral("Next"), shown, due, next.help);
    next_->setEnabled(next.enabled);
    connect(next_, &QAbstractButton::clicked, this, [this] {
        if (!rows_->run()) return;
        // The scene is worked out from the run at the time of the click, not from the Next this
        // footer was drawn with.
        if (const SharedScene* scene = ControllerTexts::serviceNextScene(*rows_->run())) {
            const SharedScene copy = *scene;
            panel_->store().bringUp(copy);
        }
    });
    followHold_ = new FollowHoldButton(&panel_->store(), locked_);
    footer_ = new TimelineFooter(
        next_, followHold_,
        [this]() -> std::optional<double> {
            // Read afresh at each call, so a start time that arrives later needs no new footer. It
            // is turned from Unix time into Date seconds, the scale the clock below also gives.
            if (!rows_->run()) return std::nullopt;
            const std::optional<SharedShowTiming>& timing = rows_->run()->timeline.timing;
            if (!timing || !timing->serviceStartedAt) return std::nullopt;
            return Date::fromUnix(*timing->serviceStartedAt).seconds;
        },
        QStringLiteral("Elapsed"), true, [clock = now_] { return clock().seconds; });
    footerSlot_->addWidget(footer_);
}

// Runs whether or not the operator has scrolled, and leaves userScrolled_ as it was.
void ServiceList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown at its real size only now: put the active row in the middle again.
    if (seenActive_) scrollToActive(false);
}

void ServiceList::scrollToActive(bool animated) {
    for (ServiceRowView* v : views_) {
        if (v->model().id != seenActive_) continue;
        // Rows may have just been inserted; without this their geometry could still be the old
        // one.
        content_->layout()->activate();
        const int centre = v->geometry().center().y();
        // With a viewport 300 high and a maximum of 350, a row centred at 400 gives 250. One at
        // 100 gives -50, held at 0, and one at 600 gives 450, held at 350, so rows near the ends
        // sit off the middle.
        const int target = std::clamp(centre - scroll_->viewport()->height() / 2, 0, scroll_->verticalScrollBar()->maximum());
        if (animated) {
            // Stopped first so that a second change in mid-scroll starts from where the bar is
            // now.
            scrollAnimation_->stop();
            scrollAnimation_->setStartValue(scroll_->verticalScrollBar()->value());
            scrollAnimation_->setEndValue(target);
            scrollAnimation_->start();
        } else {
            scroll_->verticalScrollBar()->setValue(target);
        }
        return;
    }
}

}  // namespace lumora
