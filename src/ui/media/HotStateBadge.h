#pragma once

#include <optional>

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include "model/media/MediaHotState.h"

class QPainter;

namespace lumora {

// What the local-copy badge of one file shows; none when it shows nothing.
struct HotStateBadgeLook {
    QString symbol;
    QColor color;
    std::optional<QString> text;  // only while copying: "43%" or "Copying…"
    QString help;                 // the label, ". ", then what the state means

    bool operator==(const HotStateBadgeLook&) const = default;
};

// `showsHere` off: a file whose copy is on this computer gets no badge at all.
std::optional<HotStateBadgeLook> hotStateBadgeLook(const MediaHotState& state, bool showsHere);

// The badge's size and its drawing into `box`, for views that paint their tiles themselves.
QSize hotStateBadgeSize(const HotStateBadgeLook& look);
void paintHotStateBadge(QPainter& painter, const QRectF& box, const HotStateBadgeLook& look, qreal pixelRatio);

// A small badge for one media file on a share: whether its copy is on this computer, is being
// copied, waits, is only on the share, or cannot be reached. Takes no room when it shows nothing.
class HotStateBadge : public QWidget {
public:
    explicit HotStateBadge(QWidget* parent = nullptr);
    void setState(const MediaHotState& state, bool showsHere);
    const std::optional<HotStateBadgeLook>& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<HotStateBadgeLook> look_;
};

}  // namespace lumora
