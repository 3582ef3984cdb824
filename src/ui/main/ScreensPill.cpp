/*
 * Draws a status pill for the screens app's link and opens a popover with its status panel.
 * refresh turns the link's state and the show's output count into a face and a decision whether to
 * be visible, and runs on link changes and show changes. The decision is also published as a
 * property for the bar that hosts the pill. The popover is made anew for each opening and deletes
 * itself on closing, so popover_ is a guarded pointer.
 */
#include "ui/main/ScreensPill.h"

#include <QFrame>
#include <QVBoxLayout>

#include "screens/VistrelLink.h"
#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/StatusPill.h"
#include "ui/screens/OutputStates.h"
#include "ui/settings/ScreensTexts.h"
#include "ui/settings/VistrelStatusPanel.h"

namespace lumora {

ScreensPill::ScreensPill(VistrelLink* link, ShowStore* store, std::function<void()> openSettings, QWidget* parent)
    : QuietButton(13, parent), link_(link), store_(store), openSettings_(std::move(openSettings)) {
    // Tab can reach the pill, but a click does not take the focus from where the user was working.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &ScreensPill::togglePopover);
    output_states::onLinkChange(link, this, [this] { refresh(); });
    if (store)
        connect(store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
            if (f == ShowStore::Field::show) refresh();
        });
    refresh();
}

ScreensPill::~ScreensPill() {
    // As a child the popover would go with the base class anyway, but only after the members its
    // panel's callback uses. The pointer is already null if the popover has deleted itself.
    if (popover_) delete popover_.data();
}

void ScreensPill::refresh() {
    // The guarded pointer turns null when the link is destroyed, and the next refresh then hides
    // the pill.
    if (!link_) {
        wanted_ = false;
    } else {
        const screens_texts::LinkState s = screens_texts::linkState(*link_);
        const int outputs = store_ ? int(store_->show().screens.outputs.size()) : 0;
        wanted_ = screens_texts::pillShown(s.place, s.status.kind(), outputs);
        const StatusPillFace face = screens_texts::pillFace(s);
        setToolTip(plainToolTip(screens_texts::headline(s)));
        if (face != face_) {
            face_ = face;
            setText(face.text);
            updateGeometry();
            update();
        }
    }
    // The top bar reads this when it lays out its items.
    setProperty("hiddenByItself", !wanted_);
    // Without a parent, showing the pill would open it as a window of its own.
    if (parentWidget()) setVisible(wanted_);
    if (!wanted_ && popover_) popover_->close();
}

void ScreensPill::togglePopover() {
    if (isShowingPopover()) {
        popover_->close();
        return;
    }
    if (!link_) return;
    auto* frame = new QFrame(this, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // A press on the pill that closes the popover must not reach the pill and open it again.
    frame->setAttribute(Qt::WA_NoMouseReplay);
    frame->setObjectName(QStringLiteral("screensPopover"));
    frame->setStyleSheet(QStringLiteral("QFrame#screensPopover { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(Color::raised().name(), Color::hairline().name()));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 14, 14, 14);
    // Closing only schedules the deletion, so the panel outlives its own running callback. The
    // popup is closed before the settings open.
    auto* panel = new VistrelStatusPanel(link_, true, [this] {
        if (popover_) popover_->close();
        if (openSettings_) openSettings_();
    });
    layout->addWidget(panel);
    frame->setFixedWidth(360);
    // The frame needs its final size before it is placed. For a pill 120 wide and 30 high the
    // anchor is (60, 34) in the pill; the 360 wide frame starts 180 further left, at -120, and so
    // sits centred 4 below the pill.
    frame->adjustSize();
    popover_ = frame;
    const QPoint below = mapToGlobal(QPoint(width() / 2, height() + 4));
    frame->move(below.x() - frame->width() / 2, below.y());
    frame->show();
}

// A closed popover exists until its deferred deletion runs, so the pointer alone does not prove
// that it is open.
bool ScreensPill::isShowingPopover() const { return popover_ && popover_->isVisible(); }

VistrelStatusPanel* ScreensPill::popoverPanel() const {
    return popover_ ? popover_->findChild<VistrelStatusPanel*>() : nullptr;
}

QSize ScreensPill::faceSize() const { return StatusPillDrawing::size(face_); }

void ScreensPill::paintFace(QPainter& p, const QRectF& face) { StatusPillDrawing::paint(p, face, face_); }

}  // namespace lumora
