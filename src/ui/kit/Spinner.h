#pragma once

#include <QBasicTimer>
#include <QWidget>

namespace lumora {

// A small turning arc: something is under way whose end is not known. It turns only while shown,
// so a hidden one costs nothing.
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int small = 14;
    static constexpr int mini = 10;

    explicit Spinner(int side = small, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side, side}; }
    bool isTurning() const { return timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int side;
    int turn = 0;
    QBasicTimer timer;
};

}  // namespace lumora
