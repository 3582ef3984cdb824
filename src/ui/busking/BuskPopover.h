#pragma once

#include <QFrame>

class QVBoxLayout;

namespace lumora {

// A small window over the busking window, closed by a click outside it or Escape.
class BuskPopover : public QFrame {
    Q_OBJECT
public:
    explicit BuskPopover(QWidget* parent);
    QVBoxLayout* body() const { return body_; }
    // Opens below the anchor (arrow on its bottom edge), or beside it (arrow on its leading edge).
    void showBelow(QWidget* anchor);
    void showBeside(QWidget* anchor);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* body_;
};

}  // namespace lumora
