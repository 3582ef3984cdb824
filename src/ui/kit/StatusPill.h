#pragma once

#include <QWidget>

#include "ui/kit/StatusLevel.h"

class QPainter;

namespace lumora {

// The capsule with a dot (or a symbol) and a text, coloured by its level. The drawing is shared
// with buttons whose face is a pill.
namespace StatusPillDrawing {
QSize size(const StatusPillFace& face);
void paint(QPainter& p, const QRectF& rect, const StatusPillFace& face);
}  // namespace StatusPillDrawing

class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(QWidget* parent = nullptr);
    void setFace(const StatusPillFace& face);
    const StatusPillFace& face() const { return face_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusPillFace face_;
};

}  // namespace lumora
