#include "ui/stage/view/LightRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include <QImage>
#include <QtGlobal>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/PixelMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lumora {

namespace {

// Vertical samples per pixel row; across a row each sample line's coverage is exact.
constexpr int kRowSamples = 8;
// Entries of a gradient's colour table: the light's stops differ by a few hundred opacity steps at
// most, and the picture is summed at half size.
constexpr int kEntries = 256;

uint32_t premultipliedPixel(double r, double g, double b, double a) {
    const auto channel = [](double v) { return uint32_t(std::clamp(v * 255 + 0.5, 0.0, 255.0)); };
    return channel(a) << 24 | channel(r * a) << 16 | channel(g * a) << 8 | channel(b * a);
}

}  // namespace

// A gradient's colours at t = i/(kEntries − 1), premultiplied and mixed premultiplied as Qt mixes
// them, padded past the first and last stop; and for each entry which stretch between stops (or pad)
// it lies on, across which the colour is a straight line. Outside the file's own namespace, as the
// shades LightShape shares hold one.
struct LightGradientTable {
    std::array<uint32_t, kEntries> colours;
    std::array<uint16_t, kEntries> stretch;
    uint16_t pastEnd = 0;  // the stretch past the last stop
    bool dark = false;     // every colour rounds to nothing
};

namespace {

// A stop as the table is worked from: its place and channels a, r, g, b, premultiplied, in 0 … 255.
struct TableStop {
    double at;
    std::array<float, 4> channels;
};
static_assert(sizeof(TableStop) == sizeof(double) + 4 * sizeof(float), "compared byte for byte");

std::vector<TableStop> tableStops(const QGradientStops& stops) {
    std::vector<TableStop> list;
    list.reserve(size_t(stops.size()));
    for (const auto& [at, c] : stops) {
        const double a = c.alphaF() * 255;
        list.push_back({at, {float(a), float(c.redF() * a), float(c.greenF() * a), float(c.blueF() * a)}});
    }
    return list;
}

std::shared_ptr<const LightGradientTable> gradientTable(const std::vector<TableStop>& list) {
    using Stop = TableStop;
    const auto pack = [](const std::array<float, 4>& channels) {
        uint32_t out = 0;
        for (float v : channels) out = out << 8 | std::min(uint32_t(std::max(v + 0.5f, 0.0f)), 255u);
        return out;
    };
    auto made = std::make_shared<LightGradientTable>();
    std::array<uint32_t, kEntries>& table = made->colours;
    std::array<uint16_t, kEntries>& stretch = made->stretch;
    size_t next = 0;
    for (int i = 0; i < kEntries;) {
        const double t = double(i) / (kEntries - 1);
        while (next < list.size() && list[next].at < t) ++next;
        if (next == 0 || next == list.size()) {
            stretch[size_t(i)] = uint16_t(std::min<size_t>(next, 0xFFFF));
            table[size_t(i++)] = pack((next == 0 ? list.front() : list.back()).channels);
            continue;
        }
        // Every entry up to the next stop, stepped along the straight line between the two.
        const Stop& p = list[next - 1];
        const Stop& q = list[next];
        const double span = q.at - p.at;
        const int end = std::clamp(int(std::floor(q.at * (kEntries - 1))), i, kEntries - 1);
        std::array<float, 4> at{}, step{};
        for (size_t k = 0; k < 4; ++k) {
            const float rise = q.channels[k] - p.channels[k];
            at[k] = p.channels[k] + rise * float((t - p.at) / span);
            step[k] = rise * float(1 / ((kEntries - 1) * span));
        }
        const auto stretchHere = uint16_t(std::min<size_t>(next, 0xFFFF));
#if defined(__SSE2__)
        // The same sums and roundings, the four channels at once: lanes b, g, r, a pack into a pixel.
        __m128 lanes = _mm_set_ps(at[0], at[1], at[2], at[3]);
        const __m128 steps = _mm_set_ps(step[0], step[1], step[2], step[3]), half = _mm_set1_ps(0.5f);
        for (; i <= end; ++i) {
            stretch[size_t(i)] = stretchHere;
            const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(lanes, half));
            const __m128i narrow = _mm_packs_epi32(whole, whole);
            table[size_t(i)] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(narrow, narrow)));
            lanes = _mm_add_ps(lanes, steps);
        }
#else
        for (; i <= end; ++i) {
            stretch[size_t(i)] = stretchHere;
            table[size_t(i)] = pack(at);
            for (size_t k = 0; k < 4; ++k) at[k] += step[k];
        }
#endif
    }
    made->pastEnd = uint16_t(std::min<size_t>(list.size(), 0xFFFF));
    made->dark = std::all_of(table.begin(), table.end(), [](uint32_t c) { return c == 0; });
    return made;
}

// The table of these stops: made once for stops that come again, as a still light's do from redraw
// to redraw and a bar's like cells within one. A table depends on the stops' bits alone.
std::shared_ptr<const LightGradientTable> sharedGradientTable(const QGradientStops& stops) {
    struct Entry {
        std::vector<TableStop> stops;
        std::shared_ptr<const LightGradientTable> table;
    };
    constexpr size_t kKept = 8;
    thread_local std::array<Entry, kKept> kept;
    thread_local size_t nextSlot = 0;
    std::vector<TableStop> list = tableStops(stops);
    for (const Entry& e : kept)
        if (e.table && e.stops.size() == list.size() &&
            std::memcmp(e.stops.data(), list.data(), list.size() * sizeof(TableStop)) == 0)
            return e.table;
    std::shared_ptr<const LightGradientTable> table = gradientTable(list);
    kept[nextSlot] = {std::move(list), table};
    nextSlot = (nextSlot + 1) % kKept;
    return table;
}

inline uint32_t scaledPixel(uint32_t src, uint32_t coverage256) {
    const uint32_t rb = ((src & 0x00FF00FFu) * coverage256 >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((src >> 8 & 0x00FF00FFu) * coverage256) & 0xFF00FF00u;
    return rb | ag;
}

inline void addPixel(uint32_t& dst, uint32_t src) {
#if defined(__SSE2__)
    dst = uint32_t(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(int(dst)), _mm_cvtsi32_si128(int(src)))));
#else
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<uint32_t>(255, (dst >> shift & 0xFF) + (src >> shift & 0xFF)) << shift;
    dst = out;
#endif
}

}  // namespace

// What colour a pixel centre takes: a constant, or a table read along a line or by distance.
struct LightShade {
    enum class Kind { solid, linear, radial } kind = Kind::solid;
    uint32_t colour = 0;
    std::shared_ptr<const LightGradientTable> gradient;  // holds what table and stretch point into
    const uint32_t* table = nullptr;
    const uint16_t* stretch = nullptr;
    uint16_t pastEnd = 0;
    // linear: t = (x − ax)·dx + (y − ay)·dy; radial: t = |(x, y) − (ax, ay)|·dx
    double ax = 0, ay = 0, dx = 0, dy = 0;

    uint32_t at(double x, double y) const {
        const double last = kEntries - 1;
        switch (kind) {
        case Kind::solid: return colour;
        case Kind::linear: return table[size_t(std::clamp(((x - ax) * dx + (y - ay) * dy) * last + 0.5, 0.0, last))];
        case Kind::radial:
            return table[size_t(std::clamp(std::sqrt((x - ax) * (x - ax) + (y - ay) * (y - ay)) * dx * last + 0.5, 0.0, last))];
        }
        return colour;
    }
};

namespace {

std::optional<LightShade> shadeOf(const QBrush& brush, double scale, bool withTable) {
    if (!brush.transform().isIdentity()) return std::nullopt;
    LightShade shade;
    if (brush.style() == Qt::SolidPattern) {
        const QColor c = brush.color();
        shade.colour = premultipliedPixel(c.redF(), c.greenF(), c.blueF(), c.alphaF());
        return shade;
    }
    const QGradient* g = brush.gradient();
    if (!g || g->spread() != QGradient::PadSpread || g->coordinateMode() != QGradient::LogicalMode || g->stops().isEmpty())
        return std::nullopt;
    if (g->type() == QGradient::LinearGradient) {
        const auto* l = static_cast<const QLinearGradient*>(g);
        const QPointF a = l->start() * scale, b = l->finalStop() * scale;
        const double length2 = (b.x() - a.x()) * (b.x() - a.x()) + (b.y() - a.y()) * (b.y() - a.y());
        if (!(length2 > 1e-12)) return std::nullopt;
        shade.kind = LightShade::Kind::linear;
        shade.ax = a.x();
        shade.ay = a.y();
        shade.dx = (b.x() - a.x()) / length2;
        shade.dy = (b.y() - a.y()) / length2;
    } else if (g->type() == QGradient::RadialGradient) {
        const auto* r = static_cast<const QRadialGradient*>(g);
        const double radius = r->radius() * scale;
        if (r->focalPoint() != r->center() || r->focalRadius() != 0 || !(radius > 1e-6)) return std::nullopt;
        shade.kind = LightShade::Kind::radial;
        shade.ax = r->center().x() * scale;
        shade.ay = r->center().y() * scale;
        shade.dx = 1 / radius;
    } else {
        return std::nullopt;
    }
    if (withTable) {
        shade.gradient = sharedGradientTable(g->stops());
        shade.table = shade.gradient->colours.data();
        shade.stretch = shade.gradient->stretch.data();
        shade.pastEnd = shade.gradient->pastEnd;
    }
    return shade;
}

// Scales a premultiplied pixel by coverage/256 for four pixels at once.
#if defined(__SSE2__)
inline __m128i rasterScaledFour(__m128i src, __m128i coverage) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(src, zero), coverage), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(src, zero), coverage), 8);
    return _mm_packus_epi16(lo, hi);
}
#endif

// A linear gradient's table position (plus a half) at pixel x of a row: `base` is pixel 0's, `step`
// the change a pixel. Worked in single precision from x alone, four lanes at a time as one, so a
// pixel's colour is the same whichever part of its row is drawn.
inline float linearIndex(float base, float step, int x) { return base + float(x) * step; }
// A radial gradient's: `start` is 0.5 − the centre's x, `dy2` the row's height from the centre squared.
inline float radialIndex(float start, float dy2, float scale, int x) {
    const float dx = start + float(x);
    return std::sqrt(dx * dx + dy2) * scale + 0.5f;
}
inline uint32_t tableAt(const uint32_t* table, float index) {
    return table[size_t(std::min(std::max(index, 0.0f), float(kEntries - 1)))];
}

#if defined(__SSE2__)
// Along a pixel row a linear gradient's colour changes in straight lines between its stops: runs of
// eight pixels, each starting at a multiple of eight and lying wholly within the span from … to,
// take the colours at their ends from the table and step between them, with no table read per
// pixel. A run that crosses a stop or the pad, and the span's ends, are read pixel by pixel. Only
// pixels lo … hi (within the span) are added, each as it is when the whole span is. `positionAt(x)`
// is pixel x's table position plus a half; `pixelAt(x)` its colour read alone. Returns the first
// pixel left to do.
template <typename PositionAt, typename PixelAt>
int addSteppedRuns(uint32_t* row, int from, int to, int lo, int hi, const LightShade& shade, PositionAt positionAt,
                   PixelAt pixelAt) {
    constexpr int kRun = 8;
    const double last = kEntries - 1;
    const uint32_t* table = shade.table;
    const uint16_t* stretch = shade.stretch;
    const auto entryOf = [&](double position) { return size_t(std::clamp(position, 0.0, last)); };
    // Past the last entry the pad holds the last colour: a stretch of its own.
    const auto stretchOf = [&](double position, size_t entry) {
        return position - 0.5 > last ? shade.pastEnd : stretch[entry];
    };
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const int firstRun = (from + kRun - 1) / kRun * kRun;
    int x = lo;
    for (; x <= hi && x < firstRun; ++x) addPixel(row[x], pixelAt(x));
    if (x > hi) return x;
    x = std::max(firstRun, lo / kRun * kRun);
    for (; x + kRun - 1 <= to && x <= hi; x += kRun) {
        const double startPosition = positionAt(x), endPosition = positionAt(x + kRun);
        const size_t firstEntry = entryOf(startPosition), endEntry = entryOf(endPosition);
        const bool straight = stretchOf(startPosition, firstEntry) == stretchOf(endPosition, endEntry);
        const int a = std::max(x, lo), b = std::min(x + kRun - 1, hi);
        if (!straight) {
            for (int k = a; k <= b; ++k) addPixel(row[k], pixelAt(k));
            continue;
        }
        const uint32_t first = table[firstEntry], end = table[endEntry];
        if (a != x || b != x + kRun - 1) {
            // A run the clip cuts: its pixels stepped one by one as the registers below step them.
            for (int k = a; k <= b; ++k) {
                uint32_t pixel = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int from8 = int(first >> shift & 0xFF), d = int(end >> shift & 0xFF) - from8;
                    pixel |= uint32_t(uint16_t(from8 * 256 + 128 + (k - x) * 32 * d) >> 8) << shift;
                }
                addPixel(row[k], pixel);
            }
            continue;
        }
        // Channels as 8.8 fixed point, two pixels a register; each pixel steps by an eighth of the
        // difference. Sums wrap within 16 bits but every pixel's lands between the two ends.
        const __m128i a8 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(first)), zero);
        const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(end)), zero), a8);
        const __m128i pairStep = _mm_slli_epi16(_mm_unpacklo_epi64(d, d), 6);
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(_mm_unpacklo_epi64(a8, a8), 8), half),
                                  _mm_unpacklo_epi64(zero, _mm_slli_epi16(d, 5)));
        for (int k = 0; k < kRun; k += 4) {
            const __m128i v2 = _mm_add_epi16(v, pairStep);
            const __m128i four = _mm_packus_epi16(_mm_srli_epi16(v, 8), _mm_srli_epi16(v2, 8));
            auto* dst = reinterpret_cast<__m128i*>(row + x + k);
            _mm_storeu_si128(dst, _mm_adds_epu8(_mm_loadu_si128(dst), four));
            v = _mm_add_epi16(v2, pairStep);
        }
    }
    return std::max(x, lo);
}

#endif

// Adds the shade, held at coverage/256 (256: whole), to pixels lo … hi of the span from … to of a row
// whose centres lie at height cy; each pixel as it is when the whole span is added.
void addSpan(uint32_t* row, int from, int to, int lo, int hi, double cy, const LightShade& shade, uint32_t coverage) {
    int x = lo;
    if (coverage >= 256 && shade.kind == LightShade::Kind::solid && shade.colour == 0) return;
    const bool whole = coverage >= 256;
    const uint32_t* table = shade.table;
    const float last = kEntries - 1;
    const float linearBase = float(((0.5 - shade.ax) * shade.dx + (cy - shade.ay) * shade.dy) * last + 0.5);
    const float linearStep = float(shade.dx * last);
    const float radialStart = float(0.5 - shade.ax), radialScale = float(shade.dx * last);
    const float rowDy = float(cy - shade.ay), dy2 = rowDy * rowDy;
    const auto pixelAt = [&](int at) {
        switch (shade.kind) {
        case LightShade::Kind::solid: return shade.colour;
        case LightShade::Kind::linear: return tableAt(table, linearIndex(linearBase, linearStep, at));
        case LightShade::Kind::radial: return tableAt(table, radialIndex(radialStart, dy2, radialScale, at));
        }
        return shade.colour;
    };
#if defined(__SSE2__)
    const __m128 lane = _mm_set_ps(3, 2, 1, 0), low = _mm_set1_ps(0), high = _mm_set1_ps(last);
    const __m128i cover = _mm_set1_epi16(short(std::min(coverage, 256u)));
    const auto gather = [&](__m128 index) {
        alignas(16) int32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(index, low), high)));
        return _mm_set_epi32(int(table[i[3]]), int(table[i[2]]), int(table[i[1]]), int(table[i[0]]));
    };
    const auto add4 = [&](int at, __m128i src) {
        auto* d = reinterpret_cast<__m128i*>(row + at);
        _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), whole ? src : rasterScaledFour(src, cover)));
    };
    switch (shade.kind) {
    case LightShade::Kind::solid: {
        const __m128i src = whole ? _mm_set1_epi32(int(shade.colour)) : _mm_set1_epi32(int(scaledPixel(shade.colour, coverage)));
        for (; x + 3 <= hi; x += 4) {
            auto* d = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), src));
        }
        break;
    }
    case LightShade::Kind::linear: {
        if (whole) {
            const double base = ((0.5 - shade.ax) * shade.dx + (cy - shade.ay) * shade.dy) * (kEntries - 1) + 0.5;
            const double along = shade.dx * (kEntries - 1);
            x = addSteppedRuns(row, from, to, lo, hi, shade, [&](int at) { return base + at * along; }, pixelAt);
        }
        const __m128 step = _mm_set1_ps(linearStep), base = _mm_set1_ps(linearBase);
        for (; x + 3 <= hi; x += 4) add4(x, gather(_mm_add_ps(base, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(float(x)), lane), step))));
        break;
    }
    case LightShade::Kind::radial: {
        const __m128 rowDy2 = _mm_set1_ps(dy2), half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(radialScale);
        const __m128 start = _mm_set1_ps(radialStart);
        for (; x + 3 <= hi; x += 4) {
            const __m128 dx = _mm_add_ps(start, _mm_add_ps(_mm_set1_ps(float(x)), lane));
            const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), rowDy2));
            add4(x, gather(_mm_add_ps(_mm_mul_ps(distance, scale), half)));
        }
        break;
    }
    }
#endif
    for (; x <= hi; ++x) addPixel(row[x], whole ? pixelAt(x) : scaledPixel(pixelAt(x), coverage));
}

// A straight piece of a polygon's side within one pixel row: where it starts and ends across, its
// height, and that height over its run (zero for an upright piece).
struct RasterPiece {
    double x0, x1, dy, dyOverRun;
};

// ∫₀ˢ clamp(u, 0, 1) du.
inline double rasterRampArea(double s) {
    if (s <= 0) return 0;
    return s < 1 ? s * s / 2 : s - 0.5;
}

// One side of a convex polygon from its top corner to its bottom one, read a pixel row at a time:
// the pieces of the side within the row, and how far across they reach.
class RasterSide {
public:
    RasterSide(const std::vector<QPointF>& points, size_t top, size_t bottom, int step)
        : points_(points), at_(top), bottom_(bottom), step_(step), pieces_(points.size() + 2) {
        enter();
    }

    // The side between heights ya and yb, ya rising from call to call.
    void within(double ya, double yb) {
        count_ = 0;
        while (nextY_ < ya) advance();
        double y = ya, x = x_(ya);
        lo_ = hi_ = x;
        while (nextY_ < yb) {
            const double across = perRun_;
            advance();
            add(y, x, points_[at_].y(), points_[at_].x(), across);
            y = std::max(ya, points_[at_].y());
            x = points_[at_].x();
        }
        add(y, x, yb, x_(yb), perRun_);
    }

    // How much of the pixel column x … x + 1 lies left of the side within the row, exactly: each
    // piece's height times the share of its run right of x.
    double areaLeftOf(double x) const {
        double area = 0;
        for (size_t i = 0; i < count_; ++i) {
            const RasterPiece& piece = pieces_[i];
            const double e0 = piece.x0 - x, e1 = piece.x1 - x;
            area += piece.dyOverRun != 0 ? piece.dyOverRun * (rasterRampArea(e1) - rasterRampArea(e0))
                                         : piece.dy * std::clamp((e0 + e1) / 2, 0.0, 1.0);
        }
        return area;
    }

    double lo() const { return lo_; }
    double hi() const { return hi_; }

private:
    size_t next() const {
        if (step_ > 0) return at_ + 1 == points_.size() ? 0 : at_ + 1;
        return at_ == 0 ? points_.size() - 1 : at_ - 1;
    }
    void advance() {
        at_ = next();
        enter();
    }
    // The slope of the side's edge that starts at the current corner.
    void enter() {
        if (at_ == bottom_) {
            nextY_ = std::numeric_limits<double>::infinity();
            return;
        }
        const QPointF& p = points_[at_];
        const QPointF& q = points_[next()];
        const double h = q.y() - p.y();
        nextY_ = q.y();
        nextX_ = q.x();
        flat_ = !(h > 1e-12);
        slope_ = flat_ ? 0 : (q.x() - p.x()) / h;
        perRun_ = slope_ != 0 ? 1 / slope_ : 0;
    }
    double x_(double y) const {
        if (at_ == bottom_) return points_[at_].x();
        if (flat_) return nextX_;
        const QPointF& p = points_[at_];
        return p.x() + (std::clamp(y, p.y(), nextY_) - p.y()) * slope_;
    }
    // A piece of an edge whose height per unit across is perRun (zero when upright).
    void add(double y0, double x0, double y1, double x1, double perRun) {
        lo_ = std::min(lo_, x1);
        hi_ = std::max(hi_, x1);
        const double dy = y1 - y0;
        if (!(dy > 0)) return;
        pieces_[count_++] = {x0, x1, dy, std::abs(x1 - x0) > 1e-6 ? perRun : 0};
    }

    const std::vector<QPointF>& points_;
    size_t at_;
    size_t bottom_;
    int step_;
    double slope_ = 0, perRun_ = 0, nextY_ = 0, nextX_ = 0;
    bool flat_ = false;
    std::vector<RasterPiece> pieces_;
    size_t count_ = 0;
    double lo_ = 0, hi_ = 0;
};

}  // namespace

bool LightRaster::takes(const QBrush& brush) { return shadeOf(brush, 1, false).has_value(); }

bool LightRaster::addConvex(QImage& picture, const std::vector<QPointF>& polygon, const QBrush& brush, double scale) {
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) return false;
    const std::optional<LightShape> shape = LightShape::make(polygon, brush, scale);
    if (!shape) return false;
    shape->addTo(picture, picture.rect());
    return true;
}

std::optional<LightShape> LightShape::make(const std::vector<QPointF>& polygon, const QBrush& brush, double scale) {
    std::optional<LightShade> shade = shadeOf(brush, scale, true);
    if (!shade) return std::nullopt;
    LightShape shape;
    // Light too faint to reach the picture's least step adds nothing anywhere: no pixel is visited.
    const bool dark = shade->kind == LightShade::Kind::solid
                          ? shade->colour == 0
                          : shade->gradient->dark;
    if (dark) return shape;
    shape.points_.reserve(polygon.size());
    for (const QPointF& p : polygon) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            shape.points_.clear();
            return shape;
        }
        shape.points_.push_back(p * scale);
    }
    if (shape.points_.size() < 3) {
        shape.points_.clear();
        return shape;
    }
    shape.shade_ = std::make_shared<const LightShade>(std::move(*shade));
    double left = shape.points_.front().x(), right = left, top = shape.points_.front().y(), bottom = top;
    for (const QPointF& p : shape.points_) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Held within int range: a corner far past the picture touches nothing more.
    const auto cell = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    shape.bounds_ = QRect(QPoint(cell(std::floor(left)), cell(std::floor(top))),
                          QPoint(cell(std::ceil(right)) - 1, cell(std::ceil(bottom)) - 1));
    return shape;
}

void LightShape::addTo(QImage& picture, const QRect& within) const {
    if (!shade_ || picture.format() != QImage::Format_ARGB32_Premultiplied) return;
    const QRect clip = within & picture.rect() & bounds_;
    if (clip.isEmpty()) return;
    const std::vector<QPointF>& points = points_;
    const LightShade& shade = *shade_;
    size_t top = 0, bottom = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].y() < points[top].y()) top = i;
        if (points[i].y() > points[bottom].y()) bottom = i;
    }
    const double yTop = points[top].y(), yBottom = points[bottom].y();
    if (!(yBottom > yTop)) return;
    const int width = picture.width();
    const int firstRow = std::max(clip.top(), int(std::floor(yTop)));
    const int lastRow = std::min(clip.bottom(), int(std::ceil(yBottom)) - 1);
    // Which side is on the left holds for every row of a convex polygon; the middle height tells.
    int leftStep = 1;
    {
        RasterSide a(points, top, bottom, 1), b(points, top, bottom, -1);
        const double mid = (yTop + yBottom) / 2;
        a.within(mid, mid);
        b.within(mid, mid);
        if (a.lo() > b.lo()) leftStep = -1;
    }
    RasterSide left(points, top, bottom, leftStep), right(points, top, bottom, -leftStep);

    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int clipLeft = clip.left(), clipRight = clip.right();
    for (int y = firstRow; y <= lastRow; ++y) {
        const double ya = std::max<double>(y, yTop), yb = std::min<double>(y + 1, yBottom);
        if (!(yb > ya)) continue;
        left.within(ya, yb);
        right.within(ya, yb);
        const double h = yb - ya;
        const int from = std::max(0, int(std::floor(std::min(left.lo(), right.lo()))));
        const int to = std::min(width - 1, int(std::ceil(std::max(left.hi(), right.hi()))) - 1);
        if (to < from) continue;
        auto* row = reinterpret_cast<uint32_t*>(bits + stride * y);
        const double cy = y + 0.5;
        const auto edgePixel = [&](int x, double cover) {
            const auto c = uint32_t(std::clamp(cover, 0.0, 1.0) * 256 + 0.5);
            if (c != 0) {
                const uint32_t src = shade.at(x + 0.5, cy);
                addPixel(row[x], c >= 256 ? src : scaledPixel(src, c));
            }
        };
        // Pixels between the sides' reaches are covered by the row's whole height; the rest are
        // measured, the right side's area less the left side's. Where the sides' reaches are a pixel
        // apart or more, the left side's pixels lie wholly left of the right side and the other way
        // round. How a pixel is worked out is settled before the clip cuts the row, so a part of the
        // picture comes out as it does in the whole.
        const int innerFrom = std::max(from, int(std::ceil(left.hi())));
        const int innerTo = std::min(to, int(std::floor(right.lo())) - 1);
        if (innerTo < innerFrom) {
            for (int x = std::max(from, clipLeft); x <= std::min(to, clipRight); ++x)
                edgePixel(x, right.areaLeftOf(x) - left.areaLeftOf(x));
            continue;
        }
        for (int x = std::max(from, clipLeft); x < std::min(innerFrom, clipRight + 1); ++x) edgePixel(x, h - left.areaLeftOf(x));
        if (const int a = std::max(innerFrom, clipLeft), b = std::min(innerTo, clipRight); a <= b)
            addSpan(row, innerFrom, innerTo, a, b, cy, shade, uint32_t(h * 256 + 0.5));
        for (int x = std::max(innerTo + 1, clipLeft); x <= std::min(to, clipRight); ++x) edgePixel(x, right.areaLeftOf(x));
    }
}

namespace {

// Where output pixel i of an enlargement by `factor` reads its source: the left (or upper) source
// pixel, held within 0 … size − 1 with its neighbour, and the neighbour's weight in 256ths.
struct EnlargeTap {
    int first, second;
    uint16_t weight;
};

EnlargeTap enlargeTap(int i, int factor, int size) {
    const double at = (i + 0.5) / factor - 0.5;
    const double floor = std::floor(at);
    const int lower = int(floor);
    return {std::clamp(lower, 0, size - 1), std::clamp(lower + 1, 0, size - 1), uint16_t(std::lround((at - floor) * 256))};
}

#if defined(LUMORA_WIDE_PIXELS)

// Doubling's output row, eight pixels a register where the processor has AVX2: the widened sums of
// the nearer row three times and the further once, as the loop of four does. From x while eight
// fit up to `to`; returns the first pixel left.
__attribute__((target("avx2"))) int addDoubledRowWide(uint32_t* out, const uint16_t* nearer, const uint16_t* further,
                                                      int x, int to, int left) {
    const __m256i round = _mm256_set1_epi16(8);
    const auto sum = [&](size_t lane) __attribute__((target("avx2"))) {
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nearer + lane));
        const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(further + lane));
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(n, _mm256_slli_epi16(n, 1)), f), round), 4);
    };
    for (; x + 7 <= to; x += 8) {
        const size_t at = size_t(x - left) * 4;
        // Packing works within each half: pixels 0 1 4 5 | 2 3 6 7, put back in order.
        const __m256i eight = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum(at), sum(at + 16)), 0xD8);
        auto* d = reinterpret_cast<__m256i*>(out + x);
        _mm256_storeu_si256(d, _mm256_adds_epu8(_mm256_loadu_si256(d), eight));
    }
    return x;
}

// A source row widened for doubling, eight output pixels a register: output pixels 2m … 2m + 7
// from source pixels m − 1 … m + 4, three times the centre and once the side. From x while they
// fit; returns the first output pixel left.
__attribute__((target("avx2"))) int widenDoubledWide(uint16_t* v, const uint32_t* s, int x, int to, int width, int left) {
    for (; x + 7 <= to && x / 2 + 4 <= width - 1; x += 8) {
        const int m = x / 2;
        const auto pixels = [&](int at) __attribute__((target("avx2"))) {
            return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at)));
        };
        const __m256i p = pixels(m), l = pixels(m - 1), q = pixels(m + 1);
        const __m256i p3 = _mm256_add_epi16(p, _mm256_slli_epi16(p, 1));
        const __m256i even = _mm256_add_epi16(p3, l), odd = _mm256_add_epi16(p3, q);
        const __m256i first = _mm256_unpacklo_epi64(even, odd), second = _mm256_unpackhi_epi64(even, odd);
        auto* lane = reinterpret_cast<__m256i*>(v + size_t(x - left) * 4);
        _mm256_storeu_si256(lane, _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(lane + 1, _mm256_permute2x128_si256(first, second, 0x31));
    }
    return x;
}
#endif

// Enlargement by 2 or 4 (one or two pixels a point): output pixel x lies between source pixels
// (x + ½) / K − ½ and the next, at a weight that is a whole number of 1/(2K) each way, so an output
// pixel is a sum of four source pixels times whole weights over (2K)², worked in 16-bit lanes. Each
// source row is widened once (its pixels weighted across), and each output row sums two widened
// rows weighted down; rows and stretches with no light are passed over. For K = 2 the same as the
// 256ths the other factors use, rounded once.
class Enlarger {
public:
    Enlarger(const QImage& light, const QRect& area, int factor)
        : light_(light), area_(area), k_(factor), shift_(factor == 2 ? 4 : 6) {
        const size_t lanes = size_t(area.width() + 4 * factor) * 4;
        for (Row& row : rows_) row.sums.resize(lanes);
    }

    void addTo(QImage& picture) {
        const int last = light_.height() - 1;
        for (int y = area_.top(); y <= area_.bottom(); ++y) {
            const Tap tap = tapOf(y);
            const int near = std::clamp(tap.lower, 0, last), far = std::clamp(tap.lower + 1, 0, last);
            const uint16_t lowerWeight = uint16_t(2 * k_ - tap.upperWeight), upperWeight = tap.upperWeight;
            const Row& a = row(near);
            const Row& b = row(far);
            const int from = std::max(std::min(a.from, b.from), area_.left());
            const int to = std::min(std::max(a.to, b.to), area_.right());
            if (to < from) continue;
            auto* out = reinterpret_cast<uint32_t*>(picture.scanLine(y));
            const uint16_t* p = a.sums.data();
            const uint16_t* q = b.sums.data();
            const uint16_t half = uint16_t(1 << (shift_ - 1));
            int x = from;
#if defined(__SSE2__)
            const __m128i wa = _mm_set1_epi16(short(lowerWeight)), wb = _mm_set1_epi16(short(upperWeight));
            const __m128i round = _mm_set1_epi16(short(half));
            const __m128i shift = _mm_cvtsi32_si128(shift_);
            // Doubling weighs its rows 1 : 3 or 3 : 1: a shift and two sums in place of two products.
            const bool lowerNear = lowerWeight == 3;
            const uint16_t* nearer = lowerNear ? p : q;
            const uint16_t* further = lowerNear ? q : p;
#if defined(LUMORA_WIDE_PIXELS)
            if (k_ == 2 && widePixelLoops()) x = addDoubledRowWide(out, nearer, further, x, to, area_.left());
#endif
            for (; x + 3 <= to; x += 4) {
                const size_t at = size_t(x - area_.left()) * 4;
                const auto sum = [&](size_t lane) {
                    if (k_ == 2) {
                        const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearer + lane));
                        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(further + lane));
                        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(n, _mm_slli_epi16(n, 1)), f), round), 4);
                    }
                    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lane));
                    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + lane));
                    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(n, wa), _mm_mullo_epi16(f, wb)), round);
                    return _mm_srl_epi16(v, shift);
                };
                const __m128i four = _mm_packus_epi16(sum(at), sum(at + 8));
                auto* d = reinterpret_cast<__m128i*>(out + x);
                _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), four));
            }
#endif
            for (; x <= to; ++x) {
                const size_t at = size_t(x - area_.left()) * 4;
                uint32_t add = 0;
                for (int c = 0; c < 4; ++c)
                    add |= uint32_t((lowerWeight * p[at + c] + upperWeight * q[at + c] + half) >> shift_) << (8 * c);
                addPixel(out[x], add);
            }
        }
    }

private:
    // Where output pixel i reads: source pixels lower and lower + 1 (before holding them within
    // the source), the upper one's weight in 1/(2K).
    struct Tap {
        int lower;
        uint16_t upperWeight;
    };
    Tap tapOf(int i) const {
        const int m = i / k_, phase = i % k_;
        const int twice = 2 * phase + 1;  // (phase + ½) / K in 1/(2K)
        return twice < k_ ? Tap{m - 1, uint16_t(twice + k_)} : Tap{m, uint16_t(twice - k_)};
    }

    // A source row widened over the area's columns: four 16-bit channels an output pixel, and the
    // output columns from … to that hold any light.
    struct Row {
        int source = -1;
        int from = 0, to = -1;
        std::vector<uint16_t> sums;
    };

    const Row& row(int source) {
        for (Row& r : rows_)
            if (r.source == source) return r;
        // The rows in use are two neighbours; the one furthest from this is made over.
        Row* spare = &rows_[0];
        for (Row& r : rows_)
            if (r.source < 0 || std::abs(r.source - source) > std::abs(spare->source - source)) spare = &r;
        widened(*spare, source);
        return *spare;
    }

    void widened(Row& r, int source) {
        r.source = source;
        uint16_t* v = r.sums.data();
        const int wasFrom = r.from, wasTo = r.to;
        // What the row held outside its new reach is cleared (all within it is written again): an
        // output row reads its two rows over both their reaches.
        const auto clear = [&](int from, int to) {
            if (to >= from) std::memset(v + size_t(from - area_.left()) * 4, 0, size_t(to - from + 1) * 4 * sizeof(uint16_t));
        };
        const auto cleared = [&] {
            clear(wasFrom, std::min(wasTo, r.from - 1));
            clear(std::max(wasFrom, r.to + 1), wasTo);
        };
        const int width = light_.width();
        const auto* s = reinterpret_cast<const uint32_t*>(light_.constScanLine(source));
        // The source pixels the area's columns read, and where light begins and ends among them.
        const int first = std::clamp(tapOf(area_.left()).lower, 0, width - 1);
        const int last = std::clamp(tapOf(area_.right()).lower + 1, 0, width - 1);
        int lit = first;
        while (lit <= last && s[lit] == 0) ++lit;
        if (lit > last) {
            r.from = 0;
            r.to = -1;
            cleared();
            return;
        }
        int litLast = last;
        while (s[litLast] == 0) --litLast;
        // The output columns that read a lit pixel.
        r.from = std::max(area_.left(), k_ * lit - k_ / 2);
        r.to = std::min(area_.right(), k_ * litLast + k_ + k_ / 2 - 1);
        cleared();
        const auto one = [&](int x) {
            const Tap tap = tapOf(x);
            const uint32_t lower = s[std::clamp(tap.lower, 0, width - 1)], upper = s[std::clamp(tap.lower + 1, 0, width - 1)];
            const uint32_t lowerWeight = 2 * uint32_t(k_) - tap.upperWeight;
            uint16_t* lane = v + size_t(x - area_.left()) * 4;
            for (int c = 0; c < 4; ++c)
                lane[c] = uint16_t(lowerWeight * (lower >> (8 * c) & 0xFF) + tap.upperWeight * (upper >> (8 * c) & 0xFF));
        };
        int x = r.from;
        // Whole runs of K output pixels from source pixels m − 1 … m + 1, m = x / K, kept within the source.
        for (; x <= r.to && (x % k_ != 0 || x / k_ < 1); ++x) one(x);
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        if (k_ == 2) {
#if defined(LUMORA_WIDE_PIXELS)
            if (widePixelLoops()) x = widenDoubledWide(v, s, x, r.to, width, area_.left());
#endif
            // Output pixels 2m … 2m + 3 from source pixels m − 1 … m + 2: 3 × the centre and 1 × the side.
            for (; x + 3 <= r.to && x / 2 + 2 <= width - 1; x += 4) {
                const int m = x / 2;
                const __m128i p = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + m)), zero);
                const __m128i l = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + m - 1)), zero);
                const __m128i q = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + m + 1)), zero);
                const __m128i p3 = _mm_add_epi16(p, _mm_slli_epi16(p, 1));
                const __m128i even = _mm_add_epi16(p3, l), odd = _mm_add_epi16(p3, q);
                auto* lane = reinterpret_cast<__m128i*>(v + size_t(x - area_.left()) * 4);
                _mm_storeu_si128(lane, _mm_unpacklo_epi64(even, odd));
                _mm_storeu_si128(lane + 1, _mm_unpackhi_epi64(even, odd));
            }
        }
        // For each pair of output pixels of a run, the weights of the left, centre and right source pixels.
        __m128i weights[2][3];
        for (int pair = 0; pair < k_ / 2; ++pair) {
            short w[3][8] = {};
            for (int half = 0; half < 2; ++half) {
                const Tap tap = tapOf(2 * pair + half);  // m = 0: lower −1 is the left, 0 the centre
                const short upper = short(tap.upperWeight), lower = short(2 * k_ - tap.upperWeight);
                for (int c = 0; c < 4; ++c) {
                    w[tap.lower + 1][4 * half + c] = lower;
                    w[tap.lower + 2][4 * half + c] = upper;
                }
            }
            for (int side = 0; side < 3; ++side)
                weights[pair][side] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w[side]));
        }
        const auto pixel = [&](int i) {
            const __m128i one4 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(s[i])), zero);
            return _mm_unpacklo_epi64(one4, one4);
        };
        for (; x + k_ - 1 <= r.to && x / k_ + 1 <= width - 1; x += k_) {
            const int m = x / k_;
            const __m128i l = pixel(m - 1), c = pixel(m), rr = pixel(m + 1);
            auto* lane = reinterpret_cast<__m128i*>(v + size_t(x - area_.left()) * 4);
            for (int pair = 0; pair < k_ / 2; ++pair) {
                const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(l, weights[pair][0]), _mm_mullo_epi16(c, weights[pair][1])),
                                                  _mm_mullo_epi16(rr, weights[pair][2]));
                _mm_storeu_si128(lane + pair, sum);
            }
        }
#endif
        for (; x <= r.to; ++x) one(x);
    }

    const QImage& light_;
    QRect area_;
    int k_;
    int shift_;  // log₂ (2K)²
    Row rows_[3];
};

}  // namespace

void LightRaster::addEnlarged(QImage& picture, const QImage& light, int factor, const QRect& target) {
    if (light.format() != QImage::Format_ARGB32_Premultiplied || light.isNull() || picture.depth() != 32 || factor < 1)
        return;
    const QRect area = target & picture.rect();
    if (area.isEmpty()) return;
    if (factor == 2 || factor == 4) {
        Enlarger(light, area, factor).addTo(picture);
        return;
    }
    const int lightWidth = light.width(), lightHeight = light.height();
    std::vector<EnlargeTap> columns;
    columns.reserve(size_t(area.width()));
    for (int x = area.left(); x <= area.right(); ++x) columns.push_back(enlargeTap(x, factor, lightWidth));
    const int firstSource = columns.front().first, lastSource = columns.back().second;
    // The two source rows blended for one output row: four 16-bit channels a source pixel, each
    // the sum of the rows' values times their weights in 256ths (at most 65280).
    std::vector<uint64_t> blended(size_t(lastSource - firstSource + 1));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const EnlargeTap row = enlargeTap(y, factor, lightHeight);
        const auto* upper = reinterpret_cast<const uint32_t*>(light.constScanLine(row.first));
        const auto* lower = reinterpret_cast<const uint32_t*>(light.constScanLine(row.second));
        bool lit = false;
        for (int i = firstSource; i <= lastSource; ++i) {
            const uint32_t a = upper[i], b = lower[i];
            lit = lit || (a | b) != 0;
            uint64_t v = 0;
            for (int shift = 0; shift < 32; shift += 8)
                v |= uint64_t((a >> shift & 0xFF) * (256u - row.weight) + (b >> shift & 0xFF) * row.weight) << (2 * shift);
            blended[size_t(i - firstSource)] = v;
        }
        if (!lit) continue;
        auto* out = reinterpret_cast<uint32_t*>(picture.scanLine(y)) + area.left();
        for (size_t k = 0; k < columns.size(); ++k) {
            const EnlargeTap& c = columns[k];
            const uint64_t p = blended[size_t(c.first - firstSource)], q = blended[size_t(c.second - firstSource)];
            if ((p | q) == 0) continue;
            uint32_t add = 0;
            for (int shift = 0; shift < 64; shift += 16) {
                const uint32_t v = uint32_t(p >> shift & 0xFFFF) * (256u - c.weight) + uint32_t(q >> shift & 0xFFFF) * c.weight;
                add |= ((v + 32768) >> 16) << (shift / 2);
            }
            addPixel(out[k], add);
        }
    }
}

std::optional<std::vector<QPointF>> convexCorners(const QPainterPath& path) {
    const int n = path.elementCount();
    if (n < 3) return std::nullopt;
    std::vector<QPointF> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (i == 0 ? !e.isMoveTo() : !e.isLineTo()) return std::nullopt;
        points.emplace_back(e.x, e.y);
    }
    if (points.back() == points.front()) points.pop_back();
    if (points.size() < 3) return std::nullopt;
    if (!turnsOnceOneWay(points)) return std::nullopt;
    return points;
}

}  // namespace lumora
