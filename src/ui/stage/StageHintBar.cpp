/*
 * Draws a capsule-shaped bar of camera hints and four small buttons, and holds no view state of
 * its own. The owner pushes the mode, walk keys, label choice and standard-view flag in through
 * show(), which rewrites texts, icons and tooltips together. Clicks go back out as signals only,
 * so the bar changes its look when the owner has acted and calls show() again.
 */
#include "ui/stage/StageHintBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora {

namespace {

// No focus by click or Tab, so pressing a button leaves the keyboard with the widget that had it.
QToolButton* hintBarButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIconSize(QSize(14, 14));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The pixmap is asked for at 28, twice the 14 of the button's icon size.
void setHintIcon(QToolButton* b, const QString& symbol) {
    b->setIcon(QIcon(Icons::pixmap(symbol, QColor(0xE8, 0xEE, 0xF3), 28)));
}

}  // namespace

// The separator belongs to the keys part, so no walk keys also means no stray dot. In a mode other
// than perspective, keys "WASD move" give "right-drag move · scroll zoom · WASD move".
QString StageHintBar::hintText(StageCamera::Mode mode, const std::optional<QString>& walkKeys) {
    const QString keys = walkKeys ? QStringLiteral(" \u00B7 ") + *walkKeys : QString();
    if (mode == StageCamera::Mode::perspective)
        return QStringLiteral("right-drag look \u00B7 scroll lens") + keys + QStringLiteral(" \u00B7 right button + A/D steps aside");
    return QStringLiteral("right-drag move \u00B7 scroll zoom") + keys;
}

QString StageHintBar::labelsHelp(bool byName) {
    return byName ? QStringLiteral("Fixtures are labelled by name: click to show their numbers")
                  : QStringLiteral("Fixtures are labelled by number: click to show their names");
}

QString StageHintBar::resetHelp(StageCamera::Mode mode) {
    if (mode == StageCamera::Mode::perspective)
        return QStringLiteral("Back to the standard view: the walker in the house, looking at the stage (where they are is "
                              "otherwise remembered between sessions)");
    return QStringLiteral("Frame everything again: the stage, and every truss, fixture and screen (the view is otherwise "
                          "remembered between sessions)");
}

StageHintBar::StageHintBar(QWidget* parent) : QFrame(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(8);
    hint_ = new QLabel(this);
    QFont f = hint_->font();
    f.setPixelSize(12);
    hint_->setFont(f);
    QPalette p = hint_->palette();
    p.setColor(QPalette::WindowText, QColor(0x98, 0xA6, 0xB3));
    hint_->setPalette(p);
    row->addWidget(hint_);
    auto* divider = new QFrame(this);
    divider->setFixedSize(1, 14);
    divider->setStyleSheet(QStringLiteral("background: rgba(152, 166, 179, 90);"));
    row->addWidget(divider);
    labels_ = hintBarButton(this);
    zoomOut_ = hintBarButton(this);
    zoomIn_ = hintBarButton(this);
    reset_ = hintBarButton(this);
    setHintIcon(zoomOut_, QStringLiteral("minus.magnifyingglass"));
    setHintIcon(zoomIn_, QStringLiteral("plus.magnifyingglass"));
    zoomOut_->setToolTip(QStringLiteral("Zoom out"));
    zoomIn_->setToolTip(QStringLiteral("Zoom in"));
    for (QToolButton* b : {labels_, zoomOut_, zoomIn_, reset_}) row->addWidget(b);
    connect(labels_, &QToolButton::clicked, this, &StageHintBar::labelsToggled);
    // The two factors are reciprocals: one step out and one step in multiply to 1.
    connect(zoomOut_, &QToolButton::clicked, this, [this] { emit zoomed(1 / 1.2); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { emit zoomed(1.2); });
    connect(reset_, &QToolButton::clicked, this, &StageHintBar::resetAsked);
}

// Hides QWidget::show(), so the base version is called by name at the end. The size is settled
// before that, because the text length varies with mode and keys and the owner places the bar by
// its height.
void StageHintBar::show(StageCamera::Mode mode, const std::optional<QString>& walkKeys, bool labelsByName, bool standardView) {
    hint_->setText(hintText(mode, walkKeys));
    setHintIcon(labels_, labelsByName ? QStringLiteral("textformat") : QStringLiteral("number"));
    labels_->setToolTip(labelsHelp(labelsByName));
    setHintIcon(reset_, mode == StageCamera::Mode::perspective ? QStringLiteral("arrow.counterclockwise")
                                                               : QStringLiteral("arrow.up.left.and.arrow.down.right"));
    reset_->setToolTip(resetHelp(mode));
    // Nothing to reset while the camera already stands in the standard view.
    reset_->setEnabled(!standardView);
    adjustSize();
    QFrame::show();
}

void StageHintBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 wide outline falls inside the widget instead of being
    // cut at its edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // Half the height as radius makes the ends semicircles: a bar 30 high gives a rectangle of 29
    // and a radius of 14.5.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor fill = Color::panel();
    fill.setAlphaF(0.85);
    p.fillPath(capsule, fill);
    p.setPen(QPen(Color::hairline(), 1));
    p.drawPath(capsule);
}

}  // namespace lumora
