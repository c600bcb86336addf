// make_kfn: turns a console font (PSF 1 or 2, gzip'd or not) or a BDF font into a .KFN
// font for presentations.
//
// A .KFN file holds the characters 32 to 127: two bytes P and Q (each glyph gets a slot
// of P x Q bytes), 96 widths, 96 heights, then the 96 slots. A glyph is `height` rows of
// ceil(width / 8) bytes, top row first, bit 7 the leftmost pixel. The glyphs made here
// all have the font's full cell height, so the blank rows under "A" tell kestra where
// the baseline is.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "suite_version.h"

namespace {

constexpr int first_char = 32;
constexpr int glyph_count = 96;                 // 32 to 127
// 65535 / 96 is 682 in whole numbers, which leaves 680 for the slot. The largest file is then 2 +
// 96 x 682 = 65474 bytes.
constexpr int most_slot_bytes = 65535 / 96 - 2; // 96 x (slot + 2) stays within 65535
constexpr size_t most_input_bytes = 16u << 20;  // no font file comes near this
constexpr int most_scale = 8;

const char* program_name = "make_kfn";

// One glyph as pixels, one byte each (0 or 1), row after row.
struct glyph {
    // `pixels` holds width x height entries once a reader has filled the glyph. A character the
    // font lacks still gets a size and blank pixels, with `found` left false.
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool found = false;
};

// Indexed by character code minus first_char, so "A" (65) is glyphs[33].
struct font {
    glyph glyphs[glyph_count];
};

// An error with its message; empty when all is well.
using error = std::string;

// The arguments travel as long, so a format may use %ld and no other conversion. Text beyond 255
// characters is cut off.
error format_error(const char* format, long a = 0, long b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

error read_file(const char* path, std::vector<uint8_t>& bytes) {
    // gzread hands a file that is not gzip'd through unchanged.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return std::string("cannot open it: ") + std::strerror(errno);
    uint8_t block[65536];
    int n = 0;
    while ((n = gzread(file, block, sizeof block)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
        // Tested after each block, on the unpacked size, so a small gzip file that unpacks to
        // something huge is stopped at most one block past the limit.
        if (bytes.size() > most_input_bytes) {
            gzclose(file);
            return format_error("larger than %ld MiB: no font file this program knows",
                                long(most_input_bytes >> 20));
        }
    }
    int code = Z_OK;
    // The message belongs to the open gzFile, so it is copied into a string before gzclose.
    const char* message = n < 0 ? gzerror(file, &code) : nullptr;
    std::string text = message ? message : "";
    gzclose(file);
    if (n < 0) return "cannot read it: " + text;
    return {};
}

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// an int. The bytes 72 B5 4A 86 give 0x864AB572.
uint32_t little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// ---- PSF -------------------------------------------------------------------------------

struct psf_layout {
    // The layout functions fill in everything but table_at, which read_psf sets once it knows that
    // the glyph data fits in the file.
    size_t glyphs_at, table_at;
    uint32_t count, bytes_per_glyph, width, height;
    bool has_table, table_utf8;
};

error psf1_layout(const std::vector<uint8_t>& bytes, psf_layout& layout) {
    if (bytes.size() < 4) return "the PSF 1 header is cut short";
    const uint8_t mode = bytes[2];
    // Bit 0 of the mode doubles the glyph count, and either of the next two bits means that a
    // Unicode table follows the glyphs.
    layout.count = (mode & 0x01) ? 512 : 256;
    layout.has_table = (mode & 0x06) != 0;
    layout.table_utf8 = false;
    layout.width = 8;
    layout.height = bytes[3];
    // The width is fixed at 8 pixels, so a row is one byte and a glyph has as many bytes as rows.
    // A height of 0 is turned away in read_psf.
    layout.bytes_per_glyph = bytes[3];
    layout.glyphs_at = 4;
    return {};
}

error psf2_layout(const std::vector<uint8_t>& bytes, psf_layout& layout) {
    if (bytes.size() < 32) return "the PSF 2 header is cut short";
    const uint32_t header_size = little32(&bytes[8]);
    const uint32_t flags = little32(&bytes[12]);
    layout.count = little32(&bytes[16]);
    layout.bytes_per_glyph = little32(&bytes[20]);
    layout.height = little32(&bytes[24]);
    layout.width = little32(&bytes[28]);
    layout.has_table = (flags & 1) != 0;
    layout.table_utf8 = true;
    // The glyphs start where the header says it ends, so a header longer than 32 bytes is accepted
    // and its extra part skipped.
    if (header_size < 32 || header_size > bytes.size())
        return format_error("the PSF 2 header claims %ld bytes", long(header_size));
    // A .KFN file stores width and height in one byte each. This check also keeps the row
    // arithmetic below small enough not to wrap.
    if (layout.width == 0 || layout.width > 255 || layout.height == 0 || layout.height > 255)
        return format_error("glyphs of %ld x %ld pixels cannot go into a .KFN file",
                            long(layout.width), long(layout.height));
    // A glyph 12 pixels wide and 24 rows high needs 2 x 24 = 48 bytes. More is accepted, and the
    // surplus at the end of the glyph is not looked at.
    if (uint64_t(layout.bytes_per_glyph) < uint64_t(layout.height) * ((layout.width + 7) / 8))
        return format_error("%ld bytes a glyph cannot hold %ld rows", long(layout.bytes_per_glyph),
                            long(layout.height));
    layout.glyphs_at = header_size;
    return {};
}

// The code each glyph stands for, from the font's Unicode table: only single code points
// count, not the sequences after 0xFFFE (PSF 1) or 0xFE (PSF 2).
error psf_table(const std::vector<uint8_t>& bytes, const psf_layout& layout,
                std::vector<int>& glyph_of_char) {
    // The table has one entry per glyph, in glyph order and of varying length, so it has to be
    // walked from the start to find out which glyph an entry belongs to.
    size_t at = layout.table_at;
    for (uint32_t g = 0; g < layout.count; ++g) {
        bool in_sequence = false;
        for (;;) {
            // Each pass consumes at least one byte, so a header that claims a huge glyph count
            // ends here with an error once the table runs out.
            if (at >= bytes.size())
                return format_error("the Unicode table ends inside the entry of glyph %ld",
                                    long(g));
            uint32_t code = 0;
            if (!layout.table_utf8) {
                if (at + 2 > bytes.size()) return "the Unicode table is cut short";
                code = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8;
                at += 2;
                if (code == 0xFFFF) break;
                if (code == 0xFFFE) {
                    // Stays set until the entry's end marker, because what follows the first
                    // sequence mark is more sequences and no single code points.
                    in_sequence = true;
                    continue;
                }
            } else {
                const uint8_t lead = bytes[at++];
                if (lead == 0xFF) break;
                if (lead == 0xFE) {
                    in_sequence = true;
                    continue;
                }
                // A UTF-8 sequence; only its first byte matters for the codes 32-127.
                code = lead < 0x80 ? lead : 0x110000;
                // Steps over the continuation bytes (binary 10xxxxxx). For E2 94 80 the lead gives
                // a code outside the wanted range and the other two are skipped here.
                while (at < bytes.size() && (bytes[at] & 0xC0) == 0x80)
                    ++at;
            }
            // The first glyph that lists a character keeps it; later glyphs with the same code do
            // not replace it.
            if (!in_sequence && code >= first_char && code < first_char + glyph_count &&
                glyph_of_char[code - first_char] < 0)
                glyph_of_char[code - first_char] = int(g);
        }
    }
    return {};
}

error read_psf(const std::vector<uint8_t>& bytes, bool version2, font& out) {
    psf_layout layout{};
    if (error e = version2 ? psf2_layout(bytes, layout) : psf1_layout(bytes, layout); !e.empty())
        return e;
    // Only PSF 1 can get here with no rows, as the PSF 2 layout has checked its height.
    if (layout.height == 0) return "the glyphs have no rows";
    // Both factors are 32-bit values from the file, so the product is made in 64 bits; adding the
    // header's size cannot wrap it either.
    const uint64_t glyph_bytes = uint64_t(layout.count) * layout.bytes_per_glyph;
    // Everything below relies on this check: glyph numbers stay under `count`, so the pixel loop
    // reads inside `bytes`.
    if (layout.glyphs_at + glyph_bytes > bytes.size())
        return format_error("the file holds %ld bytes, too few for its %ld glyphs",
                            long(bytes.size()), long(layout.count));
    layout.table_at = layout.glyphs_at + size_t(glyph_bytes);

    // -1 marks a character that no glyph has been found for.
    std::vector<int> glyph_of_char(glyph_count, -1);
    if (layout.has_table) {
        if (error e = psf_table(bytes, layout, glyph_of_char); !e.empty()) return e;
    } else {
        // Without a table the glyph number is taken as the character code. A font with 100 glyphs
        // then covers the codes 32 to 99.
        for (int c = 0; c < glyph_count; ++c)
            if (uint32_t(first_char + c) < layout.count) glyph_of_char[c] = first_char + c;
    }

    const uint32_t row_bytes = (layout.width + 7) / 8;
    for (int c = 0; c < glyph_count; ++c) {
        glyph& g = out.glyphs[c];
        g.width = int(layout.width);
        g.height = int(layout.height);
        g.pixels.assign(size_t(g.width) * g.height, 0);
        // Skipped after the size is set, so a missing character becomes a blank cell as large as
        // the others.
        if (glyph_of_char[c] < 0) continue;
        g.found = true;
        const uint8_t* source =
            &bytes[layout.glyphs_at + size_t(glyph_of_char[c]) * layout.bytes_per_glyph];
        // Bit 7 is the leftmost pixel of a byte: x = 10 is in byte 1, shifted right by 7 - 2 = 5.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                g.pixels[size_t(y) * g.width + x] =
                    source[y * row_bytes + x / 8] >> (7 - x % 8) & 1;
    }
    return {};
}

// ---- BDF -------------------------------------------------------------------------------

struct bdf_reader {
    // A reference, so the caller's bytes must outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    long line_number = 0;
    std::string line;

    bool next() {
        // Returns before `line` is cleared, so after the last line the reader still holds it.
        // read_bdf_char looks at that line once its loop has ended.
        if (at >= bytes.size()) return false;
        line.clear();
        while (at < bytes.size() && bytes[at] != '\n')
            line += char(bytes[at++]);
        // Steps over the newline. When the last line has none, `at` ends one past the size, which
        // is why the test above is >= and not ==.
        ++at;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++line_number;
        return true;
    }
    // Matches a whole word: "BBX" fits "BBX 8 16 0 -4" but not "BBXY 8".
    bool starts(std::string_view word) const {
        return line.compare(0, word.size(), word) == 0 &&
               (line.size() == word.size() || line[word.size()] == ' ');
    }
};

// Whole numbers after the line's first word; false when there are fewer than `count`.
bool numbers(const std::string& line, long* values, int count) {
    // Starts at the blank after the keyword; strtol skips further blanks itself. Numbers beyond
    // `count` are ignored, so DWIDTH can ask for the first of its two.
    const char* p = std::strchr(line.c_str(), ' ');
    for (int k = 0; k < count; ++k) {
        if (p == nullptr) return false;
        char* end = nullptr;
        errno = 0;
        values[k] = std::strtol(p, &end, 10);
        // The limit of 100000 either way keeps the sums made from these values far from overflow.
        // `end == p` means that there was no number left to read.
        if (end == p || errno != 0 || values[k] < -100000 || values[k] > 100000) return false;
        p = end;
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cell that glyphs are drawn into: `ascent` rows above the baseline and `descent` below it.
// `left` is zero or negative, the furthest that the font's box reaches left of the origin.
struct bdf_cell {
    long width = 0, ascent = 0, descent = 0, left = 0;
    bool box = false, has_ascent = false, has_descent = false;
};

error bdf_error(const bdf_reader& in, const char* what) {
    return format_error("line %ld: ", in.line_number) + what;
}

// One STARTCHAR ... ENDCHAR block; the glyph is drawn into the font's cell.
error read_bdf_char(bdf_reader& in, const bdf_cell& cell, font& out) {
    // A character without DWIDTH takes the cell's width. Without ENCODING it keeps -1, which is
    // outside the wanted range, so it is dropped.
    long encoding = -1, advance = cell.width, box[4] = {0, 0, 0, 0};
    bool has_box = false;
    std::vector<std::string> rows;
    while (in.next()) {
        if (in.starts("ENCODING")) {
            if (!numbers(in.line, &encoding, 1)) return bdf_error(in, "ENCODING needs a number");
        } else if (in.starts("DWIDTH")) {
            if (!numbers(in.line, &advance, 1) || advance < 0 || advance > 255)
                return bdf_error(in, "DWIDTH needs a width of 0 to 255");
        } else if (in.starts("BBX")) {
            if (!numbers(in.line, box, 4) || box[0] < 0 || box[1] < 0 || box[0] > 255 ||
                box[1] > 255)
                return bdf_error(in, "BBX needs a width and height of 0 to 255 and two offsets");
            has_box = true;
        } else if (in.starts("BITMAP")) {
            if (!has_box) return bdf_error(in, "BITMAP before BBX");
            // Takes exactly as many lines as BBX gave rows, without looking for keywords among
            // them.
            for (long r = 0; r < box[1]; ++r) {
                if (!in.next()) return bdf_error(in, "the file ends inside a BITMAP");
                // Rows are padded to whole bytes of two hex digits: a box 10 pixels wide needs 2
                // bytes, so 4 digits.
                if (long(in.line.size()) < (box[0] + 7) / 8 * 2)
                    return bdf_error(in, "a BITMAP row is shorter than the BBX width");
                rows.push_back(in.line);
            }
        } else if (in.starts("ENDCHAR")) {
            break;
        }
    }
    // The loop ends at ENDCHAR or at the end of the file; the line still held tells which of the
    // two it was.
    if (!in.starts("ENDCHAR")) return bdf_error(in, "the file ends inside a character");
    // Characters outside 32 to 127 are read to their end first, so that the reader stands after
    // the block, and then dropped without an error.
    if (encoding < first_char || encoding >= first_char + glyph_count) return {};

    glyph& g = out.glyphs[encoding - first_char];
    g.found = true;
    g.width = int(advance);
    g.height = int(cell.ascent + cell.descent);
    g.pixels.assign(size_t(g.width) * g.height, 0);
    // The bitmap's lowest row stands box[3] rows above the baseline, its first column
    // box[2] columns right of the origin, which the cell puts `cell.left` columns in.
    const long top = cell.ascent - (box[3] + box[1]);
    for (long r = 0; r < box[1]; ++r) {
        for (long x = 0; x < box[0]; ++x) {
            // One hex digit holds four pixels, the leftmost in its highest bit: x = 5 is digit 1,
            // bit 3 - 1 = 2.
            const int digit = hex_digit(rows[size_t(r)][size_t(x / 4)]);
            if (digit < 0) return bdf_error(in, "a BITMAP row holds a character that is not hex");
            // Subtracting a negative `left` moves the glyph right: with left = -1 and a box offset
            // of 0, column 0 lands in column 1. Pixels that fall outside the advance width or the
            // cell's rows are cut off below.
            const long cx = x + box[2] - cell.left, cy = top + r;
            if ((digit >> (3 - x % 4) & 1) && cx >= 0 && cx < g.width && cy >= 0 && cy < g.height)
                g.pixels[size_t(cy) * g.width + cx] = 1;
        }
    }
    return {};
}

error read_bdf(const std::vector<uint8_t>& bytes, font& out) {
    bdf_reader in{bytes, 0, 0, {}};
    bdf_cell cell;
    while (in.next()) {
        long v[4];
        if (in.starts("FONTBOUNDINGBOX")) {
            if (!numbers(in.line, v, 4) || v[0] <= 0 || v[1] <= 0)
                return bdf_error(in, "FONTBOUNDINGBOX needs a width, a height and two offsets");
            cell.box = true;
            cell.width = v[0];
            // Only a box that starts left of the origin moves the glyphs; a positive offset
            // already shows in each character's own BBX.
            cell.left = v[2] < 0 ? v[2] : 0;
            // Stands in until FONT_ASCENT or FONT_DESCENT gives a value, and those win in
            // whichever order the lines come. A box 16 high at offset -4 gives an ascent of 12 and
            // a descent of 4.
            if (!cell.has_ascent) cell.ascent = v[1] + v[3];
            if (!cell.has_descent) cell.descent = -v[3];
        } else if (in.starts("FONT_ASCENT")) {
            if (!numbers(in.line, v, 1)) return bdf_error(in, "FONT_ASCENT needs a number");
            cell.ascent = v[0];
            cell.has_ascent = true;
        } else if (in.starts("FONT_DESCENT")) {
            if (!numbers(in.line, v, 1)) return bdf_error(in, "FONT_DESCENT needs a number");
            cell.descent = v[0];
            cell.has_descent = true;
        } else if (in.starts("STARTCHAR")) {
            if (!cell.box) return bdf_error(in, "a character before FONTBOUNDINGBOX");
            // Tested at the start of a character and not where the values are read, because the
            // lines that set them may come in different orders.
            if (cell.ascent < 0 || cell.descent < 0 || cell.ascent + cell.descent <= 0 ||
                cell.ascent + cell.descent > 255)
                return bdf_error(in, "the font's ascent and descent give no height of 1 to 255");
            if (error e = read_bdf_char(in, cell, out); !e.empty()) return e;
        }
    }
    if (!cell.box) return "no FONTBOUNDINGBOX: not a BDF font";
    // Characters that the font did not define get a blank cell of the font's nominal width, capped
    // at 255 to fit the width byte.
    for (glyph& g : out.glyphs) {
        if (g.found) continue;
        g.width = int(cell.width > 255 ? 255 : cell.width);
        g.height = int(cell.ascent + cell.descent);
        g.pixels.assign(size_t(g.width) * g.height, 0);
    }
    return {};
}

// ---- .KFN ------------------------------------------------------------------------------

glyph scaled(const glyph& g, int scale) {
    glyph big;
    big.found = g.found;
    big.width = g.width * scale;
    big.height = g.height * scale;
    big.pixels.assign(size_t(big.width) * big.height, 0);
    // Whole-number division maps a large pixel back to its source: at scale 3, column 7 comes from
    // column 2. The result may exceed 255 pixels, which make_kfn refuses.
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.pixels[size_t(y) * big.width + x] =
                g.pixels[size_t(y / scale) * g.width + x / scale];
    return big;
}

error make_kfn(const font& in, std::vector<uint8_t>& file) {
    int row_bytes = 0, rows = 0;
    for (const glyph& g : in.glyphs) {
        // Has to come before the sizes are narrowed to single bytes below, where a width of 256
        // would turn into 0.
        if (g.width > 255 || g.height > 255)
            return format_error("a glyph of %ld x %ld pixels does not fit a .KFN file", g.width,
                                g.height);
        // The slot is sized for the widest and the tallest glyph, which need not be the same one.
        row_bytes = std::max(row_bytes, (g.width + 7) / 8);
        rows = std::max(rows, g.height);
    }
    // Glyphs may be 0 pixels wide, and a font made up of such glyphs still gets slots of at least
    // one byte.
    if (row_bytes == 0) row_bytes = 1;
    if (rows == 0) rows = 1;
    const int slot = row_bytes * rows;
    if (slot > most_slot_bytes)
        return format_error("glyphs of %ld bytes are too large: a .KFN glyph has at most %ld "
                            "bytes (about 80 x 64 pixels)",
                            slot, most_slot_bytes);
    // slot + 2 counts a glyph's bitmap with its width byte and its height byte. Filling with zeros
    // leaves the unused ends of the slots blank.
    file.assign(2 + size_t(glyph_count) * (slot + 2), 0);
    file[0] = uint8_t(row_bytes);
    file[1] = uint8_t(rows);
    for (int c = 0; c < glyph_count; ++c) {
        const glyph& g = in.glyphs[c];
        file[2 + c] = uint8_t(g.width);
        file[2 + glyph_count + c] = uint8_t(g.height);
        // The slots begin after the two size bytes and both 96-byte lists. In an 8 x 16 font the
        // slot is 16 bytes, so "A" (c = 33) is at 2 + 192 + 528 = 722.
        uint8_t* out = &file[2 + 2 * glyph_count + size_t(c) * slot];
        // Rows are packed by the glyph's own width, not the slot's: a glyph 5 pixels wide uses one
        // byte a row even where the slots allow two.
        const int bytes = (g.width + 7) / 8;
        // Sets bits from the left: x = 10 goes into byte 1 as 0x80 >> 2 = 0x20.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.pixels[size_t(y) * g.width + x])
                    out[y * bytes + x / 8] |= uint8_t(0x80 >> x % 8);
    }
    return {};
}

// Written under a name of its own and renamed into place, so that a failed run leaves no
// half-written font.
error write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The temporary name is in the same folder as the target, so the rename stays within one file
    // system and replaces an older font in one step.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return "cannot create " + temporary + ": " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closed whether or not the write succeeded. The result counts too, since buffered bytes may
    // fail to reach the disk as late as this.
    const bool closed = std::fclose(file) == 0;
    // The rename is tried after a good write and a good close, never otherwise.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Taken before std::remove, which may change errno.
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return "cannot write " + path + ": " + reason;
    }
    return {};
}

// Returns the status it was given, so main can print and leave in one statement: 0 on stdout for
// --help, 2 on stderr for a wrong command line.
int usage(FILE* to, int status) {
    std::fprintf(to,
                 "Usage: %s [--scale N] FONT OUT.KFN\n"
                 "Makes a .KFN font for kestra presentations from a console font (PSF 1 or 2,\n"
                 "gzip'd or not, such as /usr/share/consolefonts/*.psf.gz) or a BDF font.\n"
                 "The characters 32 to 126 are taken; a character the font lacks stays blank.\n"
                 "  --scale N   every pixel becomes N x N pixels (1 to %d; default 1)\n"
                 "  --help      show this text\n"
                 "  --version   show the version\n",
                 program_name, most_scale);
    return status;
}

void fail(const char* path, const error& e) {
    std::fprintf(stderr, "%s: %s: %s\n", program_name, path, e.c_str());
}

} // namespace

int main(int argc, char** argv) {
    int scale = 1;
    std::vector<const char*> names;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") return usage(stdout, 0);
        if (arg == "--version") return std::printf("make_kfn %s\n", SUITE_VERSION), 0;
        // With --scale as the last argument there is no number to take, and it falls through to
        // the unknown-option message.
        if (arg == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // `*end` catches trailing characters such as "2x". An empty argument gives 0, which
            // the range turns away.
            if (*end != '\0' || value < 1 || value > most_scale) {
                std::fprintf(stderr, "%s: --scale takes a number from 1 to %d\n", program_name,
                             most_scale);
                return 2;
            }
            scale = int(value);
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n", program_name, argv[i]);
            return usage(stderr, 2);
        } else {
            names.push_back(argv[i]);
        }
    }
    // Exactly one font and one output. A lone "-" counts as a file name, since options need at
    // least two characters.
    if (names.size() != 2) return usage(stderr, 2);

    std::vector<uint8_t> bytes;
    if (error e = read_file(names[0], bytes); !e.empty()) return fail(names[0], e), 1;
    font parsed;
    error e;
    // The format is told by the first bytes, not by the file name. read_file has already unpacked
    // gzip data, so the same tests serve both kinds. The lengths are tested first to keep short
    // files in bounds.
    if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04)
        e = read_psf(bytes, false, parsed);
    else if (bytes.size() >= 4 && little32(bytes.data()) == 0x864AB572)
        e = read_psf(bytes, true, parsed);
    else if (bytes.size() >= 9 && std::memcmp(bytes.data(), "STARTFONT", 9) == 0)
        e = read_bdf(bytes, parsed);
    else
        e = "not a PSF 1, PSF 2 or BDF font";
    if (!e.empty()) return fail(names[0], e), 1;

    std::string missing;
    // Stops before 127, a control character with no visible shape, so a font without it brings no
    // warning.
    for (int c = 0; c < glyph_count - 1; ++c) {
        if (!parsed.glyphs[c].found) missing += char(first_char + c);
        if (scale > 1) parsed.glyphs[c] = scaled(parsed.glyphs[c], scale);
    }
    // Character 127 is scaled apart from the loop, so that its cell keeps the same size as the
    // others.
    if (scale > 1) parsed.glyphs[glyph_count - 1] = scaled(parsed.glyphs[glyph_count - 1], scale);
    if (!missing.empty())
        std::fprintf(stderr, "%s: %s: no glyph for these characters, left blank: %s\n",
                     program_name, names[0], missing.c_str());

    std::vector<uint8_t> file;
    if (error k = make_kfn(parsed, file); !k.empty()) return fail(names[0], k), 1;
    // These messages already name the file concerned, so they are printed without the path that
    // fail() would add.
    if (error w = write_file(names[1], file); !w.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_name, w.c_str());
        return 1;
    }
    return 0;
}
