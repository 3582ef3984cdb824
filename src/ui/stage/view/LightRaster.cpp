#include "ui/stage/view/LightRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#if defined(__SSE2__)
#include <emmintrin.h>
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

// A gradient's colours at t = i/(kEntries − 1), premultiplied and mixed premultiplied as Qt mixes
// them, padded past the first and last stop; and for each entry which stretch between stops (or pad)
// it lies on, across which the colour is a straight line.
struct GradientTable {
    std::vector<uint32_t> colours;
    std::vector<uint16_t> stretch;
    uint16_t pastEnd = 0;  // the stretch past the last stop
};

GradientTable gradientTable(const QGradientStops& stops) {
    // Channels a, r, g, b, premultiplied, in 0 … 255.
    struct Stop {
        double at;
        std::array<float, 4> channels;
    };
    std::vector<Stop> list;
    list.reserve(size_t(stops.size()));
    for (const auto& [at, c] : stops) {
        const double a = c.alphaF() * 255;
        list.push_back({at, {float(a), float(c.redF() * a), float(c.greenF() * a), float(c.blueF() * a)}});
    }
    const auto pack = [](const std::array<float, 4>& channels) {
        uint32_t out = 0;
        for (float v : channels) out = out << 8 | std::min(uint32_t(std::max(v + 0.5f, 0.0f)), 255u);
        return out;
    };
    std::vector<uint32_t> table(kEntries);
    std::vector<uint16_t> stretch(kEntries);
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
        for (; i <= end; ++i) {
            stretch[size_t(i)] = uint16_t(std::min<size_t>(next, 0xFFFF));
            table[size_t(i)] = pack(at);
            for (size_t k = 0; k < 4; ++k) at[k] += step[k];
        }
    }
    return {std::move(table), std::move(stretch), uint16_t(std::min<size_t>(list.size(), 0xFFFF))};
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

// What colour a pixel centre takes: a constant, or a table read along a line or by distance.
struct Shade {
    enum class Kind { solid, linear, radial } kind = Kind::solid;
    uint32_t colour = 0;
    std::vector<uint32_t> table;
    std::vector<uint16_t> stretch;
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

std::optional<Shade> shadeOf(const QBrush& brush, double scale, bool withTable) {
    if (!brush.transform().isIdentity()) return std::nullopt;
    Shade shade;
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
        shade.kind = Shade::Kind::linear;
        shade.ax = a.x();
        shade.ay = a.y();
        shade.dx = (b.x() - a.x()) / length2;
        shade.dy = (b.y() - a.y()) / length2;
    } else if (g->type() == QGradient::RadialGradient) {
        const auto* r = static_cast<const QRadialGradient*>(g);
        const double radius = r->radius() * scale;
        if (r->focalPoint() != r->center() || r->focalRadius() != 0 || !(radius > 1e-6)) return std::nullopt;
        shade.kind = Shade::Kind::radial;
        shade.ax = r->center().x() * scale;
        shade.ay = r->center().y() * scale;
        shade.dx = 1 / radius;
    } else {
        return std::nullopt;
    }
    if (withTable) {
        GradientTable built = gradientTable(g->stops());
        shade.table = std::move(built.colours);
        shade.stretch = std::move(built.stretch);
        shade.pastEnd = built.pastEnd;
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

#if defined(__SSE2__)
// Along a pixel row a linear gradient's colour changes in straight lines between its stops: runs of
// eight pixels take the colours at their ends from the table and step between them, with no table
// read per pixel. A run that crosses a stop or the pad is read pixel by pixel. `positionAt(x)` is
// pixel x's table position plus a half. Returns the first pixel left to do. (Radial gradients bend
// too much across the flat pools for runs to pay.)
template <typename PositionAt>
int addSteppedRuns(uint32_t* row, int from, int to, const Shade& shade, PositionAt positionAt) {
    constexpr int kRun = 8;
    const double last = kEntries - 1;
    const uint32_t* table = shade.table.data();
    const uint16_t* stretch = shade.stretch.data();
    const auto entryOf = [&](double position) { return size_t(std::clamp(position, 0.0, last)); };
    // Past the last entry the pad holds the last colour: a stretch of its own.
    const auto stretchOf = [&](double position, size_t entry) {
        return position - 0.5 > last ? shade.pastEnd : stretch[entry];
    };
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    int x = from;
    double position = positionAt(x);
    size_t firstEntry = entryOf(position);
    uint16_t firstStretch = stretchOf(position, firstEntry);
    for (; x + kRun - 1 <= to; x += kRun) {
        const double endPosition = positionAt(x + kRun);
        const size_t endEntry = entryOf(endPosition);
        const uint16_t endStretch = stretchOf(endPosition, endEntry);
        const uint32_t first = table[firstEntry], end = table[endEntry];
        const bool straight = firstStretch == endStretch;
        if (!straight) {
            for (int k = 0; k < kRun; ++k) addPixel(row[x + k], table[entryOf(positionAt(x + k))]);
        }
        position = endPosition;
        firstEntry = endEntry;
        firstStretch = endStretch;
        if (!straight) continue;
        // Channels as 8.8 fixed point, two pixels a register; each pixel steps by an eighth of the
        // difference. Sums wrap within 16 bits but every pixel's lands between the two ends.
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(first)), zero);
        const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(end)), zero), a);
        const __m128i pairStep = _mm_slli_epi16(_mm_unpacklo_epi64(d, d), 6);
        __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(_mm_unpacklo_epi64(a, a), 8), half),
                                  _mm_unpacklo_epi64(zero, _mm_slli_epi16(d, 5)));
        for (int k = 0; k < kRun; k += 4) {
            const __m128i v2 = _mm_add_epi16(v, pairStep);
            const __m128i four = _mm_packus_epi16(_mm_srli_epi16(v, 8), _mm_srli_epi16(v2, 8));
            auto* dst = reinterpret_cast<__m128i*>(row + x + k);
            _mm_storeu_si128(dst, _mm_adds_epu8(_mm_loadu_si128(dst), four));
            v = _mm_add_epi16(v2, pairStep);
        }
    }
    return x;
}

#endif

// Adds the shade, held at coverage/256 (256: whole), to pixels from … to of a row whose centres lie
// at height cy.
void addSpan(uint32_t* row, int from, int to, double cy, const Shade& shade, uint32_t coverage) {
    int x = from;
    if (coverage >= 256 && shade.kind == Shade::Kind::solid && shade.colour == 0) return;
#if defined(__SSE2__)
    const float last = kEntries - 1;
    const __m128 lane = _mm_set_ps(3, 2, 1, 0), low = _mm_set1_ps(0), high = _mm_set1_ps(last);
    const uint32_t* table = shade.table.data();
    const __m128i cover = _mm_set1_epi16(short(std::min(coverage, 256u)));
    const bool whole = coverage >= 256;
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
    case Shade::Kind::solid: {
        const __m128i src = whole ? _mm_set1_epi32(int(shade.colour)) : _mm_set1_epi32(int(scaledPixel(shade.colour, coverage)));
        for (; x + 3 <= to; x += 4) {
            auto* d = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(d, _mm_adds_epu8(_mm_loadu_si128(d), src));
        }
        break;
    }
    case Shade::Kind::linear: {
        if (whole) {
            const double start = ((from + 0.5 - shade.ax) * shade.dx + (cy - shade.ay) * shade.dy) * last + 0.5;
            const double along = shade.dx * last;
            x = addSteppedRuns(row, from, to, shade, [&](int at) { return start + (at - from) * along; });
        }
        const __m128 step = _mm_set1_ps(float(shade.dx * last));
        const __m128 base = _mm_set1_ps(float(((from + 0.5 - shade.ax) * shade.dx + (cy - shade.ay) * shade.dy) * last + 0.5));
        for (; x + 3 <= to; x += 4)
            add4(x, gather(_mm_add_ps(base, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(float(x - from)), lane), step))));
        break;
    }
    case Shade::Kind::radial: {
        const float dy = float(cy - shade.ay);
        const __m128 dy2 = _mm_set1_ps(dy * dy), half = _mm_set1_ps(0.5f), scale = _mm_set1_ps(float(shade.dx * last));
        const float start = float(from + 0.5 - shade.ax);
        for (; x + 3 <= to; x += 4) {
            const __m128 dx = _mm_add_ps(_mm_set1_ps(start + float(x - from)), lane);
            const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), dy2));
            add4(x, gather(_mm_add_ps(_mm_mul_ps(distance, scale), half)));
        }
        break;
    }
    }
#endif
    for (; x <= to; ++x) {
        const uint32_t src = shade.at(x + 0.5, cy);
        addPixel(row[x], coverage >= 256 ? src : scaledPixel(src, coverage));
    }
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
    const std::optional<Shade> shade = shadeOf(brush, scale, true);
    if (!shade) return false;
    std::vector<QPointF> points;
    points.reserve(polygon.size());
    for (const QPointF& p : polygon) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return true;
        points.push_back(p * scale);
    }
    if (points.size() < 3) return true;
    size_t top = 0, bottom = 0;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].y() < points[top].y()) top = i;
        if (points[i].y() > points[bottom].y()) bottom = i;
    }
    const double yTop = points[top].y(), yBottom = points[bottom].y();
    if (!(yBottom > yTop)) return true;
    const int width = picture.width(), height = picture.height();
    const int firstRow = std::max(0, int(std::floor(yTop))), lastRow = std::min(height - 1, int(std::ceil(yBottom)) - 1);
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
                const uint32_t src = shade->at(x + 0.5, cy);
                addPixel(row[x], c >= 256 ? src : scaledPixel(src, c));
            }
        };
        // Pixels between the sides' reaches are covered by the row's whole height; the rest are
        // measured, the right side's area less the left side's. Where the sides' reaches are a pixel
        // apart or more, the left side's pixels lie wholly left of the right side and the other way
        // round.
        const int innerFrom = std::max(from, int(std::ceil(left.hi())));
        const int innerTo = std::min(to, int(std::floor(right.lo())) - 1);
        if (innerTo < innerFrom) {
            for (int x = from; x <= to; ++x) edgePixel(x, right.areaLeftOf(x) - left.areaLeftOf(x));
            continue;
        }
        for (int x = from; x < innerFrom; ++x) edgePixel(x, h - left.areaLeftOf(x));
        addSpan(row, innerFrom, innerTo, cy, *shade, uint32_t(h * 256 + 0.5));
        for (int x = innerTo + 1; x <= to; ++x) edgePixel(x, right.areaLeftOf(x));
    }
    return true;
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
    // Every turn the same way (straight runs allowed), and once round.
    int sign = 0;
    double turned = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF& a = points[i];
        const QPointF& b = points[(i + 1) % points.size()];
        const QPointF& c = points[(i + 2) % points.size()];
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        const double dot = (b.x() - a.x()) * (c.x() - b.x()) + (b.y() - a.y()) * (c.y() - b.y());
        if (std::abs(cross) > 1e-9) {
            const int s = cross > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return std::nullopt;
            sign = s;
        }
        turned += std::atan2(cross, dot);
    }
    if (sign == 0 || std::abs(std::abs(turned) - 2 * M_PI) > 1e-3) return std::nullopt;
    return points;
}

}  // namespace lumora
