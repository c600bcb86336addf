/*
 * Decodes the first image of a GIF held in memory into a DecodedPicture. DecodeGif points giflib
 * at the byte span and walks the records in file order, consuming extensions until an image
 * descriptor, the trailer or an error ends the walk. ReadImage then fills in size, place, palette
 * and rows, marking each row that decodes. A picture without a decoded row is handed back reset.
 */
#include "Gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace {

struct MemorySource {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    if (wanted <= 0) return 0;
    // `at` never passes the end of the span, so the subtraction cannot wrap. With 10 bytes left
    // and 16 wanted, 10 are copied and returned; the short count is how giflib learns that the
    // data ran out.
    const size_t n = std::min(static_cast<size_t>(wanted), source->bytes.size() - source->at);
    if (n > 0) std::memcpy(out, source->bytes.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

bool SkipExtension(GifFileType* gif) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // Every sub-block has to be consumed, up to the null that marks the terminator, or the next
    // record type would be read from the middle of the extension.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    return true;
}

// The local table when the image has one, else the global one, else a grey ramp that is
// not loaded into the adapter.
void TakeColourTable(const GifFileType* gif, DecodedPicture& picture) {
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) {
        picture.paletteInFile = false;
        picture.colours = 256;
        for (int i = 0; i < 256; ++i) {
            const uint8_t v = static_cast<uint8_t>(i);
            picture.palette[i] = {v, v, v};
        }
        return;
    }
    picture.colours = std::min(map->ColorCount, 256);
    for (int i = 0; i < picture.colours; ++i)
        picture.palette[i] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
}

// Rows in the order the file stores them: interlaced images in four passes.
int StoredRow(int n, int height, bool interlaced) {
    if (!interlaced) return n;
    static constexpr int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        // Rows this pass holds, rounded up. For height 10 the passes hold 2, 1, 2 and 5 rows, so n
        // = 3 skips the first two passes and becomes row 2.
        const int inPass =
            height > Start[pass] ? (height - Start[pass] + Step[pass] - 1) / Step[pass] : 0;
        if (n < inPass) return Start[pass] + n * Step[pass];
        n -= inPass;
    }
    return -1;
}

bool ReadImage(GifFileType* gif, DecodedPicture& picture) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& desc = gif->Image;
    // Widened before multiplying so that the product cannot overflow int; checked before the pixel
    // buffer is allocated.
    if (desc.Width <= 0 || desc.Height <= 0 ||
        static_cast<int64_t>(desc.Width) * desc.Height > MaxPicturePixels)
        return false;
    picture.kind = PictureKind::Gif;
    picture.width = desc.Width;
    picture.height = desc.Height;
    picture.left = desc.Left;
    picture.top = desc.Top;
    TakeColourTable(gif, picture);
    picture.pixels.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
    picture.rowDecoded.assign(desc.Height, 0);
    for (int n = 0; n < desc.Height; ++n) {
        const int y = StoredRow(n, desc.Height, desc.Interlace);
        if (y < 0 || y >= desc.Height) break;
        uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * desc.Width;
        // giflib hands out lines strictly in stored order, so n counts stored lines and only the
        // destination row is permuted.
        if (DGifGetLine(gif, row, desc.Width) == GIF_ERROR) {
            std::fill_n(row, desc.Width, 0); // a line cut off midway is not shown
            break;
        }
        picture.rowDecoded[y] = 1;
    }
    return picture.DecodedRows() > 0;
}

} // namespace

bool DecodeGif(std::span<const uint8_t> file, DecodedPicture& picture) {
    picture = DecodedPicture{};
    MemorySource source{file};
    int error = 0;
    // giflib keeps the pointer to `source`, which must therefore outlive the handle.
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (gif == nullptr) return false;
    bool shown = false;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!SkipExtension(gif)) break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            shown = ReadImage(gif, picture);
            break;
        } else {
            break; // the trailer before any image
        }
    }
    DGifCloseFile(gif, &error);
    // ReadImage may have set the size and palette before failing.
    if (!shown) picture = DecodedPicture{};
    return shown;
}
