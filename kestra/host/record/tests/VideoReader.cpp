#include "VideoReader.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codecs[2] = {nullptr, nullptr}; // video, audio
    int streams[2] = {-1, -1};
    SwsContext* toRgb = nullptr;
    SwrContext* toFloat = nullptr;
    AVFrame* frame = nullptr;
    std::vector<uint8_t> lastRgb;
    int64_t lastMs = -1;
    size_t nextWanted = 0;
};

AVCodecContext* OpenDecoder(AVFormatContext* format, int stream) {
    const AVCodecParameters* p = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(p->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, p);
    c->pkt_timebase = format->streams[stream]->time_base;
    if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
    return c;
}

int64_t FrameMs(const Reader& r, int which, const AVFrame* f) {
    AVRational base = r.format->streams[r.streams[which]]->time_base;
    return av_rescale_q(f->best_effort_timestamp, base, {1, 1000});
}

// A frame comes on view: the times asked for that lie before it get the frame before it.
void TakeVideoFrame(Reader* r, const std::vector<int64_t>& wanted, DecodedVideo* out) {
    int64_t ms = FrameMs(*r, 0, r->frame);
    while (r->nextWanted < wanted.size() && wanted[r->nextWanted] < ms) {
        out->frames.push_back(r->lastRgb);
        r->nextWanted++;
    }
    r->toRgb = sws_getCachedContext(
        r->toRgb, r->frame->width, r->frame->height, static_cast<AVPixelFormat>(r->frame->format),
        r->frame->width, r->frame->height, AV_PIX_FMT_RGB24,
        SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    r->lastRgb.assign(static_cast<size_t>(r->frame->width) * r->frame->height * 3, 0);
    uint8_t* planes[1] = {r->lastRgb.data()};
    int strides[1] = {r->frame->width * 3};
    sws_scale(r->toRgb, r->frame->data, r->frame->linesize, 0, r->frame->height, planes, strides);
    r->lastMs = ms;
    out->frameCount++;
}

void TakeAudioFrame(Reader* r, DecodedVideo* out) {
    AVFrame* f = r->frame;
    if (!r->toFloat) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        swr_alloc_set_opts2(&r->toFloat, &mono, AV_SAMPLE_FMT_FLT, 48000, &f->ch_layout,
                            static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        swr_init(r->toFloat);
    }
    std::vector<float> samples(f->nb_samples);
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(samples.data())};
    int n = swr_convert(r->toFloat, planes, f->nb_samples, const_cast<const uint8_t**>(f->data),
                        f->nb_samples);
    AVRational base = r->format->streams[r->streams[1]]->time_base;
    int64_t at = av_rescale_q(f->best_effort_timestamp, base, {1, 48000});
    for (int i = 0; i < n; ++i) {
        int64_t position = at + i;
        if (position < 0) continue;
        if (static_cast<size_t>(position) >= out->samples.size())
            out->samples.resize(position + 1, 0.0f);
        out->samples[position] = samples[i];
    }
}

void Receive(Reader* r, int which, const std::vector<int64_t>& wanted, DecodedVideo* out) {
    while (avcodec_receive_frame(r->codecs[which], r->frame) == 0) {
        if (which == 0)
            TakeVideoFrame(r, wanted, out);
        else
            TakeAudioFrame(r, out);
        av_frame_unref(r->frame);
    }
}

} // namespace

DecodedVideo DecodeVideo(const std::string& path, const std::vector<int64_t>& frameTimesMs) {
    DecodedVideo out;
    Reader r;
    if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open " + path;
        return out;
    }
    avformat_find_stream_info(r.format, nullptr);
    r.streams[0] = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    r.streams[1] = av_find_best_stream(r.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (r.streams[0] < 0 || r.streams[1] < 0) {
        out.error = "a stream is missing";
        avformat_close_input(&r.format);
        return out;
    }
    for (int i = 0; i < 2; ++i)
        r.codecs[i] = OpenDecoder(r.format, r.streams[i]);
    for (unsigned i = 0; i < r.format->nb_chapters; ++i) {
        const AVChapter* c = r.format->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(c->metadata, "title", nullptr, 0);
        out.chapters.push_back(
            {title ? title->value : "", av_rescale_q(c->start, c->time_base, {1, 1000})});
    }
    out.width = r.codecs[0] ? r.codecs[0]->width : 0;
    out.height = r.codecs[0] ? r.codecs[0]->height : 0;
    r.frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    while (r.codecs[0] && r.codecs[1] && av_read_frame(r.format, packet) >= 0) {
        for (int which = 0; which < 2; ++which)
            if (packet->stream_index == r.streams[which]) {
                avcodec_send_packet(r.codecs[which], packet);
                Receive(&r, which, frameTimesMs, &out);
            }
        av_packet_unref(packet);
    }
    for (int which = 0; which < 2 && r.codecs[0] && r.codecs[1]; ++which) {
        avcodec_send_packet(r.codecs[which], nullptr);
        Receive(&r, which, frameTimesMs, &out);
    }
    while (out.frames.size() < frameTimesMs.size())
        out.frames.push_back(r.lastRgb);
    out.ok = r.codecs[0] && r.codecs[1];
    av_packet_free(&packet);
    av_frame_free(&r.frame);
    sws_freeContext(r.toRgb);
    swr_free(&r.toFloat);
    for (AVCodecContext*& c : r.codecs)
        avcodec_free_context(&c);
    avformat_close_input(&r.format);
    return out;
}
