#pragma once

#include <optional>

#include <QLocale>
#include <QRectF>
#include <QString>

#include "media/index/FrameGrid.h"
#include "model/screens/CropEdges.h"
#include "model/screens/ScreenVideo.h"

// The numbers and texts of the trim-and-crop editor's pieces: the trim timeline, the fade
// sliders, the typed crop edges, the crop picture's handles and the found-bars offer.
namespace lumora::cliptrim {

// Where the timeline draws its parts, measured from its leading edge.
struct TimelineLayout {
    double width = 1;    // never below 1
    double startX = 0;   // where the kept part starts
    double endX = 0;     // where it ends
    double playheadX = 0;  // the playhead bar's left side (it is 2 wide)

    double leftShade() const { return std::max(startX, 0.0); }
    double rightShade() const { return std::max(width - endX, 0.0); }
    double borderWidth() const { return std::max(endX - startX, 2.0); }
    bool operator==(const TimelineLayout&) const = default;
};

TimelineLayout timelineLayout(const FrameGrid& grid, const ScreenVideoTrim& trim, double playhead, double width);
// The clip time under a point x of a timeline `width` wide, for a clip `length` long.
double timeAt(double x, double width, double length);
// The start moved to the frame under t; none when it would leave no frame in the part.
std::optional<ScreenVideoTrim> trimWithStartAt(const FrameGrid& grid, const ScreenVideoTrim& trim, double t);
// The end moved to the frame boundary nearest t (absent at the clip's end); none when the last
// kept frame would start before the start.
std::optional<ScreenVideoTrim> trimWithEndAt(const FrameGrid& grid, const ScreenVideoTrim& trim, double t);

inline constexpr double longestFade = 5;
// A fade slider's value kept to quarter seconds.
double fadeStep(double seconds);
// "None", "0.25 s", "1.2 s".
QString fadeText(double seconds);

// What a typed edge field shows: whole pixels when the file's size is known, else a percentage
// to one decimal.
QString edgeText(double share, qint64 pixels, const QLocale& locale = QLocale());
QString edgeUnit(qint64 pixels);
// The share a typed edge sets, within 0…0.5; none for text that is no finite number (the field
// then shows its value again).
std::optional<double> edgeShareFromText(const QString& typed, qint64 pixels, const QLocale& locale = QLocale());

// The picture fitted and centred in the space; the whole space when either has no size.
QRectF pictureRect(double imageWidth, double imageHeight, const QRectF& space);
QRectF cropRect(const QRectF& picture, const CropEdges& crop);

enum class CropHandle { top, bottom, left, right };
// The crop after dragging one handle to p: that edge from the point, the pair rule applied, and
// whole pixels of the file when its size is known.
CropEdges cropDraggedTo(const CropEdges& crop, CropHandle handle, QPointF p, const QRectF& picture, qint64 width,
                        qint64 height);
QString handleHelp(CropHandle handle);

// "Black bars in the file: top and bottom 108 px."
QString foundBarsText(const FoundBars& found, qint64 width, qint64 height);

}  // namespace lumora::cliptrim
