#pragma once

#include <optional>

#include <QFrame>
#include <QString>

#include "ui/stage/view/StageCamera.h"

class QLabel;
class QToolButton;

namespace lumora {

// The small bar at the stage's bottom-left corner: how the mouse and keys move the camera, and the
// buttons for labels by name or number, zoom out, zoom in, and back to the standard view.
class StageHintBar : public QFrame {
    Q_OBJECT
public:
    explicit StageHintBar(QWidget* parent = nullptr);

    // "right-drag look · scroll lens · WASD move … · right button + A/D steps aside" in perspective.
    static QString hintText(StageCamera::Mode mode, const std::optional<QString>& walkKeys);
    static QString labelsHelp(bool byName);
    static QString resetHelp(StageCamera::Mode mode);

    void show(StageCamera::Mode mode, const std::optional<QString>& walkKeys, bool labelsByName, bool standardView);

    QLabel* hint() const { return hint_; }
    QToolButton* labelsButton() const { return labels_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* resetButton() const { return reset_; }

signals:
    void labelsToggled();
    void zoomed(double factor);
    void resetAsked();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* hint_;
    QToolButton* labels_;
    QToolButton* zoomOut_;
    QToolButton* zoomIn_;
    QToolButton* reset_;
};

}  // namespace lumora
