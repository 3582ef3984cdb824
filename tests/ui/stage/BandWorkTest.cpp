/*
 * Checks that an area is split into bands of whole rows, worked by helper threads together with
 * the calling thread. Callbacks can run on several threads at once, so the tests that expect work
 * guard their counters with a mutex or an atomic, and read them freely once inBands or finish()
 * has returned. The helper count is a setting shared by the tests, so HelpersSet is declared ahead
 * of the work and restores it last. A final test checks that images from a PictureMemory write
 * into the picture itself.
 */
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QRect>
#include <gtest/gtest.h>

#include "ui/stage/view/BandWork.h"

using namespace lumora;

namespace {

// Keeps the helper count a test sets from leaking into the next.
struct HelpersSet {
    // The initializer list reads the present count before the body changes it, so kept holds the
    // old one.
    explicit HelpersSet(int count) : kept(BandWork::helpers()) { BandWork::setHelpers(count); }
    ~HelpersSet() { BandWork::setHelpers(kept); }
    int kept;
};

}  // namespace

TEST(BandWork, EveryRowOfTheAreaIsWorkedOnceInBandsOfItsWidth) {
    struct Case {
        QRect area;
        qint64 leastPixels;
        int helpers;
        size_t mostBands;
    };
    const Case cases[] = {
        {QRect(0, 0, 1100, 650), 60'000, 3, 11},  // as many as the pixels allow
        {QRect(5, 7, 550, 325), 1'000, 7, 24},    // a few bands a thread
        {QRect(3, 100, 9, 31), 1'000, 3, 1},      // fewer pixels than a band: one
        {QRect(0, 0, 10, 3), 1, 7, 3},            // no band less than a row
        {QRect(0, 0, 100, 640), 1'000, 0, 1},     // no helpers: one band on this thread
        {QRect(0, -20, 30, 97), 240, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.y() << "+" << c.area.height() << " rows, " << c.helpers << " helpers");
        const HelpersSet helpers(c.helpers);
        std::mutex lock;
        std::map<int, int> rows;
        std::vector<QRect> bands;
        inBands(c.area, c.leastPixels, [&](const QRect& band) {
            const std::lock_guard held(lock);
            bands.push_back(band);
            // QRect::bottom() is top + height - 1, so the last row is included.
            for (int y = band.top(); y <= band.bottom(); ++y) ++rows[y];
        });
        EXPECT_LE(bands.size(), c.mostBands);
        for (const QRect& band : bands) {
            EXPECT_EQ(band.left(), c.area.left());
            EXPECT_EQ(band.width(), c.area.width());
            // Whole rows may leave a band up to one row short of leastPixels: at width 30 and 240
            // pixels, 7 rows still pass, as (7 + 1) * 30 = 240.
            if (bands.size() > 1) EXPECT_GE(qint64(band.height() + 1) * band.width(), c.leastPixels);
        }
        // As many distinct rows as the area is high, running from its top to its bottom, leave no
        // gap; the counts of 1 below rule out overlap.
        ASSERT_EQ(rows.size(), size_t(c.area.height()));
        EXPECT_EQ(rows.begin()->first, c.area.top());
        EXPECT_EQ(rows.rbegin()->first, c.area.bottom());
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.second == 1; }));
    }
}

TEST(BandWork, AnEmptyAreaWorksNothing) {
    int called = 0;
    inBands(QRect(), 8, [&](const QRect&) { ++called; });
    inBands(QRect(0, 0, 10, 0), 8, [&](const QRect&) { ++called; });
    EXPECT_EQ(called, 0);
}

// The calling thread does its own work while helpers take bands, and finish() waits for all of them.
TEST(BandWork, TheCallerWorksOnWhileHelpersTakeBandsAndFinishWaitsForThem) {
    const HelpersSet helpers(3);
    std::mutex lock;
    std::vector<std::thread::id> workers;
    int rows = 0;
    {
        BandWork work(QRect(0, 0, 4, 400), 40, [&](const QRect& band) {
            const std::lock_guard held(lock);
            workers.push_back(std::this_thread::get_id());
            rows += band.height();
        });
        work.finish();
        EXPECT_EQ(rows, 400);
    }
    EXPECT_EQ(rows, 400);
    EXPECT_FALSE(workers.empty());
}

TEST(BandWork, ABandThatThrowsIsThrownByFinishOnceTheOthersAreDone) {
    const HelpersSet helpers(3);
    std::atomic<int> rows{0};
    // At 4 pixels a row, 40 pixels are ten rows, so the area divides into several bands. The one
    // starting at row 0 throws, and its rows are missing from the sum.
    BandWork work(QRect(0, 0, 4, 200), 40, [&](const QRect& band) {
        if (band.top() == 0) throw std::runtime_error("no memory for the band");
        rows += band.height();
    });
    EXPECT_THROW(work.finish(), std::runtime_error);
    EXPECT_GT(rows.load(), 0);
    EXPECT_LT(rows.load(), 200);
    // The exception is handed over once; a second finish() has nothing left to throw.
    EXPECT_NO_THROW(work.finish());
}

TEST(BandWork, APictureMemoryGivesImagesOverThePicturesPixels) {
    QImage picture(6, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(2);
    const PictureMemory memory(picture);
    QImage view = memory.image();
    EXPECT_EQ(view.size(), picture.size());
    EXPECT_EQ(view.devicePixelRatio(), 2);
    // A write to a QImage that shares its data normally detaches it first. Here it must reach the
    // picture, so the view has to lie directly over the picture's bytes.
    view.setPixel(3, 2, 0xFF102030u);
    EXPECT_EQ(picture.pixel(3, 2), 0xFF102030u);
    EXPECT_EQ(memory.image().pixel(3, 2), 0xFF102030u);
}
