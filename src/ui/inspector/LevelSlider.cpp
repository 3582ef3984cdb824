/*
 * Maps a value in a range onto an integer slider of 2000 steps and back, and passes accepted moves
 * to the `set` callback through the context's gestures. Press and release open and close a lasting
 * gesture around the moves between them. The `showing` flag separates the code's own setValue()
 * calls from the operator's moves.
 */
#include "ui/inspector/LevelSlider.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/rules/InspectorTexts.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {
constexpr int kLevelSliderSteps = 2000;
}

LevelSlider::LevelSlider(InspectorContext& c, const QString& label, double value, double low, double high,
                         std::function<QString(double)> f, std::function<void(double)> s, QWidget* parent)
    : QWidget(parent), context(c), name(label), lo(low), hi(high), format(std::move(f)), set(std::move(s)) {
    setObjectName(QStringLiteral("slider:") + label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* title = Kit::text(label, Fonts::system(13.75), Color::textPrimary(), this);
    // Wide enough for "Prism spin" at this size.
    title->setFixedWidth(72);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, kLevelSliderSteps);
    slider_->setFocusPolicy(Qt::StrongFocus);
    slider_->setObjectName(objectName());
    valueLabel = Kit::text(QString(), Fonts::monospacedDigits(12.5), Color::textSecondary(), this);
    valueLabel->setFixedWidth(56);
    valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(title);
    row->addWidget(slider_, 1);
    row->addWidget(valueLabel);
    show(value);
    connect(slider_, &QSlider::sliderPressed, this, [this] { context.beginGesture(); });
    connect(slider_, &QSlider::sliderReleased, this, [this] { context.endGesture(name); });
    connect(slider_, &QSlider::valueChanged, this, [this](int steps) { userMoved(steps); });
}

int LevelSlider::toSteps(double v) const {
    // An empty range would divide by zero and a NaN has no step, so both land on 0. In the range
    // -1 to 1, 0.5 gives 1.5 / 2 * 2000 = step 1500.
    if (!(hi > lo) || !std::isfinite(v)) return 0;
    return int(std::lround((std::clamp(v, lo, hi) - lo) / (hi - lo) * kLevelSliderSteps));
}

double LevelSlider::fromSteps(int steps) const { return lo + (hi - lo) * double(steps) / kLevelSliderSteps; }

void LevelSlider::show(double value) {
    // QSlider emits valueChanged within setValue(), so the flag makes userMoved() return before it
    // can store a value that was only being shown.
    showing = true;
    slider_->setValue(toSteps(value));
    showing = false;
    valueLabel->setText(format(std::isfinite(value) ? value : lo));
}

QString LevelSlider::valueText() const { return valueLabel->text(); }

void LevelSlider::moveTo(double value) {
    const std::optional<double> accepted = inspector::acceptedNumber(value, lo, hi);
    if (!accepted) return;
    slider_->setFocus(Qt::MouseFocusReason);
    // Stored here and not by the slider's signal, which is muted below: rounding to a step could
    // otherwise store a slightly different number, and a second time.
    context.gesture(name, [&] { set(*accepted); });
    valueLabel->setText(format(*accepted));
    showing = true;
    slider_->setValue(toSteps(*accepted));
    showing = false;
}

void LevelSlider::userMoved(int steps) {
    if (showing) return;
    const std::optional<double> accepted = inspector::acceptedNumber(fromSteps(steps), lo, hi);
    if (!accepted) return;
    valueLabel->setText(format(*accepted));
    context.gesture(name, [&] { set(*accepted); });
}

}  // namespace lumora
