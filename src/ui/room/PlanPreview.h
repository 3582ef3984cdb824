#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/Stage.h"

namespace lumora {

// What the size step's picture shows of a stage: the room and the deck from above at their real
// sizes, with the lengths written on them.
struct PlanPreviewLayout {
    std::vector<QPointF> room;
    std::vector<QPointF> deck;
    QString roomWidth;
    QPointF roomWidthAt;  // centre
    QString roomLength;
    QPointF roomLengthAt;  // leading edge
    QString stageSize;
    QPointF stageSizeAt;  // centre
    bool operator==(const PlanPreviewLayout&) const = default;
};
// None when the stage gives neither a room nor a deck.
std::optional<PlanPreviewLayout> planPreviewLayout(const Stage& stage, LengthUnit units, QSizeF size);

// The size step's picture of the stage Done would make.
class PlanPreview : public QWidget {
public:
    explicit PlanPreview(QWidget* parent = nullptr);
    void setStage(const Stage& stage, LengthUnit units);
    const Stage& stage() const { return stage_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Stage stage_;
    LengthUnit units_ = LengthUnit::metric;
};

}  // namespace lumora
