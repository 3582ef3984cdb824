#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <gtest/gtest.h>

#include "ui/stage/view/StageScene.h"

namespace lumora::pixelwork {

// Cells painted as a scene paints them come out as cells each given their own pen and brush.
TEST(StagePixelWork, CellsPaintAsEachWithItsOwnPenAndBrush) {
    const QColor warm = QColor::fromRgbF(1, 0.5f, 0.1f, 0.8f), cold = QColor::fromRgbF(0.2f, 0.1f, 0.8f, 0.6f);
    const std::vector<std::vector<QColor>> colourings = {
        {warm, warm, warm, warm, warm, warm},
        {warm, cold, warm, cold, warm, cold},
        {warm, warm, warm, cold, cold, cold},
        {warm, warm.darker(), warm.lighter(), warm, cold, cold},
    };
    for (size_t c = 0; c < colourings.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "colouring " << c);
        StageScene scene;
        std::vector<QPolygonF> cells;
        for (int i = 0; i < 6; ++i) {
            const double x = 4.3 + i * 9.7, skew = i * 0.8;
            cells.push_back(QPolygonF({QPointF(x, 3.2 + skew), QPointF(x + 9.7, 3.9 + skew), QPointF(x + 9.7, 27.4 - skew),
                                       QPointF(x, 26.1 - skew)}));
            scene.cell(cells.back(), colourings[c][size_t(i)], 0.6);
        }
        QImage painted(70, 32, QImage::Format_RGB32), expected(70, 32, QImage::Format_RGB32);
        painted.fill(QColor(20, 28, 36));
        expected.fill(QColor(20, 28, 36));
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing, true);
            paintScene(p, scene);
        }
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (size_t i = 0; i < cells.size(); ++i) {
                QPen pen(colourings[c][i], 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                pen.setMiterLimit(10);
                p.setPen(pen);
                p.setBrush(colourings[c][i]);
                p.drawPolygon(cells[i]);
            }
        }
        EXPECT_EQ(painted, expected);
    }
}

}  // namespace lumora::pixelwork
