// The demo floor plan, read as the room drawing reads it: its pages drawn by the reader process.
#include <gtest/gtest.h>

#include <variant>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "app/DemoFloorPlan.h"
#include "ui/room/TraceReader.h"

namespace lumora::demofloorplantest {

TraceReader::Answer readPage(const QString& path, int page) {
    TraceReader reader;
    std::optional<TraceReader::Answer> answer;
    reader.read(path, page, [&](TraceReader::Answer a) { answer = std::move(a); });
    // The reader answers on the event loop: run it, within a bound, until it has.
    QElapsedTimer clock;
    clock.start();
    while (!answer && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer ? *answer : TraceReader::Answer(QStringLiteral("no answer"));
}

TEST(DemoFloorPlan, IsTwoPagesWithTheWallsOnTheSecond) {
    QTemporaryDir dir;
    const std::optional<QString> pdf = makeDemoFloorPlan(dir.path());
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->endsWith("/Permit set - A101 Floor plan.pdf"));
    std::vector<QImage> pages;
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        const TraceReader::Answer answer = readPage(*pdf, page);
        ASSERT_TRUE(std::holds_alternative<TraceReader::Page>(answer)) << std::get<QString>(answer).toStdString();
        const TraceReader::Page& p = std::get<TraceReader::Page>(answer);
        EXPECT_TRUE(p.isPDF);
        EXPECT_EQ(p.pageCount, 2);
        // 17 × 11 inches, on its long side.
        EXPECT_EQ(p.image.width(), 3200);
        EXPECT_NEAR(p.image.height(), 3200.0 * 11 / 17, 1.5);
        ASSERT_TRUE(p.negative);
        pages.push_back(p.image);
    }
    // The walls are 7 points wide, black: dark where the top wall runs on the plan, white on the cover.
    const double perPoint = 3200.0 / 1224;
    const QPoint onTopWall(int(600 * perPoint), int((792 - 720) * perPoint));
    EXPECT_LT(pages[1].pixelColor(onTopWall).lightness(), 60);
    EXPECT_EQ(pages[0].pixelColor(onTopWall), QColor(Qt::white));

    const TraceReader::Answer third = readPage(*pdf, 2);
    ASSERT_TRUE(std::holds_alternative<QString>(third));
    EXPECT_EQ(std::get<QString>(third), "“Permit set - A101 Floor plan.pdf” has no page 3.");
}

}  // namespace lumora::demofloorplantest
