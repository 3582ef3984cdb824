#include "media/index/MediaLabeller.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include <QFile>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "model/media/MediaColors.h"

namespace lumora {

namespace {

const char* const cascadeFolder = "/usr/share/opencv4/haarcascades/";

// OpenCV's cascades are not to be shared between threads: each thread loads its own once.
struct Detectors {
    cv::CascadeClassifier faces;
    cv::CascadeClassifier cats;
    bool loaded = false;
    Detectors() {
        // The indexer already labels two pictures at a time; OpenCV's own pool of helper threads
        // would only add a third beside them. Nothing else here uses OpenCV.
        static std::once_flag serial;
        std::call_once(serial, [] { cv::setNumThreads(0); });
        const std::string folder = cascadeFolder;
        loaded = faces.load(folder + "haarcascade_frontalface_default.xml") &&
                 cats.load(folder + "haarcascade_frontalcatface.xml");
    }
};

Detectors& detectors() {
    thread_local Detectors d;
    return d;
}

// Detection runs on a copy of at most this many pixels a side: faces and cats worth a label are
// large, and the cascades' cost grows with the pixels (a quarter of those of 320 a side).
constexpr int detectionSide = 160;
// The cascades' window: a picture narrower than this holds no face or cat they can find.
constexpr int windowSide = 24;
// The least face or cat looked for, in pixels of the detection copy. The smallest
// windows are most of the cost and, at this size, found little but false faces and cats.
constexpr int leastSubject = 28;
// Steps of scale between the sizes looked at: as coarse as still finds the faces and the cat of
// the test photographs at the detection side above.
constexpr double faceStep = 1.15;
constexpr double catStep = 1.2;
// Overlapping findings a face needs: with the smallest windows left out, fewer suffice, and the
// real faces they find outnumber none of the pictures without one.
constexpr int faceNeighbours = 4;

cv::Mat grayOf(const QImage& picture) {
    QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    if (std::max(gray.width(), gray.height()) > detectionSide)
        gray = gray.scaled(detectionSide, detectionSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cv::Mat m(gray.height(), gray.width(), CV_8UC1, const_cast<uchar*>(gray.constBits()), size_t(gray.bytesPerLine()));
    cv::Mat out;
    cv::equalizeHist(m, out);
    return out;
}

// How sure a detection is, from how much of the picture the largest one fills.
double confidenceOf(const std::vector<cv::Rect>& found, const cv::Size& size) {
    double largest = 0;
    for (const cv::Rect& r : found) largest = std::max(largest, double(r.area()) / double(size.area()));
    return std::min(1.0, 0.5 + 2 * largest);
}

std::vector<cv::Rect> detect(cv::CascadeClassifier& cascade, const cv::Mat& gray, int neighbours, double step) {
    std::vector<cv::Rect> found;
    const int least = std::max(leastSubject, std::min(gray.cols, gray.rows) / 10);
    cascade.detectMultiScale(gray, found, step, neighbours, 0, cv::Size(least, least));
    return found;
}

}  // namespace

MediaVisualDescription mediaVisualAverage(const std::vector<MediaPictureLook>& looks, int maxLabels, double minConfidence) {
    MediaVisualDescription out;
    if (looks.empty()) return out;
    std::map<QString, double> totals;
    std::vector<MediaVector> prints;
    for (const MediaPictureLook& look : looks) {
        for (const MediaLabel& l : look.labels)
            if (float(l.confidence) > 0.01f) totals[l.identifier] += l.confidence;
        if (look.print) prints.push_back(*look.print);
    }
    for (const auto& [identifier, total] : totals) {
        const double confidence = total / double(looks.size());
        if (confidence >= minConfidence) out.labels.push_back({identifier, confidence});
    }
    std::stable_sort(out.labels.begin(), out.labels.end(), [](const MediaLabel& a, const MediaLabel& b) {
        if (a.confidence != b.confidence) return a.confidence > b.confidence;
        return a.identifier < b.identifier;
    });
    if (int(out.labels.size()) > maxLabels) out.labels.resize(size_t(std::max(0, maxLabels)));
    out.featurePrint = meanVector(prints);
    return out;
}

VisionMediaLabeller::VisionMediaLabeller(int maxLabels, double minConfidence) : labels(maxLabels), least(minConfidence) {}

QString VisionMediaLabeller::version() const {
    return QStringLiteral("vision-classify-r%1-print-r%2-n%3-c%4")
        .arg(classifierRevision)
        .arg(printRevision)
        .arg(labels)
        .arg(qint64(std::trunc(least * 100)));
}

MediaVector VisionMediaLabeller::featurePrint(const QImage& picture) {
    MediaVector print;
    if (picture.isNull()) return print;
    // Qt scales RGB888 by way of RGB32, so a picture already in RGB32 (every decoded JPEG) is
    // scaled as it is: the same pixels without two conversions of the whole picture.
    const QImage small = (picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB888))
                             .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    // Colour layout: the mean CIELAB of each of 8×8 blocks.
    for (int by = 0; by < 8; ++by)
        for (int bx = 0; bx < 8; ++bx) {
            double r = 0, g = 0, b = 0;
            for (int y = by * 8; y < by * 8 + 8; ++y) {
                const uchar* row = small.constScanLine(y);
                for (int x = bx * 8; x < bx * 8 + 8; ++x) {
                    r += row[3 * x];
                    g += row[3 * x + 1];
                    b += row[3 * x + 2];
                }
            }
            const auto lab = MediaRGB{r / (64 * 255.0), g / (64 * 255.0), b / (64 * 255.0)}.lab();
            print.push_back(float(lab.l / 100));
            print.push_back(float(lab.a / 100));
            print.push_back(float(lab.b / 100));
        }
    // Edges: per cell of a 4×4 grid, the gradient strength in four directions and how flat it is.
    const QImage gray = small.convertToFormat(QImage::Format_Grayscale8);
    const auto at = [&](int x, int y) { return double(gray.constScanLine(std::clamp(y, 0, 63))[std::clamp(x, 0, 63)]) / 255; };
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4; ++cx) {
            double bins[5] = {0, 0, 0, 0, 0};
            for (int y = cy * 16; y < cy * 16 + 16; ++y)
                for (int x = cx * 16; x < cx * 16 + 16; ++x) {
                    const double gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
                    const double magnitude = std::hypot(gx, gy);
                    if (magnitude < 0.05) {
                        bins[4] += 1.0 / 256;
                        continue;
                    }
                    double angle = std::atan2(gy, gx);
                    if (angle < 0) angle += M_PI;
                    bins[int(angle / (M_PI / 4)) % 4] += magnitude / 256;
                }
            for (const double v : bins) print.push_back(float(v));
        }
    return unitVector(print).value_or(MediaVector{});
}

MediaPictureLook VisionMediaLabeller::look(const QImage& picture) {
    MediaPictureLook out;
    Detectors& d = detectors();
    if (!d.loaded || picture.isNull()) throw std::runtime_error("the picture detectors did not load");
    if (std::min(picture.width(), picture.height()) >= windowSide) {
        const cv::Mat gray = grayOf(picture);
        const std::vector<cv::Rect> faces = detect(d.faces, gray, faceNeighbours, faceStep);
        if (!faces.empty()) {
            const double c = confidenceOf(faces, gray.size());
            out.labels.push_back({QStringLiteral("face"), c});
            out.labels.push_back({faces.size() > 1 ? QStringLiteral("people") : QStringLiteral("person"), c});
        }
        // The cat cascade answers weakly: a single finding counts.
        const std::vector<cv::Rect> cats = detect(d.cats, gray, 1, catStep);
        if (!cats.empty()) out.labels.push_back({QStringLiteral("cat"), confidenceOf(cats, gray.size())});
    }
    MediaVector print = featurePrint(picture);
    if (!print.empty()) out.print = std::move(print);
    return out;
}

MediaVisualDescription VisionMediaLabeller::describe(const std::vector<QImage>& pictures) const {
    std::vector<MediaPictureLook> looks;
    for (const QImage& p : pictures) looks.push_back(look(p));
    return mediaVisualAverage(looks, labels, least);
}

bool VisionMediaLabeller::isAvailable() {
    static const bool available = [] {
        QImage probe(64, 64, QImage::Format_ARGB32_Premultiplied);
        probe.fill(QColor::fromRgbF(0.2f, 0.4f, 0.8f, 1));
        try {
            return VisionMediaLabeller(12, 0.1).describe({probe}).featurePrint.has_value();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return false;
        }
    }();
    return available;
}

}  // namespace lumora
