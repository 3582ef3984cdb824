/*
 * Shows a strip with the running tempo, four beat dots, the tempo's source and a TAP button, and
 * lets a new tempo be typed over the number. Each refresh pulls a State through read_, passes it
 * to setState and, while the widget is visible, arms a single-shot timer for the next read;
 * showing restarts that chain and hiding stops it. state_ and editing_ are the shared state, and
 * apply() turns them into what the child widgets show. Typed tempos, taps and trigger changes
 * leave through callbacks that may be unset.
 */
#include "ui/scenes/TempoPanel.h"

#include <utility>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/QuietButton.h"
#include "ui/scenes/TempoTexts.h"

namespace lumora {

class BeatDotsView : public QWidget {
public:
    // Four dots of 8 with three gaps of 4 come to 44. paintEvent steps by 8 + 4 = 12, so the last
    // dot runs from 36 to 44 and just fits.
    explicit BeatDotsView(QWidget* parent) : QWidget(parent) { setFixedSize(4 * 8 + 3 * 4, 8); }
    void setDots(const TempoTexts::BeatDots& dots) {
        // Dots arrive at every read, so an unchanged value stops here and costs no repaint.
        if (dots == dots_) return;
        dots_ = dots;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i == dots_.lit ? Color::withOpacity(Color::accent(), dots_.opacity) : Color::raised());
            p.drawEllipse(QRectF(i * 12.0, 0, 8, 8));
        }
    }

private:
    TempoTexts::BeatDots dots_;
};

class TapButton : public QuietButton {
public:
    explicit TapButton(QWidget* parent) : QuietButton(8, parent) {
        setText(QStringLiteral("TAP"));
        // Makes a right-click emit customContextMenuRequested, which the panel answers with
        // showTapMenu.
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

protected:
    QSize faceSize() const override { return {64, 40}; }
    void paintFace(QPainter& p, const QRectF& face) override {
        p.setPen(QPen(Color::hairline(), 1));
        p.setBrush(Color::raised());
        p.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(Color::textPrimary());
        p.setFont(Fonts::system(16.25, QFont::Black));
        p.drawText(face, Qt::AlignCenter, text());
    }
};

TempoPanel::TempoPanel(QWidget* parent)
    : QWidget(parent),
      bpm_(new QLabel(this)),
      field_(new QLineEdit(this)),
      dots_(new BeatDotsView(this)),
      source_(new QLabel(this)),
      tap_(new TapButton(this)),
      timer_(new QTimer(this)) {
    bpm_->setTextFormat(Qt::PlainText);
    bpm_->setFont(Fonts::monospacedDigits(30, QFont::Bold));
    bpm_->setStyleSheet(QStringLiteral("color: %1").arg(Color::textPrimary().name()));
    bpm_->setToolTip(QStringLiteral("Double-click to type a tempo"));
    bpm_->installEventFilter(this);
    field_->setPlaceholderText(QStringLiteral("BPM"));
    field_->setFixedWidth(64);
    field_->installEventFilter(this);
    field_->hide();
    auto* unit = new QLabel(QStringLiteral("BPM"), this);
    unit->setFont(Fonts::system(12.5, QFont::Bold));
    unit->setStyleSheet(QStringLiteral("color: %1").arg(Color::textSecondary().name()));
    source_->setTextFormat(Qt::PlainText);
    source_->setFont(Fonts::system(12.5));
    source_->setStyleSheet(QStringLiteral("color: %1").arg(Color::accent().name()));

    auto* tempoLine = new QHBoxLayout;
    tempoLine->setSpacing(5);
    tempoLine->addWidget(bpm_, 0, Qt::AlignBaseline);
    tempoLine->addWidget(field_, 0, Qt::AlignVCenter);
    tempoLine->addWidget(unit, 0, Qt::AlignBaseline);
    tempoLine->addStretch();
    auto* beatLine = new QHBoxLayout;
    beatLine->setSpacing(8);
    beatLine->addWidget(dots_, 0, Qt::AlignVCenter);
    beatLine->addWidget(source_, 0, Qt::AlignVCenter);
    beatLine->addStretch();
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->addLayout(tempoLine);
    column->addLayout(beatLine);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addLayout(column);
    row->addStretch();
    row->addWidget(tap_, 0, Qt::AlignVCenter);

    connect(tap_, &QAbstractButton::clicked, this, [this] {
        if (tap) tap();
    });
    connect(tap_, &QWidget::customContextMenuRequested, this, &TempoPanel::showTapMenu);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &TempoPanel::refresh);
    // Fills the labels from the default state. setState relies on this: its dots-only path assumes
    // the texts already match state_.
    apply();
}

QAbstractButton* TempoPanel::tapButton() const { return tap_; }

void TempoPanel::setSource(std::function<State()> source) {
    read_ = std::move(source);
    refresh();
}

void TempoPanel::setState(const State& state) {
    const State was = std::exchange(state_, state);
    // The beat moves at every read: its dots alone are brought up to date unless the texts change.
    State same = state;
    // With the beats evened out, the comparison covers bpm, source, tapKey and tapTrigger. Going
    // from beats 4.0 to 4.3 at a steady 120 bpm touches just the dots; a change to 121 bpm goes
    // through apply().
    same.beats = was.beats;
    if (same == was) dots_->setDots(TempoTexts::beatDots(state_.beats));
    else apply();
}

void TempoPanel::refresh() {
    if (read_) setState(read_());
    // Woken when the dots move, not 30 times a second whatever they do.
    if (isVisible()) timer_->start(TempoTexts::refreshWaitMs(state_.beats, state_.bpm));
}

void TempoPanel::beginTyping() {
    field_->setText(TempoTexts::typingText(state_.bpm));
    editing_ = true;
    // Makes the field visible before it is given the focus, since a hidden widget can't hold it.
    // Selecting the whole number then lets the first key replace it.
    apply();
    field_->setFocus();
    field_->selectAll();
}

void TempoPanel::commitTyping() {
    if (!editing_) return;
    // Cleared before commitTempo runs, so a state set from inside that callback already shows the
    // label instead of the field.
    editing_ = false;
    // Anything unreadable or out of range changes nothing; typing simply ends.
    if (const auto bpm = TempoTexts::typedTempo(field_->text()); bpm && commitTempo) commitTempo(*bpm);
    apply();
}

void TempoPanel::cancelTyping() {
    editing_ = false;
    apply();
}

QStringList TempoPanel::tapMenuTitles() const {
    QStringList titles{TempoTexts::learnTitle()};
    if (state_.tapTrigger) titles << TempoTexts::removeTitle(*state_.tapTrigger);
    return titles;
}

void TempoPanel::showTapMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(TempoTexts::learnTitle(), this, [this] {
        if (learnTapTrigger) learnTapTrigger();
    });
    if (state_.tapTrigger)
        menu.addAction(TempoTexts::removeTitle(outsideName(*state_.tapTrigger)), this, [this] {
            if (removeTapTrigger) removeTapTrigger();
        });
    // exec blocks until the menu closes, which is what lets the menu live on the stack. The
    // position comes in the button's own coordinates.
    menu.exec(tap_->mapToGlobal(at));
}

bool TempoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bpm_ && event->type() == QEvent::MouseButtonDblClick) {
        beginTyping();
        return true;
    }
    // Returning true keeps Return and Escape from travelling on to the line edit or a parent;
    // other keys fall through to normal typing.
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitTyping();
            return true;
        }
        if (key == Qt::Key_Escape) {
            cancelTyping();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The widget already counts as visible when its show event arrives, so this refresh also arms the
// timer.
void TempoPanel::showEvent(QShowEvent*) { refresh(); }

void TempoPanel::hideEvent(QHideEvent*) { timer_->stop(); }

// Label and field trade places on editing_, so one of the two shows at a time. The field's text is
// left alone, so a refresh while typing doesn't overwrite what has been entered.
void TempoPanel::apply() {
    bpm_->setText(TempoTexts::bpmText(state_.bpm));
    bpm_->setVisible(!editing_);
    field_->setVisible(editing_);
    dots_->setDots(TempoTexts::beatDots(state_.beats));
    source_->setText(TempoTexts::sourceName(state_.source));
    tap_->setToolTip(plainToolTip(TempoTexts::tapHelp(state_.tapKey)));
}

}  // namespace lumora
