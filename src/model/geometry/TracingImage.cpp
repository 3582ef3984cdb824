/*
 * Turns picture files or dropped bytes into bitmaps of bounded size, then builds a trace from a
 * bitmap and places it on the plan. The file and byte loaders share one thumbnail step, so both
 * get the same orientation and size limit. Building a trace also derives its negative. Fitting and
 * zooming change only the width and centre; the height follows from the bitmap's proportions, so
 * the image must be set before fitting.
 */
#include "model/geometry/TracingImage.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

namespace lumora {
namespace {

// Keeps a large scan or a poster-size PDF cheap to draw under the plan.
constexpr double longSide = 3200;

// Matches the extension alone, without opening the file; types derived from PDF count too.
bool namedAsPDF(const QString& path) {
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).inherits(QStringLiteral("application/pdf"));
}

}  // namespace

TracingImage::LoadError::LoadError(Kind kind_, QString name_, int page_, const QString& message)
    : std::runtime_error(message.toStdString()), kind(kind_), name(std::move(name_)), page(page_) {}

TracingImage::LoadError TracingImage::LoadError::unreadable(const QString& name) {
    return {Kind::unreadable, name, 0, QStringLiteral("“%1” isn’t a picture or a PDF that can be read.").arg(name)};
}

TracingImage::LoadError TracingImage::LoadError::noPage(const QString& name, int page) {
    // Pages count from 0 but the message counts from 1; widening first keeps the largest int from
    // overflowing.
    return {Kind::noPage, name, page, QStringLiteral("“%1” has no page %2.").arg(name).arg(qint64(page) + 1)};
}

QStringList TracingImage::fileTypes() {
    QStringList types;
    for (const QByteArray& type : QImageReader::supportedMimeTypes()) types.append(QString::fromLatin1(type));
    types.append(QStringLiteral("application/pdf"));
    return types;
}

bool TracingImage::isPDFFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A file shorter than five bytes yields fewer bytes and so compares unequal.
    return file.read(5) == "%PDF-";
}

bool TracingImage::isPDF(const QString& path) { return namedAsPDF(path) || isPDFFile(path); }

TracingImage::Loaded TracingImage::loadPicture(const QString& path) {
    QImageReader reader(path);
    auto image = reader.canRead() ? pictureThumbnail(reader) : std::nullopt;
    if (!image) throw LoadError::unreadable(QFileInfo(path).fileName());
    return {std::move(*image), 1, false};
}

std::optional<QImage> TracingImage::pictureFromData(const QByteArray& data) {
    QBuffer buffer;
    // QBuffer ignores new data while open, so the bytes go in first.
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    return reader.canRead() ? pictureThumbnail(reader) : std::nullopt;
}

TracingImage TracingImage::made(QImage image, const QString& name, std::optional<QString> pdf, int pageCount,
                                std::optional<QImage> negative) {
    TracingImage t;
    // Must come before the move below, which empties the image the negative is drawn from.
    t.negative = negative ? std::move(negative) : negativeOf(image);
    t.image = std::move(image);
    t.name = name;
    t.pdf = std::move(pdf);
    t.pageCount = t.pdf ? std::max(pageCount, 1) : 1;
    t.opacity = 0.45;
    t.inverted = true;
    return t;
}

std::optional<QImage> TracingImage::pictureThumbnail(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // The size is the stored one, before orientation; a quarter turn swaps the sides but leaves
    // the longest the same.
    const int longest = std::max(stored.width(), stored.height());
    if (stored.isValid() && longest > longSide) {
        // For example, 6400 × 4000 gives 0.5 and so 3200 × 2000. A very thin side that would round
        // to 0 stays 1.
        const double scale = longSide / longest;
        reader.setScaledSize(QSize(std::max(1, int(std::round(stored.width() * scale))),
                                   std::max(1, int(std::round(stored.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Formats that cannot tell their size before reading are scaled afterwards.
    if (std::max(image.width(), image.height()) > longSide)
        image = image.scaled(int(longSide), int(longSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void TracingImage::fit(double minX, double maxX, double minY, double maxY) {
    const double aspect = double(image.height()) / (image.width() < 2 ? 1 : image.width());
    const double w = std::max(maxX - minX, 0.5), h = std::max(maxY - minY, 0.5);
    // The width is measured before turning, so an odd turn swaps the area's sides. A 2000 × 1000
    // picture (aspect 0.5) in a 10 × 4 area gets min(9.6, 7.68) = 7.68, or min(3.84, 19.2) = 3.84
    // when turned.
    const double fitted = quarterTurns % 2 == 0 ? std::min(0.96 * w, 0.96 * h / aspect)
                                                : std::min(0.96 * h, 0.96 * w / aspect);
    width = std::max(fitted, 0.05);
    center = {(minX + maxX) / 2, (minY + maxY) / 2};
}

void TracingImage::zoom(double factor, double x, double y) {
    if (!std::isfinite(factor) || !(factor > 0)) return;
    const double newWidth = std::max(factor * width, 0.05);
    // Taken from the width after its lower limit, not from the factor, so the fixed point holds
    // there too: 0.1 zoomed by 0.1 stops at 0.05, and k is 0.5.
    const double k = newWidth / width;
    width = newWidth;
    center = {x + k * (center.x - x), y + k * (center.y - y)};
}

std::optional<QImage> TracingImage::negativeOf(const QImage& source) {
    if (source.isNull()) return std::nullopt;
    QImage paper(source.size(), QImage::Format_RGB32);
    if (paper.isNull()) return std::nullopt;
    // Transparent parts of the source show this white and end up clear in the negative.
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, source);
    painter.end();
    QImage grey = paper.convertToFormat(QImage::Format_Grayscale8);
    QImage out(source.size(), QImage::Format_RGBA8888_Premultiplied);
    if (grey.isNull() || out.isNull()) return std::nullopt;
    grey.invertPixels();
    // The inverted grey level is the coverage of white: premultiplied, every channel equals it.
    for (int y = 0; y < out.height(); ++y) {
        // Fetched row by row because QImage pads its scan lines. A grey of 200, inverted to 55,
        // becomes the four bytes 55, 55, 55, 55.
        const uchar* g = grey.constScanLine(y);
        uchar* o = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) std::fill_n(o + 4 * x, 4, g[x]);
    }
    return out;
}

}  // namespace lumora
