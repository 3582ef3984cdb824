#pragma once

#include <optional>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>

class QFont;
class QFontMetricsF;

namespace lumora {

// Keeps the stage's labels from covering each other and the fixtures: each box goes to the first of
// its candidate places where it meets no box taken before it and no blocked area (a fixture's body).
class LabelLayout {
public:
    void block(const QRectF& area) { blocked_.push_back(area); }
    void take(const QRectF& box) { taken_.push_back(box); }

    // Meets nothing taken and nothing blocked.
    bool isFree(const QRectF& box) const;
    // The first free candidate, taken; none when every one is covered, so the label is left out.
    std::optional<QRectF> place(const std::vector<QRectF>& candidates);
    // For marks that must show (group pills): the first free candidate, else the one that covers the
    // least area of taken boxes (blocked areas count half); always taken.
    QRectF placeAnyway(const std::vector<QRectF>& candidates);

    const std::vector<QRectF>& taken() const { return taken_; }
    const std::vector<QRectF>& blocked() const { return blocked_; }

private:
    std::vector<QRectF> blocked_;
    std::vector<QRectF> taken_;
};

// The metrics of the stage's semibold system font at a size, made once per size: resolving a font
// costs far more than measuring with it.
const QFontMetricsF& stageFontMetrics(double pointSize);
const QFont& stageFont(double pointSize);

// The box a line of stage text fills, centred on `centre`, in the stage's semibold system font.
QSizeF stageTextSize(const QString& text, double pointSize);
QRectF stageTextBox(const QString& text, QPointF centre, double pointSize);

}  // namespace lumora
