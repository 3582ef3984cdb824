#pragma once

#include <QComboBox>

namespace lumora {

// A menu button that ends its current text in "…" when the room runs out, so a narrow column never
// shows a word cut through a letter; the whole text is its tooltip while it is shortened.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);
    // The text as drawn in the button's field at its present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
};

}  // namespace lumora
