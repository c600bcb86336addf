// Helpers of the archive program tests: reading an archive into its parts, building
// archives by hand (also damaged ones), and the codec's own stream for a file.
#pragma once

#include "archive/layout.h"
#include "archive/walk.h"
#include "codec/codec.h"
#include "dos/dos_file.h"
#include "dos/tests/run_program.h"
#include "dos/tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using Bytes = std::string;

inline std::string BinPath(const char* name) {
    return std::string(BIN_DIR) + "/" + name;
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline Bytes ReadBytesOf(const std::string& path) {
    return ReadBytes(path);
}

inline void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
}

inline const Bytes& VertoImage() {
    static Bytes image = ReadBytes(BinPath("verto"));
    return image;
}

// The command that unpacks an archive as running it does, with its options. Under
// ThreadSanitizer it is verto_check told where the header starts: the musl image cannot
// carry the sanitizer, and the workers' threads are what the run checks.
inline std::vector<std::string> UnpackCommand(const std::string& archive,
                                              const std::vector<std::string>& options = {}) {
#ifdef __SANITIZE_THREAD__
    std::string at = std::to_string(VertoImage().size());
    if (options.empty()) return {BinPath("verto_check"), archive, at};
    std::vector<std::string> args{BinPath("verto_check"), "--at", at};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(archive);
#else
    std::vector<std::string> args{archive};
    args.insert(args.end(), options.begin(), options.end());
#endif
    return args;
}

struct Record {
    file_record header;
    Bytes data;
    size_t offset; // of the record in the archive
};

struct Archive {
    archive_header header;
    std::vector<Record> records;
};

// Splits an archive whose header is at image_size with the archive library's walk; false
// when the layout does not hold.
inline bool ParseArchive(const Bytes& a, size_t image_size, Archive* out) {
    if (a.size() < image_size + ARCHIVE_HEADER_SIZE) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a.data());
    archive_input input = {-1, p, int64_t(a.size())};
    archive_header_unpack(p + image_size, &out->header);
    record_walk walk;
    walk_start(&walk, &input, int64_t(image_size + ARCHIVE_HEADER_SIZE));
    for (;;) {
        Record r;
        int64_t at;
        int got = walk_next(&walk, &at, &r.header);
        if (got == RECORD_END) return true;
        if (got != RECORD_READ || !record_is_whole(&input, at, &r.header)) return false;
        r.offset = size_t(at);
        r.data =
            a.substr(r.offset + RECORD_HEADER_SIZE, r.header.record_length - RECORD_HEADER_SIZE);
        out->records.push_back(r);
    }
}

inline Bytes PackHeader(uint32_t total, uint16_t count, uint16_t selector = 0) {
    archive_header h = {total, count, selector};
    uint8_t b[ARCHIVE_HEADER_SIZE];
    archive_header_pack(&h, b);
    return Bytes(reinterpret_cast<char*>(b), sizeof b);
}

inline Bytes PackRecordHeader(const file_record& r) {
    uint8_t b[RECORD_HEADER_SIZE];
    file_record_pack(&r, b);
    return Bytes(reinterpret_cast<char*>(b), sizeof b);
}

inline uint16_t Crc(const Bytes& b) {
    return crc16_update(reinterpret_cast<const uint8_t*>(b.data()), b.size(), 0);
}

// The codec's stream for the bytes, fed in 8 KB reads as a builder would.
inline Bytes Compress(const Bytes& in) {
    engine_sizes sizes;
    if (!engine_plan(0, &sizes)) return {};
    std::vector<uint8_t> block(sizes.preferred * CODEC_UNIT);
    step_area area;
    codec_encoder encoder = {};
    if (!encoder_init(&encoder, 0, block.data(), block.size(), &area)) return {};
    Bytes out;
    size_t pos = 0;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t n = 0;
        if (result == STEP_NEED_INPUT) {
            n = uint32_t(std::min<size_t>(area.size, in.size() - pos));
            std::memcpy(area.data, in.data() + pos, n);
            pos += n;
        } else if (result == STEP_OUTPUT_READY) {
            out.append(reinterpret_cast<char*>(area.data), area.size);
        }
        result = encoder_step(&encoder, n, &area);
        if (result == STEP_DONE) return out;
    }
}

// One record as the builder writes it: compressed, or stored when that is shorter.
inline Bytes MakeRecord(const std::string& name, const Bytes& content, uint32_t stamp = 0x52A66000,
                        uint16_t attributes = 0x20, bool allow_compress = true) {
    file_record r = {};
    Bytes stream = allow_compress ? Compress(content) : Bytes();
    bool stored = !allow_compress || stream.size() > content.size();
    Bytes data = stored ? content : stream;
    r.record_length = uint32_t(RECORD_HEADER_SIZE + data.size());
    r.crc = Crc(content);
    r.time_stamp = stamp;
    r.attributes = attributes;
    r.method = stored ? METHOD_STORED : METHOD_COMPRESSED;
    std::snprintf(r.name, sizeof r.name, "%s", name.c_str());
    r.file_size = uint32_t(content.size());
    return PackRecordHeader(r) + data;
}

inline std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

inline Bytes RandomBytes(size_t n, unsigned seed) {
    Bytes b(n, 0);
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return b;
}

inline bool Contains(const std::string& hay, const std::string& needle) {
    return hay.find(needle) != std::string::npos;
}

// A DOS program image of the given size, as a DOS linker writes its header: "MZ", the bytes
// in the last 512-byte page, the number of pages, no relocations, a 32-byte header; code
// bytes of no meaning after it.
inline Bytes DosProgram(size_t size, unsigned seed = 3) {
    Bytes b = RandomBytes(size, seed);
    uint8_t* p = reinterpret_cast<uint8_t*>(b.data());
    p[0] = 'M';
    p[1] = 'Z';
    put_u16(p + 2, uint16_t(size % 512));
    put_u16(p + 4, uint16_t((size + 511) / 512));
    put_u16(p + 6, 0);  // relocations
    put_u16(p + 8, 2);  // header paragraphs
    put_u16(p + 10, 0); // minimum extra paragraphs
    put_u16(p + 12, 0xFFFF);
    return b;
}

// Text without a period of its own: words drawn at random from a small vocabulary.
inline Bytes Words(size_t n, unsigned seed) {
    static const char* const vocabulary[] = {"archive", "record", "stream", "window", "match",
                                             "literal", "header", "file",   "byte",   "the",
                                             "of",      "and",    "DOS",    "Linux"};
    Bytes noise = RandomBytes(n, seed), text;
    for (size_t i = 0; text.size() < n; i++) {
        text += vocabulary[uint8_t(noise[i % n]) % 14];
        text += uint8_t(noise[(i * 7) % n]) % 9 ? " " : ".\r\n";
    }
    return text.substr(0, n);
}
