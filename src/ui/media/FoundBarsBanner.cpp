/*
 * Lays out the offer to crop black bars: a dashed mark, a sentence that ClipTrimGeometry words
 * from the bars and the picture's measures, and two buttons. It decides nothing itself. Clicks go
 * straight out as the used and dismissed signals, and neither one hides the banner, so that is
 * left to whoever listens.
 */
#include "ui/media/FoundBarsBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

FoundBarsBanner::FoundBarsBanner(const FoundBars& found, qint64 width, qint64 height, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // A dashed rectangle: the bars' outline, drawn here as the symbol set has none.
    QPixmap dashed(36, 36);
    // At ratio 2 the 36 pixels make a canvas of 18 by 18 points, so the rectangle below is given
    // in points and ends at x 16 and y 14, with room left for the pen.
    dashed.setDevicePixelRatio(2);
    dashed.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&dashed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Color::warning(), 1.5, Qt::DashLine));
        p.drawRoundedRect(QRectF(2, 4, 14, 10), 2, 2);
    }
    auto* mark = new QLabel;
    mark->setPixmap(dashed);
    row->addWidget(mark);
    sentence = new QLabel(cliptrim::foundBarsText(found, width, height));
    // Plain text: the sentence carries no markup, whatever a file's measures make of it.
    sentence->setTextFormat(Qt::PlainText);
    sentence->setWordWrap(true);
    sentence->setFont(Fonts::system(12.5));
    sentence->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textPrimary().name()));
    row->addWidget(sentence, 1);
    row->addSpacing(8);
    use = new QPushButton(QStringLiteral("Crop Them"));
    use->setToolTip(QStringLiteral("Crop the bars off, so each screen fits the picture inside them"));
    row->addWidget(use);
    dismiss = new QPushButton(QStringLiteral("Not Now"));
    dismiss->setToolTip(QStringLiteral("Leave it as it is; it isn’t offered again for this file"));
    row->addWidget(dismiss);
    connect(use, &QPushButton::clicked, this, &FoundBarsBanner::used);
    connect(dismiss, &QPushButton::clicked, this, &FoundBarsBanner::dismissed);
}

QString FoundBarsBanner::text() const { return sentence->text(); }

void FoundBarsBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor amber = Color::warning();
    p.setPen(QPen(Color::withOpacity(amber, 0.5), 1));
    p.setBrush(Color::withOpacity(amber, 0.12));
    // Half a point in on each side keeps the whole outline inside the widget: at a height of 40
    // the line runs at 0.5 and 39.5 and covers 0 to 40.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace lumora
