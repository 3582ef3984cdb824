/*
 * Proves that reading a colour from the local source takes no heap memory. The program replaces
 * malloc, calloc and realloc with versions that count and then pass the call on to glibc. The test
 * builds its layout, layers and point first, notes the count, takes a hundred readings and expects
 * the same count afterwards.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "model/screens/ScreenLayout.h"
#include "screens/LocalScreenColorSource.h"

// Every heap allocation of this program goes through malloc, Qt's included; counting them on the
// test's own thread shows whether a reading allocates.
extern "C" {
// glibc's own entry points. Calling plain malloc from the replacement would call the replacement
// again without end.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
// One counter per thread, so allocations made by other threads do not disturb the test.
thread_local long allocations = 0;
}  // namespace

extern "C" {
// Memory still comes from glibc's allocator, so its free fits and needs no replacement.
void* malloc(size_t n) {
    ++allocations;
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    ++allocations;
    return __libc_realloc(p, n);
}
}

using namespace lumora;

TEST(LocalScreenColorAllocations, AReadingAllocatesNothing) {
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    ScreenArea column;
    column.id = QStringLiteral("column");
    column.rect = {0, 0, 400, 1080};
    wall.areas = {column};
    ScreenLayout layout;
    layout.canvases = {wall};

    ScreenLayer gradient;
    gradient.id = QStringLiteral("g");
    gradient.canvas = QStringLiteral("wall");
    gradient.media.kind = ScreenMedia::Kind::gradient;
    gradient.media.colors = std::vector<ScreenColor>{{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
    gradient.media.angle = 30;
    // Several effects, a blend and an area take the reading through more than the plain colour
    // path.
    gradient.effects = {{ScreenEffect::Kind::hue, 40, std::nullopt, std::nullopt},
                        {ScreenEffect::Kind::beatFlash, 0.6, std::nullopt, 4},
                        {ScreenEffect::Kind::tint, 0.3, ScreenColor{1, 0.5, 0, 1}, std::nullopt}};
    ScreenLayer pulse;
    pulse.id = QStringLiteral("p");
    pulse.canvas = QStringLiteral("wall");
    pulse.area = QStringLiteral("column");
    pulse.media = ScreenMedia::colorMedia({1, 1, 1, 1});
    pulse.blend = ScreenLayer::Blend::screen;
    pulse.opacity = 0.7;
    pulse.effects = {{ScreenEffect::Kind::beatPulse, 1, std::nullopt, 2}, {ScreenEffect::Kind::saturation, -0.5, std::nullopt, std::nullopt}};
    const std::vector<ScreenLayer> layers{gradient, pulse};
    ScreenSamplePoint point;
    point.id = QStringLiteral("p");
    point.canvas = QStringLiteral("wall");
    point.x = 200;
    point.y = 500;

    const LocalScreenColorSource source;
    // Taken after the strings, vectors and the source exist, as building them allocates.
    const long before = allocations;
    double sum = 0;
    // The last argument runs from 0 to 24.75 in quarter steps.
    for (int i = 0; i < 100; ++i) sum += source.reading(point, layers, layout, i * 0.25).value.r;
    EXPECT_EQ(allocations, before);
    // A sum above zero shows that the readings gave real colour and not just black.
    EXPECT_GT(sum, 0);
}
