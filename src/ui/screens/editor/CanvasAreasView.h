#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "model/screens/ScreenLayout.h"
#include "ui/screens/editor/CanvasAreasRules.h"

class QPainter;

namespace lumora {

// The picture of one canvas with its areas and the points where lights sample it: areas are drawn
// on free canvas, moved, and sized by their corner handles. It never writes the show: a finished
// drag goes to `commit` or `add`.
class CanvasAreasView : public QWidget {
    Q_OBJECT
public:
    struct Sample {
        int number = 0;
        double x = 0;
        double y = 0;
    };
    using Commit = std::function<void(const QString& id, const ScreenRect& rect)>;
    using Add = std::function<void(const ScreenRect& rect)>;
    using Selected = std::function<void(const std::optional<QString>&)>;

    CanvasAreasView(ScreenCanvas canvas, std::optional<QString> selected, std::vector<Sample> samples, Commit commit,
                    Add add, Selected selectedChanged, QWidget* parent = nullptr);

    const std::optional<QString>& selected() const { return selected_; }
    const std::optional<CanvasAreasRules::Drag>& drag() const { return drag_; }
    // The canvas's scale in the view as it stands.
    double canvasScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintAreas(QPainter& p, double s, const QString& skip) const;
    void paintArea(QPainter& p, const ScreenArea& area, double s) const;
    void paintOverlay(QPainter& p, double s) const;

    ScreenCanvas canvas;
    std::optional<QString> selected_;
    std::vector<Sample> samples;
    Commit commit;
    Add add;
    Selected selectedChanged;
    std::optional<CanvasAreasRules::Drag> drag_;
    QPointF press;
    QPixmap cached_;
    QString cachedSkip_;
};

}  // namespace lumora
