// Self-extracting archives opened in the page: the records behind the extractor's image
// are unpacked into a folder of the in-memory file system, as the extractor would write
// them in the current directory. The archive is walked and decoded in memory by the
// archive library, as the extractor walks its own file.
#include "archive/data.h"
#include "archive/walk.h"
#include "codec/codec.h"

#include <algorithm>
#include <cstdio>
#include <emscripten.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum : int { UnpackNotAnArchive = -1, UnpackDamaged = -2, UnpackCannotWrite = -3 };

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        bytes->insert(bytes->end(), block, block + n);
    fclose(file);
    return true;
}

} // namespace

// Unpacks the archive at archivePath into folder: the number of files written, or a
// negative UnpackNotAnArchive, UnpackDamaged or UnpackCannotWrite. A record with an unsafe
// name or bytes that fail their check value is reported on stderr and not written.
extern "C" EMSCRIPTEN_KEEPALIVE int WebUnpackArchive(const char* archivePath, const char* folder) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(archivePath, &file)) return UnpackNotAnArchive;
    archive_input input = {-1, file.data(), int64_t(file.size())};
    int64_t at;
    const char* kind;
    if (!locate_archive(&input, 0, &at, &kind)) return UnpackNotAnArchive;
    archive_header header;
    archive_header_unpack(file.data() + at, &header);
    // The block is sized as the extractor sizes it: the encoder's plan for the selector
    // within the extractor's static memory.
    engine_sizes plan;
    if (!engine_plan(header.selector, &plan)) return UnpackNotAnArchive;
    std::vector<uint8_t> block(
        std::min<size_t>(plan.preferred * CODEC_UNIT, size_t(CODEC_DECODER_MEMORY)));
    data_source source = {&input, block.data(), uint32_t(block.size())};
    record_walk walk;
    walk_start(&walk, &input, at + ARCHIVE_HEADER_SIZE);
    int written = 0;
    for (;;) {
        int64_t position;
        file_record record;
        int got = walk_next(&walk, &position, &record);
        if (got == RECORD_END) return written;
        if (got != RECORD_READ) return UnpackDamaged;
        if (!name_is_safe(record.name)) {
            fprintf(stderr, "kestra: unsafe file name in the archive, not written\n");
            continue;
        }
        // Written straight into the folder; a file that fails its check value goes again.
        std::string path = std::string(folder) + "/" + record.name;
        int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
        if (out < 0) return UnpackCannotWrite;
        data_sink sink = {out, nullptr};
        data_result result;
        int done = read_data(&source, &record, position + RECORD_HEADER_SIZE, &sink, &result);
        bool closed = close(out) == 0;
        if (done == DATA_WRITE_ERROR || !closed) return UnpackCannotWrite;
        if (done != DATA_DONE || !data_intact(&record, &result)) {
            unlink(path.c_str());
            if (done == DATA_BAD_HEADER) return UnpackDamaged;
            fprintf(stderr, "kestra: corrupted data in %s, not written\n", record.name);
            continue;
        }
        ++written;
    }
}
