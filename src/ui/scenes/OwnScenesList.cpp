/*
 * Shows the own scenes as a scrolling column of rows and turns mouse events on them into recalls,
 * moves and menus. rebuild() gets the row models, replaces the views when something changed, sizes
 * the content and scrolls to a newly live row. An event filter on the rows and their children
 * finds the row meant, and the hooks or moveRows() carry the action out. Two numberings run side
 * by side: views_ counts the drawn rows, rowIDs() the positions in the list, and entryID links
 * them.
 */
#include "ui/scenes/OwnScenesList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/OwnSceneRowView.h"
#include "ui/scenes/model/SceneReorder.h"
#include "ui/scenes/model/SceneTexts.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

OwnScenesList::OwnScenesList(ShowStore* store, Hooks hooks, QWidget* parent)
    : QScrollArea(parent), store_(store), hooks_(std::move(hooks)), rows_(std::make_unique<OwnSceneRows>(*store)) {
    setFrameShape(QFrame::NoFrame);
    // The list sizes its rows itself (fitContent): the rows keep their height and the list scrolls.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(8, 4, 8, 8);
    column_->setSpacing(0);
    empty_ = Kit::text(QString(), Fonts::system(13.75), ScenesColor::secondary(), content_);
    empty_->setWordWrap(true);
    empty_->setContentsMargins(4, 8, 4, 8);
    column_->addWidget(empty_);
    column_->addStretch(1);
    setWidget(content_);
    // In no layout: the drag code places it by hand over the rows.
    dropLine_ = new QWidget(content_);
    dropLine_->setFixedHeight(2);
    dropLine_->setAutoFillBackground(true);
    QPalette pal = dropLine_->palette();
    pal.setColor(QPalette::Window, ScenesColor::cyan());
    dropLine_->setPalette(pal);
    dropLine_->hide();
    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(150);
    scroll_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { verticalScrollBar()->setValue(v.toInt()); });
}

OwnScenesList::~OwnScenesList() = default;

void OwnScenesList::rebuild(const std::set<QString>& folded, bool locked) {
    std::vector<OwnSceneRowModel> models = rows_->build(folded);
    // The models are built without the lock, yet it changes the row tooltips, so a change of it
    // forces new views too.
    const bool lockChanged = locked != locked_;
    locked_ = locked;
    const bool noScenes = store_->show().scenes.empty();
    empty_->setText(locked ? QStringLiteral("No scenes yet.")
                           : QStringLiteral("No scenes yet. Set up a look on the stage, then + saves it as a scene."));
    empty_->setVisible(noScenes);
    if (models != models_ || lockChanged || !builtOnce_) {
        const int kept = verticalScrollBar()->value();
        // The old views leave the layout and hide at once but are deleted later, as a rebuild may
        // come from a click inside one of them.
        for (OwnSceneRowView* v : views_) {
            column_->removeWidget(v);
            v->hide();
            v->deleteLater();
        }
        views_.clear();
        models_ = std::move(models);
        // Index 0 is the empty-list label, and the stretch stays last.
        int at = 1;
        for (const OwnSceneRowModel& m : models_) {
            const QString id = m.entryID;
            auto* view = new OwnSceneRowView(m, [this, id] { if (hooks_.toggleFold) hooks_.toggleFold(id); }, content_);
            // Rows keep their height: a long list scrolls rather than squeezing them.
            view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            view->setToolTip(locked ? SceneTexts::lockedRowTooltip : QString());
            view->installEventFilter(this);
            // Mouse events reach the innermost widget, so the children are watched as well.
            // Buttons are left out, which lets the fold toggle get its own clicks.
            for (QWidget* child : view->findChildren<QWidget*>())
                if (!qobject_cast<QAbstractButton*>(child)) child->installEventFilter(this);
            column_->insertWidget(at++, view);
            view->show();  // at once, so the layout counts it before the list is sized
            views_.push_back(view);
        }
        // Settle the new rows' size now, so the scroll range is there before the old place is put back.
        fitContent();
        verticalScrollBar()->setValue(kept);
    }
    const std::optional<QString> live = rows_->liveID();
    // The first build jumps to the live row. Later ones glide, and just when another row went
    // live, so folding leaves the user's place alone. seenLive_ is set first because
    // scrollToLive() looks the row up by it.
    if (!builtOnce_) {
        builtOnce_ = true;
        seenLive_ = live;
        if (live) scrollToLive(false);
    } else if (live != seenLive_) {
        seenLive_ = live;
        if (live) scrollToLive(true);
    }
}

// Gives the content the viewport's width and at least its height. With a viewport 400 high, 300 of
// rows give 400 and no scrolling, while 900 give 900 and a scroll range of 500.
void OwnScenesList::fitContent() {
    column_->activate();
    const int width = viewport()->width();
    const int height = column_->hasHeightForWidth() ? column_->totalHeightForWidth(width) : column_->totalMinimumSize().height();
    content_->resize(width, std::max(viewport()->height(), height));
}

void OwnScenesList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitContent();
}

// Does nothing when the live row is not among the drawn ones.
void OwnScenesList::scrollToLive(bool animated) {
    for (OwnSceneRowView* v : views_) {
        if (v->model().entryID != seenLive_) continue;
        content_->layout()->activate();
        const int centre = v->geometry().center().y();
        // Centres the row as far as the range allows: in a view 400 high with a maximum of 500, a
        // centre at 600 gives 400, at 100 gives 0 and at 850 gives 500.
        const int target = std::clamp(centre - viewport()->height() / 2, 0, verticalScrollBar()->maximum());
        if (animated) {
            scroll_->stop();
            scroll_->setStartValue(verticalScrollBar()->value());
            scroll_->setEndValue(target);
            scroll_->start();
        } else {
            verticalScrollBar()->setValue(target);
        }
        return;
    }
}

// Climbs through the parents until it meets a row view, so a click on a label counts for its row.
// Anything outside the rows gives -1.
int OwnScenesList::rowIndexOf(const QObject* w) const {
    for (const QObject* o = w; o; o = o->parent())
        for (size_t i = 0; i < views_.size(); ++i)
            if (views_[i] == o) return int(i);
    return -1;
}

// Gives the position of the first row whose middle lies below the pointer, or the list's size past
// the last. With just three rows, centred at 20, 60 and 100, 50 gives 1 and 110 gives 3. A dragged
// row is still counted.
int OwnScenesList::dropIndexAt(int contentY) const {
    // Positions count the visible rows of the list, drawn or not.
    const std::vector<QString>& ids = rows_->rowIDs();
    for (const OwnSceneRowView* v : views_) {
        if (contentY < v->geometry().center().y()) {
            const auto it = std::ranges::find(ids, v->model().entryID);
            return int(it - ids.begin());
        }
    }
    return int(ids.size());
}

void OwnScenesList::moveRows(const std::set<int>& sources, int destination) {
    moveOwnScenes(*store_, sources, destination, rows_->rowIDs());
}

bool OwnScenesList::eventFilter(QObject* watched, QEvent* event) {
    const int row = rowIndexOf(watched);
    // The base class watches the content widget through this same filter and has to get its
    // events.
    if (row < 0) return QScrollArea::eventFilter(watched, event);
    if (locked_) {
        // Locked rows take no click, no drag and no menu; they carry the lock tooltip.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::ContextMenu: return true;
        default: return QScrollArea::eventFilter(watched, event);
        }
    }
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) return false;
        pressedRow_ = row;
        // Kept in content coordinates, since each watched child measures from its own corner.
        pressedAt_ = w->mapTo(content_, e->position().toPoint());
        dragging_ = false;
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressedRow_) return false;
        const QPoint at = w->mapTo(content_, e->position().toPoint());
        // Small jitters stay a click. Once begun, the drag lasts until the release, even back at
        // the start.
        if (!dragging_ && (at - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) dragging_ = true;
        if (dragging_) {
            const int index = dropIndexAt(at.y());
            // Near the bottom for a drop past the last row; otherwise the line sits just above the
            // first drawn row at or after the drop position.
            int y = content_->height() - 4;
            for (const OwnSceneRowView* v : views_) {
                const auto it = std::ranges::find(rows_->rowIDs(), v->model().entryID);
                if (int(it - rows_->rowIDs().begin()) >= index) {
                    y = v->geometry().top() - 1;
                    break;
                }
            }
            dropLine_->setGeometry(8, y, content_->width() - 16, 2);
            dropLine_->show();
            dropLine_->raise();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A double click recalls once: its second press arrives as a double-click event, which
        // sets no pressed row, so the second release ends here.
        if (e->button() != Qt::LeftButton || !pressedRow_) return false;
        const int pressed = *pressedRow_;
        // Cleared before the move or recall, which may lead to a rebuild.
        pressedRow_.reset();
        dropLine_->hide();
        if (dragging_) {
            dragging_ = false;
            const QPoint at = w->mapTo(content_, e->position().toPoint());
            const auto it = std::ranges::find(rows_->rowIDs(), views_[size_t(pressed)]->model().entryID);
            moveRows({int(it - rows_->rowIDs().begin())}, dropIndexAt(at.y()));
        } else if (hooks_.recall) {
            hooks_.recall(views_[size_t(pressed)]->model().sceneID);
        }
        return true;
    }
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (hooks_.menu) hooks_.menu(views_[size_t(row)]->model().sceneID, e->globalPos());
        return true;
    }
    default: return QScrollArea::eventFilter(watched, event);
    }
}

}  // namespace lumora
