/*
 * Measures the black borders around a picture or video as shares of its width and height. Each
 * picture becomes a small grey copy, in which Frame::scan counts black rows from the top and
 * bottom and then black columns between them. combine() drops repeated frames and keeps, for each
 * edge, the smallest share found, so a bar is never wider than the narrowest one seen.
 * findInVideo() feeds it frames decoded at the moments sampleTimes() picks.
 */
#include "media/show/BlackBars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>

#include "media/index/VideoDecoding.h"

namespace lumora::BlackBars {

namespace {

struct Grey {
    const uint8_t* bytes;
    int w;
    int h;
    uint8_t at(int x, int y) const { return bytes[qsizetype(y) * w + x]; }
};

// Stops at the first bright pixel beyond the allowance. With the default specks a row of 1280
// pixels allows int(5.12) = 5, so the sixth bright one makes it picture.
bool blackRow(const Grey& g, int y, int allowance, uint8_t black) {
    int bright = 0;
    for (int x = 0; x < g.w; ++x)
        if (g.at(x, y) > black && ++bright > allowance) return false;
    return true;
}

bool blackColumn(const Grey& g, int x, int from, int to, int allowance, uint8_t black) {
    int bright = 0;
    for (int y = from; y < to; ++y)
        if (g.at(x, y) > black && ++bright > allowance) return false;
    return true;
}

// Compares the reductions, not the pixels: frames are the same when their cells differ by less
// than 2 grey levels on average, which absorbs compression noise in a still scene.
bool sameFrame(const Frame& a, const Frame& b) {
    if (a.picture.size() != b.picture.size()) return false;
    if (a.picture.empty()) return true;
    double sum = 0;
    for (size_t i = 0; i < a.picture.size(); ++i) sum += std::abs(int(a.picture[i]) - int(b.picture[i]));
    return sum / double(a.picture.size()) < 2;
}

}  // namespace

std::optional<Frame> Frame::scan(const uint8_t* pixels, qsizetype count, int w, int h, const Options& o) {
    if (w < 3 || h < 3 || !pixels || count < qsizetype(w) * h) return std::nullopt;
    const Grey g{pixels, w, h};
    const qsizetype area = qsizetype(w) * h;
    qsizetype litCount = 0;
    for (qsizetype i = 0; i < area; ++i) litCount += pixels[i] > o.lit;
    // A mostly dark frame would look like one big bar, so it doesn't count. By default a 1280 by
    // 720 copy needs at least 27,648 lit pixels.
    if (double(litCount) < double(area) * o.litShare) return std::nullopt;

    Frame f;
    f.width = w;
    f.height = h;
    if (h >= 4) {
        const int rowAllowance = int(double(w) * o.specks);
        // Top and bottom each stop short of the middle, so at least two rows remain between them.
        // At h = 720 rows 0 to 358 are tried, and if all are black top stays at 359.
        const int lastTop = h / 2 - 2;
        f.top = h / 2 - 1;
        for (int y = 0; y <= lastTop; ++y)
            if (!blackRow(g, y, rowAllowance, o.black)) {
                f.top = y;
                break;
            }
        while (f.bottom < h / 2 - 1 && blackRow(g, h - 1 - f.bottom, rowAllowance, o.black)) ++f.bottom;
    }
    if (w >= 4) {
        // Columns are judged only between the bars just found, so top and bottom must be settled
        // first. With 90 black rows at each end of 720, 540 rows are left and int(2.16) = 2 bright
        // pixels are allowed.
        const int from = f.top, to = std::max(h - f.bottom, f.top + 1);
        const int columnAllowance = int(double(to - from) * o.specks);
        while (f.left < w / 2 - 1 && blackColumn(g, f.left, from, to, columnAllowance, o.black)) ++f.left;
        while (f.right < w / 2 - 1 && blackColumn(g, w - 1 - f.right, from, to, columnAllowance, o.black)) ++f.right;
    }
    f.picture.reserve(18 * 32);
    for (int i = 0; i < 18; ++i) {
        // Each cell covers at least one row and one column, so a picture smaller than 32 by 18
        // repeats pixels instead of dividing by zero.
        const int y0 = h * i / 18, y1 = std::max(h * (i + 1) / 18, y0 + 1);
        for (int j = 0; j < 32; ++j) {
            const int x0 = w * j / 32, x1 = std::max(w * (j + 1) / 32, x0 + 1);
            qint64 sum = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) sum += g.at(x, y);
            f.picture.push_back(uint8_t(sum / (qint64(y1 - y0) * (x1 - x0))));
        }
    }
    return f;
}

std::optional<Frame> Frame::scan(const QImage& image, const Options& o) {
    if (image.isNull()) return std::nullopt;
    const double longer = std::max(1, std::max(image.width(), image.height()));
    // Only ever shrinks: 3840 by 2160 with size 1280 becomes 1280 by 720, and a smaller picture
    // keeps its size.
    const double s = std::min(1.0, double(o.size) / longer);
    const int w = std::max(1, int(std::round(image.width() * s))), h = std::max(1, int(std::round(image.height() * s)));
    // Transparent parts stay black: the picture is drawn over black before it turns grey.
    QImage canvas(w, h, QImage::Format_RGB32);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, w, h), image);
    }
    const QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);
    std::vector<uint8_t> bytes(size_t(w) * size_t(h));
    // QImage may pad its lines, while Grey::at() expects rows of exactly w bytes, so the lines are
    // copied one by one.
    for (int y = 0; y < h; ++y) std::copy_n(grey.constScanLine(y), w, bytes.begin() + qsizetype(y) * w);
    return scan(bytes.data(), qsizetype(bytes.size()), w, h, o);
}

std::optional<CropEdges> combine(const std::vector<std::optional<Frame>>& frames, const Options& o) {
    // Points into `frames`, which outlives it. Repeats are dropped so that a long still shot can't
    // make up the required number of frames by itself.
    std::vector<const Frame*> kept;
    for (const std::optional<Frame>& f : frames) {
        if (!f) continue;
        if (std::none_of(kept.begin(), kept.end(), [&](const Frame* k) { return sameFrame(*k, *f); })) kept.push_back(&*f);
    }
    if (kept.empty() || (o.fewest >= 1 && int(kept.size()) < o.fewest)) return std::nullopt;
    // Starts at the whole picture and shrinks to the minimum: top bars of 90 and 60 rows in 720
    // give 60 / 720, about 0.083.
    CropEdges c{1, 1, 1, 1};
    for (const Frame* f : kept) {
        c.left = std::min(c.left, double(f->left) / f->width);
        c.top = std::min(c.top, double(f->top) / f->height);
        c.right = std::min(c.right, double(f->right) / f->width);
        c.bottom = std::min(c.bottom, double(f->bottom) / f->height);
    }
    // With the default least, 7 rows of 720 (0.0097) become no edge, and 8 (0.011) stay. Edges
    // that are all zero still make a result, unlike the empty one for too few frames.
    for (double* edge : {&c.left, &c.top, &c.right, &c.bottom})
        if (*edge < o.least) *edge = 0;
    c.clamp();
    return c;
}

std::optional<CropEdges> find(const std::vector<QImage>& images, const Options& o) {
    std::vector<std::optional<Frame>> frames;
    for (const QImage& image : images) frames.push_back(Frame::scan(image, o));
    return combine(frames, o);
}

std::vector<double> sampleTimes(int count, double duration) {
    if (count <= 0 || !std::isfinite(duration) || duration <= 0) return {};
    std::vector<double> times;
    // The middles of `count` equal slices of the stretch from 8% to 92%, which leaves out fades at
    // both ends. Nine samples of 100 s run from about 12.7 s to 87.3 s.
    for (int j = 0; j < count; ++j) times.push_back(((j + 0.5) * 0.84 / count + 0.08) * duration);
    return times;
}

std::optional<CropEdges> findInVideo(const QString& path, const Options& o, const std::function<bool()>& cancelled) {
    try {
        MediaAnalysisControl control;
        control.isCancelled = cancelled;
        video::Decoding d(path, control, "mov");
        const int index = d.videoStream();
        if (index < 0) return std::nullopt;
        const std::optional<double> duration = d.durationOf(index);
        if (!duration) return std::nullopt;
        d.openVideo(index, o.size);
        std::vector<std::optional<Frame>> frames;
        for (double t : sampleTimes(o.frames, *duration)) {
            if (cancelled && cancelled()) return std::nullopt;
            // A moment that gives no image is passed over; combine() then decides whether enough
            // distinct frames are left.
            if (std::optional<QImage> image = d.frameAt(t)) frames.push_back(Frame::scan(*image, o));
        }
        return combine(frames, o);
    } catch (const MediaIndexError&) {
        return std::nullopt;
    } catch (const MediaAnalysisCancelled&) {
        return std::nullopt;
    }
}

}  // namespace lumora::BlackBars
