#include <memory>

#include <QFile>

#include "media/DemoMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumora::DemoMedia {

namespace {

struct OutputDeleter {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

void check(int status) {
    if (status < 0) throw Failure();
}

// Hands every packet the encoder has ready to the file.
void drain(AVCodecContext* codec, AVFormatContext* out, AVStream* stream, AVPacket* packet) {
    for (;;) {
        const int status = avcodec_receive_packet(codec, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
        check(status);
        // Every frame lasts one frame period, so the file ends at n / fps.
        if (packet->duration == 0) packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(out, packet));
    }
}

}  // namespace

QString writeVideo(const QString& target, int width, int height, int fps, bool loops, double seconds, RGB color) {
    // H.264 in 4:2:0 wants even sides.
    if (width < 2 || height < 2 || width % 2 || height % 2 || fps < 1) throw Failure();
    QFile::remove(target);  // a file that will not go fails at opening below
    // The encoder reports every clip it makes at the info level; the console's log wants failures only.
    if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);

    const QByteArray path = QFile::encodeName(target);
    AVFormatContext* rawOut = nullptr;
    check(avformat_alloc_output_context2(&rawOut, nullptr, "mp4", path.constData()));
    std::unique_ptr<AVFormatContext, OutputDeleter> out(rawOut);

    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder) encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder) throw Failure();
    std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(encoder));
    if (!codec) throw Failure();
    codec->width = width;
    codec->height = height;
    codec->time_base = AVRational{1, fps};
    codec->framerate = AVRational{fps, 1};
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->gop_size = fps;
    // One thread: the same pieces give the same bytes on every machine.
    codec->thread_count = 1;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "preset", "veryfast", 0);
    check(avcodec_open2(codec.get(), encoder, nullptr));

    AVStream* stream = avformat_new_stream(out.get(), nullptr);
    if (!stream) throw Failure();
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()));
    check(avio_open(&out->pb, path.constData(), AVIO_FLAG_WRITE));
    check(avformat_write_header(out.get(), nullptr));

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet) throw Failure();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    check(av_frame_get_buffer(frame.get(), 0));
    std::unique_ptr<SwsContext, ScaleDeleter> scale(sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
                                                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                                                   nullptr, nullptr));
    if (!scale) throw Failure();

    // The scaler reads whole vectors, past the end of a row whose width is no multiple of its step:
    // the picture is drawn into a frame of FFmpeg's own padding.
    std::unique_ptr<AVFrame, FrameDeleter> pixels(av_frame_alloc());
    if (!pixels) throw Failure();
    pixels->format = AV_PIX_FMT_BGRA;
    pixels->width = width;
    pixels->height = height;
    check(av_frame_get_buffer(pixels.get(), 0));
    // Each column one colour, every row alike: blue, green, red, 255 in memory.
    const int stride = pixels->linesize[0];
    uint8_t* const bgra = pixels->data[0];
    const int frames = frameCount(fps, seconds);
    for (int k = 0; k < frames; ++k) {
        const double t = double(k) / frames;
        for (int x = 0; x < width; ++x) {
            const double level = columnLevel(x, width, t, loops);
            const uint8_t pixel[4] = {uint8_t(levelByte(color.b, level)), uint8_t(levelByte(color.g, level)),
                                      uint8_t(levelByte(color.r, level)), 255};
            for (int y = 0; y < height; ++y) std::copy_n(pixel, 4, &bgra[size_t(y) * stride + 4 * size_t(x)]);
        }
        check(av_frame_make_writable(frame.get()));
        sws_scale(scale.get(), pixels->data, pixels->linesize, 0, height, frame->data, frame->linesize);
        frame->pts = k;
        check(avcodec_send_frame(codec.get(), frame.get()));
        drain(codec.get(), out.get(), stream, packet.get());
    }
    check(avcodec_send_frame(codec.get(), nullptr));
    drain(codec.get(), out.get(), stream, packet.get());
    check(av_write_trailer(out.get()));
    return target;
}

}  // namespace lumora::DemoMedia
