/*
 * Keeps the whole text apart from the text QLabel shows, and shortens the latter again whenever
 * the text, width or font changes.
 */
#include "ui/kit/ElidedLabel.h"

#include <QEvent>

namespace lumora {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored lets a layout squeeze the label below the width of its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    refit();
    updateGeometry();
}

// Measures the whole text, not the shortened one, so the label can ask for its full width back.
QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(full_) + m.left() + m.right() + 2 * margin(), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    sized_ = true;
    refit();
}

void ElidedLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
    // Until a layout gives it its width, the whole text: a label not yet placed has a made-up width.
    const QString shown = !sized_ ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight,
                                                                     std::max(0, contentsRect().width() - 2 * margin()));
    // Setting a QLabel's text can set off a new layout, so an unchanged text is left alone.
    if (shown != text()) setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace lumora
