#pragma once

#include <QAbstractButton>

namespace lumora {

// The quiet style's feedback on a face the button draws itself.
struct QuietLook {
    double labelOpacity = 1;
    double ringOpacity = 0;
    bool operator==(const QuietLook&) const = default;
};
// Disabled: half opacity whether pressed or not. The ring follows focus alone.
QuietLook quietLook(bool enabled, bool pressed, bool focused);

// A button that draws its own face and adds only the quiet feedback: dimming when disabled or
// pressed, and an accent ring 2 points outside the face while it has keyboard focus. The ring's
// room is always kept, so gaining focus moves nothing; the whole rectangle takes clicks.
class QuietButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRingRoom = 2;

    explicit QuietButton(double cornerRadius, QWidget* parent = nullptr);
    double cornerRadius() const { return cornerRadius_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    virtual QSize faceSize() const = 0;
    virtual void paintFace(QPainter& p, const QRectF& face) = 0;
    void paintEvent(QPaintEvent*) override;

private:
    double cornerRadius_;
};

}  // namespace lumora
