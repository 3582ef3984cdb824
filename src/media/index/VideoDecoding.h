#pragma once

#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "media/index/MediaAnalysis.h"
#include "media/index/MediaFiles.h"
#include "model/core/Numbers.h"

// Reading video frames with FFmpeg, shared by the media index's analysis and the show's import.
namespace lumora::video {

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


inline qint64 roundedSide(double v) { return num::clampToInt(std::round(v), 1, qint64(1) << 31); }

// The FFmpeg side of one video or sound file.
class Decoding {
public:
    // `demuxer` names the one FFmpeg input format tried ("mov" reads MP4 and MOV); none: any.
    Decoding(const QString& path, const MediaAnalysisControl& control, const char* demuxer = nullptr)
        : path(path), file(path), control(control) {
        deadline = Clock::now() + std::chrono::milliseconds(qint64(control.secondsPerFile * 1000));
        input = avformat_alloc_context();
        if (!input) throw std::bad_alloc();
        input->interrupt_callback = {&Decoding::interrupted, this};
        const AVInputFormat* format = demuxer ? av_find_input_format(demuxer) : nullptr;
        if (avformat_open_input(&input, QFile::encodeName(file.procPath()).constData(), format, nullptr) < 0) {
            input = nullptr;
            fail();
        }
        // A throw from here skips the destructor, so the opened input is closed first.
        if (avformat_find_stream_info(input, nullptr) < 0) {
            avformat_close_input(&input);
            fail();
        }
    }
    ~Decoding() {
        av_frame_free(&ahead);
        av_frame_free(&best);
        av_frame_free(&scaled);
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

    // `threads` above 1 decodes frames side by side: a viewer's seek decodes a run of them at once,
    // where the indexer already runs its analyses side by side.
    void openVideo(int index, int analysisSize, int threads = 1) {
        stream = input->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (!decoder || !codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0) fail();
        codec->thread_count = std::max(1, threads);
        // A crafted frame size cannot make the decoder allocate more than the largest picture.
        codec->max_pixels = int64_t(MediaAnalysis::largestSide) * MediaAnalysis::largestSide;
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
        // A time a hair before a frame's start, as a decimal time on a binary time base gives
        // (0.3 s on 1/10240), counts as that start.
        const int64_t target = int64_t(std::floor(t / av_q2d(stream->time_base) + 1e-6));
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
        // The scaler writes whole vectors, past the end of a row whose width is no multiple of its
        // step: it writes into a frame of FFmpeg's own padding, and the picture is copied out.
        if (!scaled || scaled->width != tw || scaled->height != th) {
            av_frame_free(&scaled);
            scaled = av_frame_alloc();
            if (!scaled) throw std::bad_alloc();
            scaled->format = AV_PIX_FMT_RGBA;
            scaled->width = tw;
            scaled->height = th;
            if (av_frame_get_buffer(scaled, 0) < 0) {
                av_frame_free(&scaled);
                return {};
            }
        }
        if (sws_scale(scaler, f->data, f->linesize, 0, h, scaled->data, scaled->linesize) <= 0) return {};
        QImage image(tw, th, QImage::Format_RGBA8888);
        if (image.isNull()) return {};
        for (int y = 0; y < th; ++y)
            std::memcpy(image.scanLine(y), scaled->data[0] + ptrdiff_t(y) * scaled->linesize[0], size_t(tw) * 4);
        const int angle = rotation();
        // The display matrix turns counter-clockwise; the picture is shown turned back.
        if (angle != 0) image = image.transformed(QTransform().rotate(-angle));
        return image;
    }

    QString path;
    OpenFile file;
    // A copy: a caller may hand over a temporary.
    const MediaAnalysisControl control;
    Clock::time_point deadline;
    AVCodecContext* codec = nullptr;
    AVFrame* ahead = nullptr;  // decoded, not yet taken
    AVFrame* best = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* scaled = nullptr;  // the scaler's padded output, reused while the size holds
    int maxSide = 512;
    int64_t position = AV_NOPTS_VALUE;
    int64_t bestTime = AV_NOPTS_VALUE;
    int64_t aheadTime = AV_NOPTS_VALUE;
    bool drained = false;
};


}  // namespace lumora::video
