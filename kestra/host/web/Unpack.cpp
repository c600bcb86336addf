// Self-extracting archives opened in the page: the records behind the extractor's image
// are unpacked into a folder of the in-memory file system, as the extractor would write
// them in the current directory. The extractor's image carries its own size behind a mark;
// the archive header follows the image.
#include "balex/archive.h"
#include "codec/codec.h"
#include "verto/size_mark.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <string>
#include <string_view>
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

// The image size written behind the mark, or 0 when there is none.
uint32_t ImageSize(const std::vector<uint8_t>& file) {
    static constexpr uint8_t Mark[VERTO_MARK_SIZE] = {VERTO_MARK_BYTES};
    std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    std::string_view mark(reinterpret_cast<const char*>(Mark), sizeof Mark);
    size_t at = bytes.find(mark);
    if (at == std::string_view::npos || at + VERTO_MARK_SIZE + 4 > file.size()) return 0;
    uint32_t size = get_u32(file.data() + at + VERTO_MARK_SIZE);
    return size > at && size <= file.size() ? size : 0;
}

// The record's bytes through the decoder; the stream may be followed by other records.
bool DecodeStream(const uint8_t* data, size_t size, uint32_t fileSize, unsigned selector,
                  std::vector<uint8_t>* out) {
    if (size < STREAM_CHECK_SIZE) return false;
    // The block is sized as the extractor sizes it: the encoder's plan for the selector
    // within the extractor's static memory, and no larger than the stream wants.
    static codec_decoder decoder;
    engine_sizes plan, sizes;
    if (!engine_plan(selector, &plan) || !decoder_check_header(data, &sizes)) return false;
    size_t blockSize = std::min<size_t>(plan.preferred * CODEC_UNIT, size_t(CODEC_DECODER_MEMORY));
    blockSize = std::min<size_t>(blockSize, sizes.preferred * CODEC_UNIT);
    std::vector<uint8_t> block(blockSize);
    progress_set_total(&decoder.progress, fileSize);
    step_area area;
    if (!decoder_init(&decoder, data, block.data(), block.size(), &area)) return false;
    size_t at = STREAM_CHECK_SIZE;
    int emptyDeliveries = 0;
    int result = STEP_NEED_INPUT;
    for (;;) {
        uint32_t count = 0;
        if (result == STEP_NEED_INPUT) {
            if (at >= size && ++emptyDeliveries > 2) return true;
            count = static_cast<uint32_t>(std::min<size_t>(area.size, size - at));
            memcpy(area.data, data + at, count);
            at += count;
        } else if (result == STEP_OUTPUT_READY) {
            out->insert(out->end(), area.data, area.data + area.size);
            if (out->size() > fileSize) return true; // more than the record says: damaged
        }
        result = decoder_step(&decoder, count, &area);
        if (result == STEP_DONE) return true;
    }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

} // namespace

// Unpacks the archive at archivePath into folder: the number of files written, or a
// negative UnpackNotAnArchive, UnpackDamaged or UnpackCannotWrite. A record with an unsafe
// name or bytes that fail their check value is reported on stderr and not written.
extern "C" EMSCRIPTEN_KEEPALIVE int WebUnpackArchive(const char* archivePath, const char* folder) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(archivePath, &file)) return UnpackNotAnArchive;
    uint32_t image = ImageSize(file);
    if (image == 0 || image + ARCHIVE_HEADER_SIZE > file.size()) return UnpackNotAnArchive;
    archive_header header;
    archive_header_unpack(file.data() + image, &header);
    size_t position = image + ARCHIVE_HEADER_SIZE;
    int written = 0;
    while (position < file.size()) {
        if (position + RECORD_HEADER_SIZE > file.size()) return UnpackDamaged;
        file_record record;
        file_record_unpack(file.data() + position, &record);
        // A length below the smallest record would visit this record again.
        if (record.record_length < RECORD_HEADER_SIZE) return UnpackDamaged;
        const uint8_t* data = file.data() + position + RECORD_HEADER_SIZE;
        size_t available = file.size() - (position + RECORD_HEADER_SIZE);
        position += record.record_length;
        if (!name_is_safe(record.name)) {
            fprintf(stderr, "kestra: unsafe file name in the archive, not written\n");
            continue;
        }
        std::vector<uint8_t> bytes;
        if (record.method == METHOD_STORED)
            bytes.assign(data, data + std::min<size_t>(available, record.file_size));
        else if (!DecodeStream(data, available, record.file_size, header.selector, &bytes))
            return UnpackDamaged;
        bool intact = bytes.size() == record.file_size &&
                      crc16_update(bytes.data(), bytes.size(), 0) == record.crc;
        if (!intact) {
            fprintf(stderr, "kestra: corrupted data in %s, not written\n", record.name);
            continue;
        }
        if (!WriteFile(std::string(folder) + "/" + record.name, bytes)) return UnpackCannotWrite;
        ++written;
    }
    return written;
}
