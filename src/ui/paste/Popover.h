#pragma once

#include <QFrame>

namespace lumora {

// A panel that opens under a top-bar button and closes on a click outside it.
class Popover : public QFrame {
    Q_OBJECT
public:
    Popover(QWidget* content, QWidget* anchor);
    // Under the anchor, kept on its screen.
    void showUnderAnchor();

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* anchor_;
};

}  // namespace lumora
