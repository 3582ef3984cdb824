/*
 * Offers a fade length on a slider that counts quarter seconds, with the length as text beside it.
 * Moving the slider updates the text and emits secondsEdited(); setSeconds() moves both without
 * emitting, for values from outside.
 */
#include "ui/media/FadeSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

FadeSlider::FadeSlider(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* name = new QLabel(title);
    name->setFont(Fonts::system(12.5));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textSecondary().name()));
    name->setFixedWidth(64);
    row->addWidget(name);
    slider = new QSlider(Qt::Horizontal);
    // Quarter seconds are the slider's steps.
    slider->setRange(0, int(cliptrim::longestFade * 4));
    slider->setFixedWidth(180);
    row->addWidget(slider);
    value = new QLabel;
    value->setFont(Fonts::monospacedDigits(12.5));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textPrimary().name()));
    value->setFixedWidth(50);
    row->addWidget(value);
    row->addStretch(1);
    setToolTip(QStringLiteral("From nothing at its start, or to nothing at its end: the picture, and a video’s sound "
                              "with it. A loop fades at the ends of every pass."));
    connect(slider, &QSlider::valueChanged, this, [this](int quarters) {
        // Position 6 is 6 / 4.0 = 1.5 seconds; dividing by a whole 4 would give 1.
        value->setText(cliptrim::fadeText(quarters / 4.0));
        emit secondsEdited(quarters / 4.0);
    });
    // The slider starts at 0 and so reports no change, which leaves the first text to be set here.
    value->setText(cliptrim::fadeText(0));
}

void FadeSlider::setSeconds(double s) {
    // The blocked signal would also have updated the text, so that is set by hand below, from s
    // itself and not from the slider's step.
    const QSignalBlocker quiet(slider);
    slider->setValue(int(cliptrim::fadeStep(s) * 4));
    value->setText(cliptrim::fadeText(s));
}

double FadeSlider::seconds() const { return slider->value() / 4.0; }

QString FadeSlider::readout() const { return value->text(); }

}  // namespace lumora
