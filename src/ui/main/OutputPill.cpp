/*
 * Shows the DMX output's state in the top bar and lets the user start or pause sending. State
 * comes in through the source or setState, and apply spreads it over the switch and its two pills.
 * While the widget is visible a timer rereads the source, since nothing signals a new frame. A
 * click ends in the setOutputSettings callback with a changed copy; the widget's own state waits
 * for the next read or setState.
 */
#include "ui/main/OutputPill.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "ui/kit/OutputPillTexts.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/QuietButton.h"
#include "ui/kit/StatusPill.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

class OutputSwitch : public QuietButton {
public:
    explicit OutputSwitch(QWidget* parent) : QuietButton(13, parent) {
        // Never the keyboard's: a Space meant for something else would pause the output.
        setFocusPolicy(Qt::NoFocus);
    }
    void setFace(const StatusPillFace& face) {
        // The timer brings the same face again and again; stopping here spares a layout pass and a
        // repaint each time.
        if (face == face_) return;
        face_ = face;
        // Painting uses face_, not this text. The text is what the button reports about itself,
        // for example to assistive tools.
        setText(face.text);
        updateGeometry();
        update();
    }

protected:
    QSize faceSize() const override { return StatusPillDrawing::size(face_); }
    void paintFace(QPainter& p, const QRectF& face) override { StatusPillDrawing::paint(p, face, face_); }

private:
    StatusPillFace face_;
};

namespace {
// Blocks in the box's own event loop until it is answered. Only the send button gives true;
// Cancel, Escape or closing the box gives false.
bool askToStartSending(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::NoButton, parent);
    QPushButton* send = box.addButton(OutputPillTexts::confirmButton(), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return box.clickedButton() == send;
}
}  // namespace

OutputPill::OutputPill(QWidget* parent)
    : QWidget(parent),
      switch_(new OutputSwitch(this)),
      conflicts_(new StatusPill(this)),
      nodes_(new StatusPill(this)),
      timer_(new QTimer(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6 - QuietButton::kRingRoom);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    row->addWidget(conflicts_, 0, Qt::AlignVCenter);
    row->addWidget(nodes_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    confirm = [this](const QString& title, const QString& message) { return askToStartSending(this, title, message); };
    connect(switch_, &QAbstractButton::clicked, this, &OutputPill::toggleOutput);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &OutputPill::refresh);
    apply();
}

QAbstractButton* OutputPill::switchButton() const { return switch_; }

void OutputPill::setSource(std::function<State()> source) {
    source_ = std::move(source);
    refresh();
}

void OutputPill::setState(const State& state) {
    state_ = state;
    apply();
}

// Without a source this leaves the state alone, so a caller may drive the widget through setState
// only.
void OutputPill::refresh() {
    if (source_) setState(source_());
}

void OutputPill::toggleOutput() {
    // The switch is disabled while locked, but this method is public and can be called without a
    // click.
    if (state_.locked) return;
    OutputSettings changed = state_.output;
    // Pausing needs no question; starting does. With confirm cleared, output cannot be started
    // from here, though it can still be paused.
    if (changed.enabled) {
        changed.enabled = false;
    } else {
        if (!confirm || !confirm(OutputPillTexts::confirmTitle(), OutputPillTexts::confirmMessage(changed.universes)))
            return;
        changed.enabled = true;
    }
    if (setOutputSettings) setOutputSettings(changed);
}

// Reads at once, as the timer's first tick is half a second away and the state may have gone stale
// while hidden.
void OutputPill::showEvent(QShowEvent*) {
    refresh();
    timer_->start();
}

void OutputPill::hideEvent(QHideEvent*) { timer_->stop(); }

void OutputPill::apply() {
    // The switch keeps the width of its widest face for the show's protocols, so the top bar's items
    // stay put as output pauses, sends or fails; the width changes only with the routes' protocols.
    if (const QString protocol = OutputPillTexts::protocolName(state_.output.universes); protocol != widthFor_) {
        widthFor_ = protocol;
        std::vector<std::function<void()>> faces;
        for (const StatusPillFace& face : OutputPillTexts::statusFaces(state_.output.universes))
            faces.push_back([this, face] { switch_->setFace(face); });
        Kit::holdWidestLook(switch_, faces);
    }
    // Must follow the measuring above, whose lambdas put other faces on the switch.
    switch_->setFace(OutputPillTexts::statusFace(state_.output, state_.status));
    switch_->setToolTip(plainToolTip(OutputPillTexts::helpText(state_.output, state_.status)));
    switch_->setEnabled(!state_.locked);

    const auto& conflicts = state_.status.conflicts;
    // An empty list hides the pill and leaves its old face in place. With two conflicts the pill
    // shows and conflictsFace gets 2. The node pill below works the same way.
    conflicts_->setVisible(!conflicts.empty());
    if (!conflicts.empty()) {
        conflicts_->setFace(OutputPillTexts::conflictsFace(int(conflicts.size())));
        conflicts_->setToolTip(plainToolTip(OutputPillTexts::conflictsHelp(conflicts)));
    }
    const auto& nodes = state_.status.nodes;
    nodes_->setVisible(!nodes.empty());
    if (!nodes.empty()) {
        nodes_->setFace(OutputPillTexts::nodesFace(int(nodes.size())));
        nodes_->setToolTip(plainToolTip(OutputPillTexts::nodesHelp(nodes)));
    }
    // Showing or hiding a pill changes the size hint, which the fixed size policy makes the
    // widget's actual size.
    updateGeometry();
}

}  // namespace lumora
