/*
 * Reduces a picture, video or sound file to one MediaAnalysis: size, length, colours, brightness,
 * a thumbnail and a few small frames. analyze picks the path by kind: pictures go through libheif
 * or Qt, video and sound through a Decoding over FFmpeg. Decoded images are shrunk first, then
 * samplePixels turns them into small grids of colours, and brightness, swatches, looping and
 * motion are computed from those grids alone. Failures travel as exceptions, which mediaFileColors
 * turns into an empty list. writeJPEG stands apart and stores an image as a file.
 */
#include "media/index/MediaAnalysis.h"

#include <chrono>
#include <cmath>
#include <map>

#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <libheif/heif.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "media/index/MediaFiles.h"
#include "media/index/VideoDecoding.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {

using video::Decoding;
using video::OpenFile;
using video::roundedSide;


// The analysis copy of a HEIF picture, and the picture's own size as shown (its turns applied).
struct HeifPicture {
    QImage image;
    qint64 width = 0, height = 0;
};

// Opens `path` but names `reported` in the error, because the caller passes a path made from its
// open file, which would mean nothing to a reader of the message.
HeifPicture heifImage(const QString& path, const QString& reported, int analysisSize) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    QImage out;
    int w = 0, h = 0;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        w = heif_image_handle_get_width(handle);
        h = heif_image_handle_get_height(handle);
        // The sides are checked before decoding, so an oversized picture never gets its pixels
        // allocated.
        if (w > 0 && h > 0 && w <= MediaAnalysis::largestSide && h <= MediaAnalysis::largestSide &&
            heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code == heif_error_Ok) {
            int stride = 0;
            const uint8_t* data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
            const int iw = heif_image_get_width(image, heif_channel_interleaved);
            const int ih = heif_image_get_height(image, heif_channel_interleaved);
            // The QImage only borrows libheif's pixels, which are released a few lines below;
            // copy() gives the result its own.
            if (data && iw > 0 && ih > 0)
                out = QImage(data, iw, ih, stride, QImage::Format_RGBA8888).copy();
        }
    }
    // Released before the throw, so a failure at any step above leaks nothing. The pointers stay
    // null for steps that were not reached.
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    if (out.isNull()) throw MediaIndexError::unreadable(reported);
    return {MediaAnalysis::scaledDown(out, analysisSize), w, h};
}

bool isHeif(const QString& path) {
    const QString e = mediaFileExtension(path).toLower();
    return e == QLatin1String("heic") || e == QLatin1String("heif");
}

// Also serves files expected to be video that turn out to hold only sound. The duration is passed
// on unchecked, so a sound of unknown length is still accepted.
MediaAnalysis audioOf(Decoding& d, const QString& path) {
    const int index = d.audioStream();
    if (index < 0) throw MediaIndexError::notMedia(path);
    MediaAnalysis a;
    a.kind = IndexedMedia::Kind::audio;
    a.duration = d.durationOf(index);
    return a;
}

}  // namespace

// Gives up to side × side colours from 0 to 1, row by row, with the picture stretched to a square.
// Scaling premultiplied pixels keeps the hidden colour of transparent ones from bleeding into
// their neighbours. Pixels less than about half opaque are left out, so the result can be shorter
// or even empty.
std::vector<MediaRGB> MediaAnalysis::samplePixels(const QImage& image, int side) {
    if (image.isNull() || side <= 0) return {};
    const QImage grid = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                            .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::vector<MediaRGB> samples;
    samples.reserve(size_t(side) * size_t(side));
    for (int y = 0; y < grid.height(); ++y) {
        const uchar* row = grid.constScanLine(y);
        for (int x = 0; x < grid.width(); ++x) {
            const uchar* p = row + 4 * x;
            const int alpha = p[3];
            if (alpha < 128) continue;
            const double a = alpha;
            // Dividing by alpha undoes the premultiplication and scales to 0…1 in one step: a
            // stored red of 100 at alpha 200 gives 0.5.
            samples.push_back({num::clamp(p[0] / a, 0, 1), num::clamp(p[1] / a, 0, 1), num::clamp(p[2] / a, 0, 1)});
        }
    }
    return samples;
}

// The weights add up to 1, so the mean stays between 0 (black) and 1 (white); pure green alone
// gives 0.7152. Without samples there is no brightness, rather than a black one.
std::optional<double> MediaAnalysis::brightnessOf(const std::vector<MediaRGB>& samples) {
    if (samples.empty()) return std::nullopt;
    double sum = 0;
    for (const MediaRGB& s : samples) sum += 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b;
    return sum / double(samples.size());
}

// The mean distance per channel: 0 for equal grids, 1 for black against white. An empty grid on
// either side counts as entirely different.
double MediaAnalysis::difference(const std::vector<MediaRGB>& a, const std::vector<MediaRGB>& b) {
    const size_t m = std::min(a.size(), b.size());
    if (m == 0) return 1.0;
    double sum = 0;
    for (size_t i = 0; i < m; ++i) sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
    return sum / (3.0 * double(m));
}

QImage MediaAnalysis::scaledDown(const QImage& image, int maxSide) {
    const int longer = std::max(image.width(), image.height());
    // Never enlarges: a picture that already fits comes back unchanged, in its own format. With
    // maxSide 1000, 4000 × 3000 is scaled by 0.25 to about 1000 × 750.
    if (longer <= maxSide || maxSide <= 0) return image;
    const double s = double(maxSide) / double(longer);
    const int w = int(roundedSide(image.width() * s)), h = int(roundedSide(image.height() * s));
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

MediaAnalysis MediaAnalysis::analyzePicture(const QString& path, const MediaAnalysisOptions& options) {
    OpenFile file(path);
    qint64 width = 0, height = 0;
    QImage analysis;
    if (isHeif(path)) {
        HeifPicture heif = heifImage(file.procPath(), path, options.analysisSize);
        analysis = std::move(heif.image);
        width = heif.width;
        height = heif.height;
    } else {
        QFile device;
        // The descriptor belongs to `file`, so the QFile must not close it.
        if (!device.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) throw MediaIndexError::unreadable(path);
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (stored.isValid()) {
            // A huge picture is no backdrop.
            if (stored.width() > largestSide || stored.height() > largestSide) throw MediaIndexError::unreadable(path);
            width = stored.width();
            height = stored.height();
            // The size in the header is the one before turning. The quarter turns, mirrored or
            // not, all carry the Rotate90 bit, so this one test covers them.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) std::swap(width, height);
            // JPEG and PNG decode straight to the small copy, and are judged by its size; other
            // formats decode whole, then scale.
            QSize decoded = stored;
            const int longer = std::max(stored.width(), stored.height());
            if (longer > options.analysisSize) {
                const double s = double(options.analysisSize) / longer;
                const QSize scaled(int(roundedSide(stored.width() * s)), int(roundedSide(stored.height() * s)));
                if (reader.supportsOption(QImageIOHandler::ScaledSize)) decoded = scaled;
                reader.setScaledSize(scaled);
            }
            // Refused before decoding: Qt would refuse what it decodes past its allocation limit.
            const double megabytes = double(decoded.width()) * double(decoded.height()) * 4 / (1024.0 * 1024.0);
            // Four bytes a pixel: 8000 × 6000 needs about 183 MiB. A limit of 0 means that Qt sets
            // none.
            if (QImageReader::allocationLimit() > 0 && megabytes > QImageReader::allocationLimit())
                throw MediaIndexError::unreadable(path);
        }
        if (!reader.read(&analysis) || analysis.isNull()) throw MediaIndexError::unreadable(path);
        // Needed when the reader could not tell the size beforehand, as no scaled size was set
        // then.
        analysis = scaledDown(analysis, options.analysisSize);
    }
    if (width < 1) width = analysis.width();
    if (height < 1) height = analysis.height();
    MediaAnalysis a;
    a.kind = IndexedMedia::Kind::still;
    a.width = width;
    a.height = height;
    const auto grid = samplePixels(analysis, 48);
    a.brightness = brightnessOf(grid);
    a.colors = extractSwatches(grid, options.colorCount, 12);
    a.thumbnail = scaledDown(analysis, options.thumbnailSize);
    a.frames = {analysis};
    return a;
}

MediaAnalysis MediaAnalysis::analyzeAudio(const QString& path, const MediaAnalysisControl& control) {
    Decoding d(path, control);
    return audioOf(d, path);
}

MediaAnalysis MediaAnalysis::analyzeVideo(const QString& path, const MediaAnalysisOptions& options,
                                          const MediaAnalysisControl& control) {
    Decoding d(path, control);
    const int index = d.videoStream();
    // Without a video stream the file is analysed as sound, so the result's kind can differ from
    // the one asked for.
    if (index < 0) return audioOf(d, path);
    const AVCodecParameters* par = d.input->streams[index]->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > largestSide || par->height > largestSide) d.fail();
    d.openVideo(index, options.analysisSize);
    MediaAnalysis a;
    a.kind = IndexedMedia::Kind::video;
    double width = par->width, height = par->height;
    // The stored sides are swapped for a quarter turn either way, so the size is the one shown.
    if (d.rotation() % 180 != 0) std::swap(width, height);
    a.width = roundedSide(width);
    a.height = roundedSide(height);
    const auto duration = d.durationOf(index);
    if (!duration || !(*duration > 0)) d.fail();
    const double T = *duration;
    a.duration = T;
    double r = 0;
    // The average rate comes first here, the reverse of FrameGrid::load, so the two can disagree
    // on a clip with a varying rate.
    for (const AVRational rate : {d.stream->avg_frame_rate, d.stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0) {
            r = av_q2d(rate);
            break;
        }
    if (r > 0) a.frameRate = r;
    // h is half a frame and f a whole one: 0.02 s and 0.04 s at 25 fps. Aiming half a frame inside
    // the clip avoids its exact edges. An unknown rate counts as 30 fps.
    const double h = r > 0 ? 0.5 / r : 1.0 / 60, f = r > 0 ? 1 / r : 1.0 / 30;
    // Decoded in order of time, each from where the one before stopped: asked for out of order,
    // most would seek back to a keyframe and decode again frames already decoded once.
    const double wanted[] = {std::max(0.0, h), std::max(0.0, T - h), 0.5 * T, std::max(0.0, 0.5 * T + f),
                             std::max(0.0, std::min(T - h, 0.5 * T + 0.5)), 0.15 * T, 0.85 * T, std::min(T / 10, 1.0)};
    // The map sorts the times and merges equal ones, so each is decoded once. For 10 s at 25 fps
    // the order is 0.02, 1, 1.5, 5, 5.04, 5.5, 8.5 and 9.98.
    std::map<double, std::optional<QImage>> decoded;
    for (const double t : wanted) decoded.emplace(std::min(t, T), std::nullopt);
    for (auto& [t, frame] : decoded) frame = d.frameAt(t);
    // Applies the same limit as the filling above, so the keys match exactly. A time that was not
    // prepared, as in the retry for the last frame, is decoded on the spot.
    const auto at = [&](double t) {
        const auto found = decoded.find(std::min(t, T));
        return found != decoded.end() ? found->second : d.frameAt(std::min(t, T));
    };
    const auto first = at(wanted[0]);
    auto last = at(wanted[1]);
    // The stated duration can run past the last picture, so a second try goes one frame further
    // back: 9.94 s instead of 9.98 s in the example above.
    if (!last) last = at(std::max(0.0, T - 1.5 * f));
    const auto middle = at(wanted[2]);
    const auto middleNext = at(wanted[3]);
    const auto middleHalf = at(wanted[4]);
    const auto early = at(wanted[5]);
    const auto late = at(wanted[6]);
    auto poster = at(wanted[7]);
    if (!poster) poster = middle;

    std::vector<MediaRGB> samples;
    // Colours are drawn from three moments pooled together. A frame that could not be decoded is
    // skipped, so `frames` may hold fewer than three.
    for (const auto* frame : {&early, &middle, &late})
        if (*frame) {
            const auto grid = samplePixels(**frame, 32);
            samples.insert(samples.end(), grid.begin(), grid.end());
            a.frames.push_back(**frame);
        }
    a.colors = extractSwatches(samples, options.colorCount, 12);
    if (poster) {
        a.brightness = brightnessOf(samplePixels(*poster, 32));
        a.thumbnail = scaledDown(*poster, options.thumbnailSize);
    }
    if (first && last) {
        const double dd = difference(samplePixels(*first, 32), samplePixels(*last, 32));
        a.loopSimilarity = 1 - dd;
        // The clip's own change from one frame to the next sets how far apart its ends may be. If
        // the middle frames differ by 0.02, c is 0.05, and ends differing by 0.04 still loop. In a
        // nearly still clip the fixed 0.035 applies instead.
        const double c = middle && middleNext ? 2.5 * difference(samplePixels(*middle, 32), samplePixels(*middleNext, 32)) : 0;
        a.loops = T >= 0.5 && dd <= std::max(c, 0.035);
    }
    // The second frame is half a second later only if the clip has room: at 0.8 s and 25 fps the
    // frames compared are at 0.4 s and 0.78 s.
    if (middle && middleHalf && T > 0.6) a.motion = difference(samplePixels(*middle, 32), samplePixels(*middleHalf, 32));
    return a;
}

// The control reaches video and sound only; a picture is analysed without it.
MediaAnalysis MediaAnalysis::analyze(const QString& path, IndexedMedia::Kind kind, const MediaAnalysisOptions& options,
                                     const MediaAnalysisControl& control) {
    switch (kind) {
    case IndexedMedia::Kind::still: return analyzePicture(path, options);
    case IndexedMedia::Kind::video: return analyzeVideo(path, options, control);
    case IndexedMedia::Kind::audio: return analyzeAudio(path, control);
    }
    throw MediaIndexError::notMedia(path);
}

void MediaAnalysis::writeJPEG(const QImage& image, const QString& path, double quality) {
    // Made in memory and written in one piece: a write that fails is seen here (a writer on the
    // file would meet a full disk only at its close, and leave half a picture).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(int(num::clampToInt(quality * 100, 0, 100)));
    // JPEG has no transparency, so the alpha channel is dropped before writing.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) throw MediaIndexError::unreadable(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw MediaIndexError::unreadable(path);
    if (file.write(bytes) == bytes.size() && file.flush()) return;
    // The error and its text are read before close and remove, which can reset them. The partial
    // file is then deleted, and a lack of space is reported apart from other failures.
    const bool full = file.error() == QFileDevice::ResourceError;
    const QString why = file.errorString();
    file.close();
    QFile::remove(path);
    if (full) throw MediaIndexError::unwritable(why);
    throw MediaIndexError::unreadable(path);
}

// Sound and files of unknown kind return before anything is opened. For a video this runs the
// whole analysis, not just the colours, so it costs several decoded frames.
std::vector<MediaSwatch> mediaFileColors(const QString& path, int count) {
    const auto kind = mediaKindOfFile(path);
    if (!kind || *kind == IndexedMedia::Kind::audio) return {};
    MediaAnalysisOptions options;
    options.colorCount = count;
    try {
        return MediaAnalysis::analyze(path, *kind, options).colors;
    } catch (const MediaIndexError&) {
        return {};
    } catch (const MediaAnalysisCancelled&) {
        return {};
    }
}

}  // namespace lumora
