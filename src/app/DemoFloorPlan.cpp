#include "app/DemoFloorPlan.h"

#include <numbers>
#include <vector>

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace lumora {

namespace {

constexpr double kSheetWidth = 1224;  // points
constexpr double kSheetHeight = 792;

// The plan is laid out in PDF points from the lower left; the painter counts from the top.
QPointF sheetPoint(double x, double y) { return {x, kSheetHeight - y}; }

void sheetLine(QPainter& p, double width, std::vector<QPointF> points, bool closed) {
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(sheetPoint(points.front().x(), points.front().y()));
    for (size_t i = 1; i < points.size(); ++i) path.lineTo(sheetPoint(points[i].x(), points[i].y()));
    if (closed) path.closeSubpath();
    p.drawPath(path);
}

// A door's swing: a quarter arc about its hinge, from one angle to another (PDF angles, y up).
void sheetSwing(QPainter& p, QPointF hinge, double radius, double from, double to) {
    std::vector<QPointF> points;
    for (int k = 0; k <= 24; ++k) {
        const double a = from + (to - from) * k / 24;
        points.emplace_back(hinge.x() + radius * std::cos(a), hinge.y() + radius * std::sin(a));
    }
    sheetLine(p, 0.75, points, false);
}

}  // namespace

std::optional<QString> makeDemoFloorPlan(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("Permit set - A101 Floor plan.pdf"));
    QPdfWriter writer(path);
    writer.setResolution(72);
    // 17 × 11 inches is Tabloid turned on its side; a custom size of it would be taken for Tabloid upright.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Tabloid), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter p;
    if (!p.begin(&writer)) return std::nullopt;
    p.setRenderHint(QPainter::Antialiasing);

    // The cover sheet: its frame only.
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(QRectF(36, 36, kSheetWidth - 72, kSheetHeight - 72));
    if (!writer.newPage()) return std::nullopt;

    p.setPen(QPen(Qt::black, 1));
    p.drawRect(QRectF(24, 24, kSheetWidth - 48, kSheetHeight - 48));
    sheetLine(p, 7, {{160, 720}, {1064, 720}, {1064, 200}, {960, 96}, {700, 96}, {700, 70}, {524, 70}, {524, 96}, {264, 96}, {160, 200}}, true);
    sheetLine(p, 3, {{330, 720}, {330, 560}, {520, 560}, {540, 500}, {684, 500}, {704, 560}, {894, 560}, {894, 720}}, false);
    for (int y = 440; y >= 200; y -= 30) {
        sheetLine(p, 1, {{250, double(y)}, {580, double(y)}}, false);
        sheetLine(p, 1, {{644, double(y)}, {974, double(y)}}, false);
    }
    sheetLine(p, 2, {{160, 330}, {204, 330}}, false);
    sheetSwing(p, {160, 330}, 44, 0, std::numbers::pi / 2);
    sheetLine(p, 2, {{1064, 330}, {1020, 330}}, false);
    sheetSwing(p, {1064, 330}, 44, std::numbers::pi, std::numbers::pi / 2);
    sheetLine(p, 0.75, {{1084, 36}, {1200, 36}, {1200, 156}, {1084, 156}}, true);
    for (double y : {66.0, 96.0, 126.0}) sheetLine(p, 0.75, {{1084, y}, {1200, y}}, false);
    if (!p.end()) return std::nullopt;
    return path;
}

}  // namespace lumora
