/*
 * Draws a tinted box about copied scenes in one of three states: hidden, offering to clear them,
 * or reporting that they were cleared. rebuild() works out the texts from the store and the clock
 * and replaces the widgets when the texts changed. The timer calls it each minute; the constructor
 * does not, so the owner calls it once to fill the bar straight away. Button clicks change the
 * store, and the new state shows at the next rebuild(). Clearing goes through askToClear() and
 * then clearNow().
 */
#include "ui/scenes/CopiesBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

constexpr int copiesTickMs = 60'000;

// Empties the layout for a redraw. A nested row is emptied first, since deleting a layout leaves
// the widgets it placed alive; for such an item widget() is null and that delete does nothing.
void clearCopiesBar(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->layout()) clearCopiesBar(item->layout());
        delete item->widget();
        delete item;
    }
}

QLabel* copiesBody(const QString& text, QWidget* parent) {
    auto* label = Kit::text(text, Fonts::system(12.5), ScenesColor::secondary(), parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CopiesBar::CopiesBar(ShowStore* store, Clock now, QWidget* parent) : QWidget(parent), store_(store), now_(std::move(now)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 0, 12, 8);
    frame_ = new QWidget(this);
    column_ = new QVBoxLayout(frame_);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(6);
    outer->addWidget(frame_);
    tick_ = new QTimer(this);
    tick_->setInterval(copiesTickMs);
    connect(tick_, &QTimer::timeout, this, [this] { rebuild(); });
    tick_->start();
}

void CopiesBar::paintEvent(QPaintEvent*) {
    if (texts_.state == CopiesBarTexts::State::hidden) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ScenesColor::cyan();
    fill.setAlphaF(0.08f);
    QColor edge = ScenesColor::cyan();
    edge.setAlphaF(0.35f);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    // Half a pixel in on each side puts the one-pixel outline on whole pixels instead of blurring
    // it over two.
    p.drawRoundedRect(QRectF(frame_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void CopiesBar::rebuild() {
    CopiesBarTexts texts = CopiesBarTexts::build(*store_, now_());
    // Unchanged texts keep the present widgets, so the minute tick does not swap a button under
    // the pointer. built_ lets the first call through even when its texts equal the default ones.
    if (built_ && texts == texts_) return;
    built_ = true;
    texts_ = std::move(texts);
    clearCopiesBar(column_);
    // The buttons were just deleted. Each state below sets the ones it shows, and the accessors
    // give null for the rest.
    clear_ = keep_ = undoButton_ = done_ = nullptr;
    const CopiesBarTexts& t = texts_;
    frame_->setVisible(t.state != CopiesBarTexts::State::hidden);
    if (t.state == CopiesBarTexts::State::offer) {
        auto* heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(Kit::symbol(QStringLiteral("checkmark.circle.fill"), ScenesColor::green(), 13, frame_), 0,
                           Qt::AlignTop);
        auto* title = Kit::text(t.heading, Fonts::system(13, QFont::DemiBold), ScenesColor::text(), frame_);
        title->setWordWrap(true);
        heading->addWidget(title, 1);
        column_->addLayout(heading);
        column_->addWidget(copiesBody(t.summary, frame_));
        if (t.reasons) column_->addWidget(copiesBody(*t.reasons, frame_));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        clear_ = new QPushButton(t.clearTitle, frame_);
        clear_->setToolTip(t.clearTooltip);
        QColor tint = ScenesColor::cyan();
        tint.setAlphaF(0.85f);
        Kit::setTint(clear_, tint, ScenesColor::background());
        keep_ = new QPushButton(QStringLiteral("Keep Them"), frame_);
        keep_->setToolTip(t.keepTooltip);
        buttons->addWidget(clear_, 1);
        buttons->addWidget(keep_);
        column_->addLayout(buttons);
        connect(clear_, &QPushButton::clicked, this, [this] { askToClear(); });
        ShowStore* store = store_;
        connect(keep_, &QPushButton::clicked, store_, [store] { store->keepMirrorCopies(); });
    } else if (t.state == CopiesBarTexts::State::cleared) {
        column_->addWidget(copiesBody(t.summary, frame_));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        undoButton_ = new QPushButton(QStringLiteral("Undo"), frame_);
        undoButton_->setToolTip(t.undoTooltip);
        done_ = new QPushButton(QStringLiteral("Done"), frame_);
        buttons->addWidget(undoButton_, 1);
        buttons->addWidget(done_);
        column_->addLayout(buttons);
        ShowStore* store = store_;
        connect(undoButton_, &QPushButton::clicked, store_, [store] { store->putBackMirrorCopies(); });
        connect(done_, &QPushButton::clicked, store_, [store] { store->setCopiesCleared(std::nullopt); });
    }
    update();
}

void CopiesBar::askToClear() {
    // The box belongs to the bar, not to frame_, so a rebuild while it is open leaves it standing.
    // open() returns at once and the answer arrives through buttonClicked.
    auto* box = new QMessageBox(QMessageBox::Question, texts_.confirmTitle, texts_.confirmMessage, QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton* clear = box->addButton(texts_.clearTitle, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Enter and Escape both land on Cancel, so clearing takes a deliberate press.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    question_ = box;
    connect(box, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* b) {
        if (b == clear) clearNow();
    });
    box->open();
}

void CopiesBar::clearNow() {
    // The clock is read again at the answer. An empty result means nothing was cleared, so no undo
    // step is registered.
    if (store_->clearMirrorCopies(now_()).empty()) return;
    // The main window's Undo takes it back too, for as long as the bar's own Undo could.
    if (undo_) {
        ShowStore* store = store_;
        undo_->registerUndo(QStringLiteral("Clear Copies"), [store] {
            // Checked when the undo runs: once Done has set the cleared state to none, this step
            // does nothing.
            if (store->copiesCleared()) store->putBackMirrorCopies();
        });
    }
}

}  // namespace lumora
