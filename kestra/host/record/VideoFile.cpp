/*
 * Encodes RGB pictures and 16-bit mono sound through FFmpeg into a container picked by the file
 * name's extension. OpenVideoFile chooses a row of Kinds and has SetUp build muxer, encoders and
 * resampler; pictures and sound then pass through Encode and Drain into one interleaved file.
 * Pictures wait one step in pending, sound waits in samples until an encoder frame is full. The
 * first error stays in failure, and from then on AddVideoFrame and AddSamples refuse work.
 * FinishVideoFile flushes both encoders before the trailer, and it and AbandonVideoFile both
 * delete the VideoFile, so the pointer is dead after either.
 */
#include "host/record/VideoFile.h"

#include "host/record/Pacing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// What each kind is made of, and the encoders' settings: quality that keeps the text of a
// screen legible at a speed well above real time on one core. x264's superfast preset at
// CRF 18 keeps the frames as close to the screen as the slower presets do (what they lose
// is yuv420p's colour), at a bigger file and twice the speed.
struct Kind {
    const char* extension;
    const char* muxer;
    const char* videoCodec;
    AVPixelFormat pixels;
    const char* videoOptions; // "key=value:..." for the video encoder
    const char* audioCodec;
    // 0 for FLAC, which is lossless and has no rate to aim for.
    int64_t audioBitRate;
    const char* muxerOptions;
    // When false, AddChapter still gathers names, but AddChapters writes none of them.
    bool chapters;
};

// avoid_negative_ts=disabled keeps the muxer from shifting timestamps when the first Opus packet
// starts before zero; a shift would move the pictures off the clock's times. g=1 makes each FFV1
// frame a key frame.
constexpr Kind Kinds[] = {
    {"mp4", "mp4", "libx264", AV_PIX_FMT_YUV420P, "preset=superfast:crf=18:tune=animation", "aac",
     128000, "movflags=+faststart", false},
    {"webm", "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P,
     "deadline=realtime:cpu-used=8:crf=24:b=0:row-mt=1", "libopus", 96000,
     "avoid_negative_ts=disabled", true},
    {"mkv", "matroska", "ffv1", AV_PIX_FMT_0RGB32, "level=3:g=1:slicecrc=1", "flac", 0, "", true},
};

// The result points into the static table, so nobody frees it; null means no known extension.
const Kind* KindOf(const std::string& path) {
    size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a folder: "a.mp4/show" has no extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return nullptr;
    for (const Kind& k : Kinds)
        if (strcasecmp(path.c_str() + dot + 1, k.extension) == 0) return &k;
    return nullptr;
}

std::string FfmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// The state of one recording. The pointers start as null so that Free can clean up after a SetUp
// that stopped half-way.
struct VideoFile {
    const Kind* kind = nullptr;
    VideoSettings settings;
    std::string temporary;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* convert = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = nullptr;
    // A frame is handed to the encoder once the next one's time is known, so that its
    // duration goes with it (the last one lasts to the end of the video).
    AVFrame* pending = nullptr;
    // Keys and values are in the video encoder's time base. SendPending adds an entry before
    // encoding and Drain takes it out when the packet with that pts appears, which may be several
    // frames later.
    std::map<int64_t, int64_t> durations; // by frame time
    std::vector<int16_t> samples;         // sound not yet encoded
    // Samples handed to the encoder so far, which is also the pts of the next sound frame, as the
    // time base is 1 / SampleRate.
    int64_t samplesWritten = 0;
    struct Chapter {
        std::string name;
        int64_t ms;
    };
    std::vector<Chapter> chapters;
    std::string failure;
};

namespace {

// Keeps only the first message, so a general one such as "cannot encode the sound" doesn't hide
// the encoder's own error. A negative code adds FFmpeg's text; 0 means there is none. Returns
// false so that callers can pass it straight on.
bool Fail(VideoFile* v, const std::string& what, int code) {
    if (v->failure.empty()) v->failure = what + (code < 0 ? ": " + FfmpegError(code) : "");
    return false;
}

// Every packet the encoder has ready goes into the file.
bool Drain(VideoFile* v, AVCodecContext* codec, AVStream* stream) {
    for (;;) {
        int r = avcodec_receive_packet(codec, v->packet);
        // Both are normal ends: EAGAIN means the encoder wants more input, EOF that a flush has
        // delivered everything.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail(v, "the encoder failed", r);
        if (codec == v->video) {
            // Looked up before the rescaling below, while pts and duration are still in the
            // encoder's units.
            auto d = v->durations.find(v->packet->pts);
            if (d != v->durations.end()) {
                v->packet->duration = d->second;
                v->durations.erase(d);
            }
        }
        // avformat_write_header may have replaced the stream's time base. Frame 50 at 25 fps, for
        // example, becomes 2000 in a stream counting milliseconds.
        av_packet_rescale_ts(v->packet, codec->time_base, stream->time_base);
        v->packet->stream_index = stream->index;
        // Takes over the packet's data and leaves it blank, so the one packet serves again for the
        // next round. The muxer holds packets back as needed to order sound and pictures by time.
        r = av_interleaved_write_frame(v->format, v->packet);
        if (r < 0) return Fail(v, "cannot write the video", r);
    }
}

// A null frame starts the flush, after which the encoder takes no more frames. Draining after each
// send makes room for the next one.
bool Encode(VideoFile* v, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) return Fail(v, "the encoder refused a frame", r);
    return Drain(v, codec, stream);
}

// until is the next frame's time or the end of the video, in the units of pts: a frame at 500 with
// until 1000 lasts 500. The minimum of 1 keeps a frame at the very end from having no duration.
// pending is null afterwards, even on failure.
bool SendPending(VideoFile* v, int64_t until) {
    if (!v->pending) return true;
    v->durations[v->pending->pts] = std::max<int64_t>(1, until - v->pending->pts);
    bool ok = Encode(v, v->video, v->videoStream, v->pending);
    av_frame_free(&v->pending);
    return ok;
}

// setUp has to run before avcodec_open2, which reads the size, formats and time base; options are
// applied in that call and so override what setUp chose.
AVCodecContext* OpenEncoder(VideoFile* v, const char* name,
                            void (*setUp)(VideoFile*, AVCodecContext*), const char* options) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) {
        Fail(v, std::string("this FFmpeg has no ") + name + " encoder", 0);
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) return nullptr;
    setUp(v, c);
    // Such containers keep the codec's headers in their own header, so the encoder must be told
    // before it opens to deliver them apart from the packets.
    if (v->format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, options, "=", ":", 0);
    int r = avcodec_open2(c, codec, &settings);
    av_dict_free(&settings);
    if (r < 0) {
        Fail(v, std::string("cannot start the ") + name + " encoder", r);
        // Also sets c to null, which is then what the caller gets.
        avcodec_free_context(&c);
    }
    return c;
}

void SetUpVideo(VideoFile* v, AVCodecContext* c) {
    c->width = v->settings.width;
    c->height = v->settings.height;
    c->pix_fmt = v->kind->pixels;
    // This fixes the unit of AddVideoFrame's at: one second is at = 25 at 25 fps, and at = 1000
    // without a fixed rate.
    c->time_base = v->settings.fps ? AVRational{1, v->settings.fps} : AVRational{1, 1000};
    if (v->settings.fps) c->framerate = {v->settings.fps, 1};
    // The longest distance between key frames; the g=1 of the .mkv kind replaces it.
    c->gop_size = 250;
    c->sample_aspect_ratio = {1, 1};
    // The YUV kinds hold BT.601 colours in the limited range, as swscale converts them; the
    // stream says so, so that players turn them back into the same RGB.
    if (c->pix_fmt == AV_PIX_FMT_YUV420P) {
        c->colorspace = AVCOL_SPC_SMPTE170M;
        c->color_primaries = AVCOL_PRI_SMPTE170M;
        c->color_trc = AVCOL_TRC_SMPTE170M;
        c->color_range = AVCOL_RANGE_MPEG;
    }
}

void SetUpAudio(VideoFile* v, AVCodecContext* c) {
    c->sample_rate = SampleRate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->time_base = {1, SampleRate};
    c->bit_rate = v->kind->audioBitRate;
    // S16 is taken where the encoder lists it, because the samples arrive in that format.
    // Otherwise the first listed one is used and the resampler converts to it.
    const AVSampleFormat* formats = c->codec->sample_fmts;
    c->sample_fmt = formats ? formats[0] : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = formats; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_S16) c->sample_fmt = AV_SAMPLE_FMT_S16;
}

// Needs an opened encoder, since the copied parameters include the headers made on opening. The
// stream belongs to the format context and is freed with it.
AVStream* NewStream(VideoFile* v, AVCodecContext* c) {
    AVStream* s = avformat_new_stream(v->format, nullptr);
    if (!s) return nullptr;
    s->time_base = c->time_base;
    if (avcodec_parameters_from_context(s->codecpar, c) < 0) return nullptr;
    return s;
}

// The order matters: OpenEncoder reads the container's flags, the streams copy from opened
// encoders, the resampler needs the sound encoder's format, and the header needs both streams. A
// failure leaves what was built for AbandonVideoFile to free.
bool SetUp(VideoFile* v) {
    const Kind& k = *v->kind;
    int r = avformat_alloc_output_context2(&v->format, nullptr, k.muxer, nullptr);
    if (r < 0 || !v->format) return Fail(v, "cannot set up the container", r);
    v->video = OpenEncoder(v, k.videoCodec, SetUpVideo, k.videoOptions);
    if (!v->video) return false;
    v->audio = OpenEncoder(v, k.audioCodec, SetUpAudio, "");
    if (!v->audio) return false;
    v->videoStream = NewStream(v, v->video);
    v->audioStream = NewStream(v, v->audio);
    if (!v->videoStream || !v->audioStream) return Fail(v, "cannot set up the streams", 0);
    // Layout and rate are the same on both sides, so only the sample format changes and each
    // sample in gives one out; EncodeSamples checks for exactly that count.
    r = swr_alloc_set_opts2(&v->resample, &v->audio->ch_layout, v->audio->sample_fmt, SampleRate,
                            &v->audio->ch_layout, AV_SAMPLE_FMT_S16, SampleRate, 0, nullptr);
    if (r < 0 || swr_init(v->resample) < 0) return Fail(v, "cannot set up the sound", r);
    v->packet = av_packet_alloc();
    // The muxer opens the file again by this name to move its index to the front (.mp4).
    v->format->url = av_strdup(v->temporary.c_str());
    r = avio_open(&v->format->pb, v->temporary.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return Fail(v, "cannot write " + v->settings.path, r);
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, k.muxerOptions, "=", ":", 0);
    r = avformat_write_header(v->format, &options);
    av_dict_free(&options);
    if (r < 0) return Fail(v, "cannot write " + v->settings.path, r);
    return v->packet != nullptr;
}

// Encodes the sound gathered so far in the encoder's frame size; at the end also the rest.
bool EncodeSamples(VideoFile* v, bool all) {
    AVCodecContext* a = v->audio;
    // A frame_size of 0 means that the encoder accepts any length.
    int size = a->frame_size > 0 ? a->frame_size : 1024;
    size_t used = 0;
    // With 2500 samples and a size of 1024, two frames go out and 452 samples wait for the next
    // call; with all set they go out too, as a third frame.
    while (v->samples.size() - used >= static_cast<size_t>(size) ||
           (all && used < v->samples.size())) {
        int count = static_cast<int>(std::min<size_t>(size, v->samples.size() - used));
        bool small = count < size;
        // An encoder that takes no shorter last frame gets it filled up with silence.
        if (small && !(a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
            !(a->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) {
            v->samples.resize(used + size, 0);
            count = size;
        }
        AVFrame* frame = av_frame_alloc();
        frame->nb_samples = count;
        frame->format = a->sample_fmt;
        frame->sample_rate = SampleRate;
        av_channel_layout_copy(&frame->ch_layout, &a->ch_layout);
        bool ok = av_frame_get_buffer(frame, 0) >= 0;
        // Taken after the resize above, which may move the buffer.
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(v->samples.data() + used)};
        ok = ok && swr_convert(v->resample, frame->data, count, in, count) == count;
        frame->pts = v->samplesWritten;
        ok = ok && Encode(v, a, v->audioStream, frame);
        av_frame_free(&frame);
        if (!ok) return Fail(v, "cannot encode the sound", 0);
        used += count;
        v->samplesWritten += count;
    }
    // Erased once after the loop, so the remainder is moved only one time.
    v->samples.erase(v->samples.begin(), v->samples.begin() + static_cast<ptrdiff_t>(used));
    return true;
}

// Runs at the end because a chapter ends where the next begins: starts at 0 and 2100 with endMs
// 4000 give 0 to 2100 and 2100 to 4000. Running out of memory only costs chapters, not the video.
void AddChapters(VideoFile* v, int64_t endMs) {
    if (!v->kind->chapters) return;
    for (size_t i = 0; i < v->chapters.size(); ++i) {
        AVChapter* c = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!c) return;
        c->id = static_cast<int64_t>(i) + 1;
        c->time_base = {1, 1000};
        c->start = v->chapters[i].ms;
        c->end = i + 1 < v->chapters.size() ? v->chapters[i + 1].ms : endMs;
        av_dict_set(&c->metadata, "title", v->chapters[i].name.c_str(), 0);
        AVFormatContext* f = v->format;
        auto* grown = static_cast<AVChapter**>(
            av_realloc_array(f->chapters, f->nb_chapters + 1, sizeof(AVChapter*)));
        // A failed reallocation leaves the old array valid, so only the new chapter is freed here.
        if (!grown) {
            av_dict_free(&c->metadata);
            av_free(c);
            return;
        }
        f->chapters = grown;
        // From here the format context owns the chapter and frees it.
        f->chapters[f->nb_chapters++] = c;
    }
}

// Copes with members that are still null. The file is closed first because avformat_free_context
// doesn't do it; after FinishVideoFile has closed it, pb is null and the call does nothing.
void Free(VideoFile* v) {
    av_frame_free(&v->pending);
    avcodec_free_context(&v->video);
    avcodec_free_context(&v->audio);
    sws_freeContext(v->convert);
    swr_free(&v->resample);
    av_packet_free(&v->packet);
    if (v->format) {
        avio_closep(&v->format->pb);
        avformat_free_context(v->format);
    }
    delete v;
}

} // namespace

std::string VideoKindOf(const std::string& path) {
    const Kind* k = KindOf(path);
    return k ? k->extension : "";
}

VideoFile* OpenVideoFile(const VideoSettings& settings, std::string* error) {
    const Kind* kind = KindOf(settings.path);
    if (!kind) {
        *error = "the video's name must end in .mp4, .webm or .mkv: " + settings.path;
        return nullptr;
    }
    auto* v = new VideoFile;
    v->kind = kind;
    v->settings = settings;
    // In the same folder, so that the rename stays on one file system; the process number
    // keeps two recordings to one name apart.
    size_t slash = settings.path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : settings.path.substr(0, slash + 1);
    std::string name = settings.path.substr(folder.size());
    // "out/show.mp4" in process 1234 becomes "out/.show.mp4.1234.part". That ending names no
    // container, which is why SetUp passes the muxer's name.
    v->temporary = folder + "." + name + "." + std::to_string(getpid()) + ".part";
    av_log_set_level(AV_LOG_ERROR);
    if (!SetUp(v)) {
        *error = v->failure;
        AbandonVideoFile(v);
        return nullptr;
    }
    return v;
}

// The reference is valid only until the video is finished or abandoned.
const std::string& VideoTemporaryPath(const VideoFile* video) {
    return video->temporary;
}

// Converts the new picture at once but encodes the previous one, whose duration is known only now
// that at is given.
bool AddVideoFrame(VideoFile* v, const std::vector<uint8_t>& rgb, int64_t at) {
    if (!v->failure.empty()) return false;
    AVFrame* frame = av_frame_alloc();
    frame->format = v->video->pix_fmt;
    frame->width = v->video->width;
    frame->height = v->video->height;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return Fail(v, "out of memory for a frame", 0);
    }
    v->convert = sws_getCachedContext(v->convert, frame->width, frame->height, AV_PIX_FMT_RGB24,
                                      frame->width, frame->height, v->video->pix_fmt,
                                      SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    // The rows must follow each other without padding, 3840 bytes each at a width of 1280;
    // sws_scale gets no length to check against.
    const uint8_t* planes[1] = {rgb.data()};
    int strides[1] = {frame->width * 3};
    sws_scale(v->convert, planes, strides, 0, frame->height, frame->data, frame->linesize);
    frame->pts = at;
    bool ok = SendPending(v, at);
    // Stored even when sending the previous frame failed, so that Free releases it.
    v->pending = frame;
    return ok;
}

bool AddSamples(VideoFile* v, const std::vector<int16_t>& samples) {
    if (!v->failure.empty()) return false;
    v->samples.insert(v->samples.end(), samples.begin(), samples.end());
    return EncodeSamples(v, false);
}

// A second chapter at the same moment replaces the first one's name, which avoids a chapter of no
// length. Callers add them in order of time, as AddChapters takes each end from the next start.
void AddChapter(VideoFile* v, const std::string& name, int64_t ms) {
    if (!v->chapters.empty() && v->chapters.back().ms == ms)
        v->chapters.back().name = name;
    else
        v->chapters.push_back({name, ms});
}

bool FinishVideoFile(VideoFile* v, int64_t endMs, std::string* error) {
    // Into the units of the frame times: 2000 ms at 25 fps is 50.
    int64_t end = v->settings.fps ? endMs * v->settings.fps / 1000 : endMs;
    // Each encoder gets its last data before the null frame that flushes it, and the chain stops
    // at the first failure.
    bool ok = v->failure.empty() && SendPending(v, end) &&
              Encode(v, v->video, v->videoStream, nullptr) && EncodeSamples(v, true) &&
              Encode(v, v->audio, v->audioStream, nullptr);
    if (ok) {
        AddChapters(v, endMs);
        int r = av_write_trailer(v->format);
        if (r < 0) ok = Fail(v, "cannot finish the video", r);
    }
    if (ok) {
        // Closed here and not left to Free, because buffered data is written on closing and an
        // error must be seen before the file gets its real name.
        int r = avio_closep(&v->format->pb);
        if (r < 0) ok = Fail(v, "cannot write " + v->settings.path, r);
    }
    // Replaces an existing file of that name in one step.
    if (ok && rename(v->temporary.c_str(), v->settings.path.c_str()) != 0)
        ok = Fail(
            v, "cannot rename the finished video to " + v->settings.path + ": " + strerror(errno),
            0);
    if (!ok) {
        *error = v->failure;
        AbandonVideoFile(v);
        return false;
    }
    Free(v);
    return true;
}

// The name is copied first because Free deletes v. If the file was never created, unlink fails and
// that is ignored.
void AbandonVideoFile(VideoFile* v) {
    std::string temporary = v->temporary;
    Free(v);
    unlink(temporary.c_str());
}
