/*
 * Provides a hold/follow switch and a footer that sets it beside the Next button. A click on the
 * switch changes the store, and the store's fieldChanged signal brings the switch to redraw(). The
 * footer listens to no such signal: its owner calls rebuild(), which replaces the whole footer
 * when its inputs changed.
 */
#include "ui/scenes/FollowHold.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/RunOfShow.h"
#include "store/ShowStore.h"
#include "ui/scenes/model/ControllerTexts.h"
#include "ui/timeline/TimelineViews.h"

namespace lumora {

FollowHoldButton::FollowHoldButton(ShowStore* store, bool locked, QWidget* parent)
    : QWidget(parent), store_(store), locked_(locked) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // held_ is the opposite of the store's value while the drawn button is right, so equal values
    // mean it is stale. With held_ false, a change of following from true to false makes both
    // false and redraws.
    connect(store_, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::followsOrvane && held_ == store_->followsOrvane()) redraw();
    });
    redraw();
}

void FollowHoldButton::redraw() {
    held_ = !store_->followsOrvane();
    delete button_;
    button_ = new TimelineHoldButton(held_, ControllerTexts::followHoldHelp(held_), this);
    button_->setEnabled(!locked_);
    layout()->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this] { click(); });
}

// Holding acts at once. Following again asks first when answerName() is set and otherwise resumes
// directly. held_ is left alone here and changes in redraw().
void FollowHoldButton::click() {
    if (locked_) return;
    if (!held_) {
        store_->setFollowsOrvane(false);
        return;
    }
    if (store_->answerName()) ask();
    else store_->resumeFollowing(false);
}

void FollowHoldButton::ask() {
    const ControllerTexts::CatchUpQuestion q = ControllerTexts::catchUpQuestion(*store_);
    auto* box = new QMessageBox(QMessageBox::Question, q.title, q.message, QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton* bringUp = nullptr;
    // Without a title there is no such button and bringUp stays null, which the handler tests.
    if (q.bringUpTitle) bringUp = box->addButton(*q.bringUpTitle, QMessageBox::AcceptRole);
    QPushButton* wait = box->addButton(QStringLiteral("Wait for Its Next Scene"), QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setEscapeButton(cancel);
    question_ = box;
    ShowStore* store = store_;
    connect(box, &QMessageBox::buttonClicked, store_, [store, bringUp, wait](QAbstractButton* b) {
        if (bringUp && b == bringUp) {
            // Following is switched on before the catch-up call. Cancel matches neither branch and
            // leaves the hold in place.
            store->setFollowsOrvane(true);
            store->catchUpWithCue();
        } else if (b == wait) {
            store->resumeFollowing(false);
        }
    });
    box->open();
}

// What the footer was last drawn from. A new input that shows in the footer has to be added here,
// or rebuild() takes the footer as unchanged.
struct OwnScenesFooter::Built {
    ControllerTexts::Next next;
    bool followHold = false;
    bool locked = false;
    bool operator==(const Built&) const = default;
};

OwnScenesFooter::OwnScenesFooter(ShowStore* store, Clock now, QWidget* parent)
    : QWidget(parent), store_(store), now_(std::move(now)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
}

void OwnScenesFooter::rebuild(bool locked) {
    const OwnRunOfShow run = OwnRunOfShow::build(*store_);
    Built built{ControllerTexts::ownNext(*store_, run, locked), ControllerTexts::ownFooterShowsFollowHold(*store_), locked};
    if (built_ && *built_ == built) return;
    built_ = std::make_shared<Built>(built);
    delete footer_;
    std::optional<TimelineNextButton::Next> next;
    if (built.next.symbol) next = TimelineNextButton::Next{*built.next.symbol, built.next.color, built.next.name};
    next_ = new TimelineNextButton(QStringLiteral("Next"), next, std::nullopt, built.next.help);
    next_->setEnabled(built.next.enabled);
    ShowStore* store = store_;
    // The next scene is worked out again at the click, so a list edited since the last rebuild
    // gives the present one. If there is none, or it is gone, nothing happens.
    connect(next_, &QAbstractButton::clicked, store_, [store] {
        const OwnRunOfShow now = OwnRunOfShow::build(*store);
        if (now.nextID && store->scene(*now.nextID)) store->takeScene(*now.nextID);
    });
    followHold_ = built.followHold ? new FollowHoldButton(store_, locked) : nullptr;
    const Clock clock = now_;
    footer_ = new TimelineFooter(next_, followHold_, [] { return std::optional<double>(); },
                                 QStringLiteral("Service elapsed"), false, [clock] { return clock().seconds; }, this);
    layout()->addWidget(footer_);
}

}  // namespace lumora
