#include "media/index/MediaAnalysis.h"

#include <chrono>
#include <cmath>

#include <unistd.h>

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
#include "model/core/Numbers.h"

namespace lumora {

namespace {

using Clock = std::chrono::steady_clock;

// A regular file held open for the analysis: the decoders read it through its descriptor's
// /proc name, so a FIFO or device put in its place can never block them.
struct OpenFile {
    int fd = -1;
    explicit OpenFile(const QString& path) : fd(openRegularFile(path)) {
        if (fd < 0) throw MediaIndexError::unreadable(path);
    }
    ~OpenFile() { ::close(fd); }
    QString procPath() const { return QStringLiteral("/proc/self/fd/%1").arg(fd); }
};

qint64 roundedSide(double v) { return num::clampToInt(std::round(v), 1, qint64(1) << 31); }

QImage heifImage(const QString& path, const QString& reported, int analysisSize) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    QImage out;
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        const int w = heif_image_handle_get_width(handle), h = heif_image_handle_get_height(handle);
        if (w > 0 && h > 0 && w <= MediaAnalysis::largestSide && h <= MediaAnalysis::largestSide &&
            heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code == heif_error_Ok) {
            int stride = 0;
            const uint8_t* data = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
            const int iw = heif_image_get_width(image, heif_channel_interleaved);
            const int ih = heif_image_get_height(image, heif_channel_interleaved);
            if (data && iw > 0 && ih > 0)
                out = QImage(data, iw, ih, stride, QImage::Format_RGBA8888).copy();
        }
    }
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    if (out.isNull()) throw MediaIndexError::unreadable(reported);
    return MediaAnalysis::scaledDown(out, analysisSize);
}

bool isHeif(const QString& path) {
    const QString e = mediaFileExtension(path).toLower();
    return e == QLatin1String("heic") || e == QLatin1String("heif");
}

// The FFmpeg side of one video or sound file.
class Decoding {
public:
    Decoding(const QString& path, const MediaAnalysisControl& control) : path(path), file(path), control(control) {
        deadline = Clock::now() + std::chrono::milliseconds(qint64(control.secondsPerFile * 1000));
        input = avformat_alloc_context();
        if (!input) throw std::bad_alloc();
        input->interrupt_callback = {&Decoding::interrupted, this};
        if (avformat_open_input(&input, QFile::encodeName(file.procPath()).constData(), nullptr, nullptr) < 0) {
            input = nullptr;
            fail();
        }
        if (avformat_find_stream_info(input, nullptr) < 0) fail();
    }
    ~Decoding() {
        av_frame_free(&ahead);
        av_frame_free(&best);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&input);
    }

    // The first video stream that is no cover picture.
    int videoStream() const {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* s = input->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) return int(i);
        }
        return -1;
    }
    int audioStream() const { return av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0); }

    std::optional<double> durationOf(int index) const {
        const AVStream* s = input->streams[index];
        double seconds = NAN;
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) seconds = double(s->duration) * av_q2d(s->time_base);
        else if (input->duration != AV_NOPTS_VALUE && input->duration > 0) seconds = double(input->duration) / AV_TIME_BASE;
        if (!std::isfinite(seconds)) return std::nullopt;
        return seconds;
    }

    void openVideo(int index, int analysisSize) {
        stream = input->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (!decoder || !codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0) fail();
        // One thread: the indexer runs its analyses side by side already.
        codec->thread_count = 1;
        if (avcodec_open2(codec, decoder, nullptr) < 0) fail();
        ahead = av_frame_alloc();
        best = av_frame_alloc();
        packet = av_packet_alloc();
        if (!ahead || !best || !packet) throw std::bad_alloc();
        maxSide = analysisSize;
    }

    // The frame shown at t: the last one starting at or before it (the first when t comes before
    // every frame), found by seeking to the keyframe before t and decoding forward. None when no
    // frame can be decoded.
    std::optional<QImage> frameAt(double t) {
        const int64_t target = int64_t(std::floor(t / av_q2d(stream->time_base)));
        const int keyframe = av_index_search_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
        int64_t keyTime = AV_NOPTS_VALUE;
        if (keyframe >= 0) keyTime = avformat_index_get_entry(stream, keyframe)->timestamp;
        // Decoding on from where the last request stopped is cheaper than seeking back to a
        // keyframe that lies before it.
        const bool onward = position != AV_NOPTS_VALUE && position <= target && keyTime != AV_NOPTS_VALUE && keyTime <= position;
        if (!onward) {
            if (av_seek_frame(input, stream->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
                if (avformat_seek_file(input, stream->index, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD) < 0) return std::nullopt;
            }
            avcodec_flush_buffers(codec);
            position = AV_NOPTS_VALUE;
            drained = false;
            av_frame_unref(best);
            av_frame_unref(ahead);
        } else if (bestTime != AV_NOPTS_VALUE && bestTime > target) {
            av_frame_unref(best);
        }
        bool have = best->data[0] != nullptr && bestTime <= target;
        for (;;) {
            checkCancelled();
            if (!ahead->data[0] && !decodeNext()) break;
            const int64_t pts = aheadTime;
            if (pts == AV_NOPTS_VALUE || pts <= target || !have) {
                av_frame_unref(best);
                av_frame_move_ref(best, ahead);
                bestTime = pts;
                have = true;
                if (pts != AV_NOPTS_VALUE && pts > target) break;
            } else {
                // The frame after the target stays ahead, for a later request that goes on from here.
                break;
            }
        }
        if (!have || !best->data[0]) return std::nullopt;
        return toImage(best);
    }

    int rotation() const {
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
        if (!matrix) return 0;
        const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        if (!std::isfinite(angle)) return 0;
        int quarter = int(std::lround(angle / 90.0)) % 4;
        if (quarter < 0) quarter += 4;
        return quarter * 90;
    }

    [[noreturn]] void fail() const {
        checkCancelled();
        throw MediaIndexError::unreadable(path);
    }

    void checkCancelled() const {
        if (control.isCancelled && control.isCancelled()) throw MediaAnalysisCancelled();
    }

    AVFormatContext* input = nullptr;
    AVStream* stream = nullptr;

private:
    static int interrupted(void* self) {
        const auto* d = static_cast<const Decoding*>(self);
        return (d->control.isCancelled && d->control.isCancelled()) || Clock::now() > d->deadline;
    }

    // Decodes the next frame into `ahead`; false at the end of the stream or on an error.
    bool decodeNext() {
        for (;;) {
            const int got = avcodec_receive_frame(codec, ahead);
            if (got == 0) {
                aheadTime = ahead->best_effort_timestamp;
                position = aheadTime;
                return true;
            }
            if (got != AVERROR(EAGAIN) || drained) return false;
            const int read = av_read_frame(input, packet);
            if (read == AVERROR_EXIT) fail();
            if (read < 0) {
                avcodec_send_packet(codec, nullptr);
                drained = true;
                continue;
            }
            if (packet->stream_index == stream->index) avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    QImage toImage(const AVFrame* f) {
        const int w = f->width, h = f->height;
        if (w <= 0 || h <= 0) return {};
        const double s = std::min(1.0, double(maxSide) / double(std::max(w, h)));
        const int tw = int(std::max<qint64>(1, roundedSide(w * s))), th = int(std::max<qint64>(1, roundedSide(h * s)));
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(f->format), tw, th, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
        if (!scaler) return {};
        QImage image(tw, th, QImage::Format_RGBA8888);
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler, f->data, f->linesize, 0, h, planes, strides);
        const int angle = rotation();
        // The display matrix turns counter-clockwise; the picture is shown turned back.
        if (angle != 0) image = image.transformed(QTransform().rotate(-angle));
        return image;
    }

    QString path;
    OpenFile file;
    const MediaAnalysisControl& control;
    Clock::time_point deadline;
    AVCodecContext* codec = nullptr;
    AVFrame* ahead = nullptr;  // decoded, not yet taken
    AVFrame* best = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    int maxSide = 512;
    int64_t position = AV_NOPTS_VALUE;
    int64_t bestTime = AV_NOPTS_VALUE;
    int64_t aheadTime = AV_NOPTS_VALUE;
    bool drained = false;
};

MediaAnalysis audioOf(Decoding& d, const QString& path) {
    const int index = d.audioStream();
    if (index < 0) throw MediaIndexError::notMedia(path);
    MediaAnalysis a;
    a.kind = IndexedMedia::Kind::audio;
    a.duration = d.durationOf(index);
    return a;
}

}  // namespace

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
            samples.push_back({num::clamp(p[0] / a, 0, 1), num::clamp(p[1] / a, 0, 1), num::clamp(p[2] / a, 0, 1)});
        }
    }
    return samples;
}

std::optional<double> MediaAnalysis::brightnessOf(const std::vector<MediaRGB>& samples) {
    if (samples.empty()) return std::nullopt;
    double sum = 0;
    for (const MediaRGB& s : samples) sum += 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b;
    return sum / double(samples.size());
}

double MediaAnalysis::difference(const std::vector<MediaRGB>& a, const std::vector<MediaRGB>& b) {
    const size_t m = std::min(a.size(), b.size());
    if (m == 0) return 1.0;
    double sum = 0;
    for (size_t i = 0; i < m; ++i) sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
    return sum / (3.0 * double(m));
}

QImage MediaAnalysis::scaledDown(const QImage& image, int maxSide) {
    const int longer = std::max(image.width(), image.height());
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
        analysis = heifImage(file.procPath(), path, options.analysisSize);
    } else {
        QFile device;
        if (!device.open(file.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) throw MediaIndexError::unreadable(path);
        QImageReader reader(&device);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (stored.isValid()) {
            // Refused before decoding: Qt would refuse it anyway past its allocation limit, and a
            // huge picture is no backdrop.
            const double megabytes = double(stored.width()) * double(stored.height()) * 4 / (1024.0 * 1024.0);
            if (stored.width() > largestSide || stored.height() > largestSide ||
                (QImageReader::allocationLimit() > 0 && megabytes > QImageReader::allocationLimit()))
                throw MediaIndexError::unreadable(path);
            width = stored.width();
            height = stored.height();
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) std::swap(width, height);
            const int longer = std::max(stored.width(), stored.height());
            if (longer > options.analysisSize) {
                const double s = double(options.analysisSize) / longer;
                reader.setScaledSize(QSize(int(roundedSide(stored.width() * s)), int(roundedSide(stored.height() * s))));
            }
        }
        if (!reader.read(&analysis) || analysis.isNull()) throw MediaIndexError::unreadable(path);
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
    if (index < 0) return audioOf(d, path);
    const AVCodecParameters* par = d.input->streams[index]->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > largestSide || par->height > largestSide) d.fail();
    d.openVideo(index, options.analysisSize);
    MediaAnalysis a;
    a.kind = IndexedMedia::Kind::video;
    double width = par->width, height = par->height;
    if (d.rotation() % 180 != 0) std::swap(width, height);
    a.width = roundedSide(width);
    a.height = roundedSide(height);
    const auto duration = d.durationOf(index);
    if (!duration || !(*duration > 0)) d.fail();
    const double T = *duration;
    a.duration = T;
    double r = 0;
    for (const AVRational rate : {d.stream->avg_frame_rate, d.stream->r_frame_rate})
        if (rate.num > 0 && rate.den > 0) {
            r = av_q2d(rate);
            break;
        }
    if (r > 0) a.frameRate = r;
    const double h = r > 0 ? 0.5 / r : 1.0 / 60, f = r > 0 ? 1 / r : 1.0 / 30;
    const auto at = [&](double t) { return d.frameAt(std::min(t, T)); };
    const auto first = at(std::max(0.0, h));
    auto last = at(std::max(0.0, T - h));
    if (!last) last = at(std::max(0.0, T - 1.5 * f));
    const auto middle = at(0.5 * T);
    const auto middleNext = at(std::max(0.0, 0.5 * T + f));
    const auto middleHalf = at(std::max(0.0, std::min(T - h, 0.5 * T + 0.5)));
    const auto early = at(0.15 * T);
    const auto late = at(0.85 * T);
    auto poster = at(std::min(T / 10, 1.0));
    if (!poster) poster = middle;

    std::vector<MediaRGB> samples;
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
        const double c = middle && middleNext ? 2.5 * difference(samplePixels(*middle, 32), samplePixels(*middleNext, 32)) : 0;
        a.loops = T >= 0.5 && dd <= std::max(c, 0.035);
    }
    if (middle && middleHalf && T > 0.6) a.motion = difference(samplePixels(*middle, 32), samplePixels(*middleHalf, 32));
    return a;
}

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
    QImageWriter writer(path, "jpeg");
    writer.setQuality(int(num::clampToInt(quality * 100, 0, 100)));
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) throw MediaIndexError::unreadable(path);
}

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
