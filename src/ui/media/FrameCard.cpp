/*
 * Sets a small picture beside a title, a time and a row of controls. The card holds the image,
 * while the nested Picture only refers back to the card and reads the image at each paint, so a
 * new image is stored first and a repaint asked for after. The title and time are held in their
 * labels alone, which the getters read back.
 */
#include "ui/media/FrameCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

class FrameCard::Picture : public QWidget {
public:
    // The card is kept by reference: its layout makes this widget the card's child, so it goes
    // when the card does.
    explicit Picture(const FrameCard& card) : card(card) { setFixedSize(128, 72); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        // The clip rounds the black ground and the image alike. Black shows wherever the fitted
        // picture leaves the box uncovered, and fills it until an image is set.
        p.setClipPath(box);
        p.fillRect(rect(), Qt::black);
        const QImage& image = card.image();
        if (!image.isNull()) p.drawImage(cliptrim::pictureRect(image.width(), image.height(), rect()), image);
    }

private:
    const FrameCard& card;
};

FrameCard::FrameCard(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    picture = new Picture(*this);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(Fonts::system(10));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textSecondary().name()));
    column->addWidget(titleLabel);
    timeLabel = new QLabel;
    timeLabel->setTextFormat(Qt::PlainText);
    timeLabel->setFont(Fonts::monospacedDigits(12.5, QFont::DemiBold));
    timeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textPrimary().name()));
    column->addWidget(timeLabel);
    controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addStretch(1);
    column->addLayout(controls);
    row->addLayout(column);
}

void FrameCard::setTime(const QString& time) { timeLabel->setText(time); }

void FrameCard::setImage(const QImage& image) {
    frame = image;
    picture->update();
}

// The stretch from the constructor must stay last, as it holds the controls to the left. With the
// stretch alone the count is 1 and the first control goes in at 0, the next at 1, so they stand in
// the order they were added.
void FrameCard::addControl(QWidget* control) { controls->insertWidget(controls->count() - 1, control); }

QString FrameCard::title() const { return titleLabel->text(); }

QString FrameCard::time() const { return timeLabel->text(); }

}  // namespace lumora
