// What the options show of an archive without expanding it: its header, its files, and
// whether every file decodes to its check value.
#include "codec/codec.h"
#include "dos/text_format.h"
#include "verto/verto_state.h"

namespace {

// Runs each report over the global walk and archive: the listing and the check hand walk_all a
// lambda, which it calls for each selected record in archive order and which returns false to
// stop. Both then pass the outcome to report_end, which adds what shows only afterwards, an
// incomplete archive or a NAME that matched nothing. Failures gather in the shared run_failed,
// from which both take their exit status. The header summary reads no record and needs only
// header, header_position and archive to be set.
enum { PROBLEM_SIZE = 80 };

const char* method_name(uint16_t method) {
    return method == METHOD_STORED ? "stored" : method == METHOD_COMPRESSED ? "packed" : "other";
}

// Walks the records from the first one: calls back through the result of visit for each
// record read that the NAMEs select; returns whether the walk reached the end of the
// records (a damaged record stops it first, with its message).
template <typename Visit> bool walk_all(Visit visit) {
    // The global walk starts anew here, so a listing and a check in one run both begin at the
    // first record.
    walk_start(&walk, &archive, header_position + ARCHIVE_HEADER_SIZE);
    for (;;) {
        file_record record;
        int64_t position;
        int got = walk_next(&walk, &position, &record);
        // A cut record ends the walk like the real end; report_end then asks archive_complete
        // about it.
        if (got == RECORD_END || got == RECORD_CUT) return true;
        if (got == RECORD_DAMAGED) {
            print_line(2, "Damaged record %u in archive", unsigned(walk.records + 1));
            run_failed = true;
            return false;
        }
        // record_selected also marks the NAMEs that match, and names_all_matched relies on those
        // marks later.
        if (record_selected(record.name) && !visit(position, record)) return false;
    }
}

// The packed size as a share of the size, or nothing for no bytes at all.
void ratio_text(char* out, uint64_t packed, uint64_t size) {
    out[0] = 0;
    // Multiplied first, in 64 bits, then rounded down: 3 bytes for 8 give 300 / 8, shown as 37%.
    if (size) text_format(out, 8, "%u%%", unsigned(packed * 100 / size));
}

// After a walk to the end: the incomplete archive is a problem line.
void report_end(bool reached_end) {
    char problem[PROBLEM_SIZE];
    // A walk that stopped early has already given its message and set run_failed.
    if (reached_end && !archive_complete(problem, sizeof problem)) {
        print_line(2, "%s", problem);
        run_failed = true;
    }
    if (!names_all_matched()) run_failed = true;
}

} // namespace

// The header lies directly behind the program image, so its position is also the image's size. The
// file count and total are the header's own figures, not compared with the records.
int show_info(const char* path, const char* kind) {
    unsigned long at = (unsigned long)header_position;
    print_line(1,
               "Archive       : %s\nProgram image : %lu bytes (%s)\nHeader at     : %lu\n"
               "Files         : %u\nTotal bytes   : %lu\nSelector      : %u (window %lu bytes)\n"
               "Records from  : %lu\nArchive length: %lu",
               path, at, kind, at, unsigned(header.file_count), (unsigned long)header.total_bytes,
               unsigned(header.selector), (unsigned long)window_size(header.selector),
               at + ARCHIVE_HEADER_SIZE, (unsigned long)archive.length);
    return 0;
}

// Prints the rows during the walk and adds up as it goes, so the totals cover just the selected
// records. names_only wins over verbose and leaves out heading and totals.
int list_archive(bool names_only, bool verbose) {
    uint64_t packed = 0, size = 0;
    unsigned count = 0;
    const char* extra = verbose ? "  CRC   Ratio      Start" : "";
    if (!names_only)
        print_line(1, "%-13s %10s  %-6s %10s  %-10s %-8s  %s%s", "Name", "Size", "Method", "Packed",
                   "Date", "Time", "Attr", extra);
    bool end = walk_all([&](int64_t position, const file_record& r) {
        char name[RECORD_NAME_SIZE + 1], ratio[8], more[40] = "";
        shown_name(r.name, name, sizeof name);
        if (names_only) {
            print_line(1, "%s", name);
            return true;
        }
        // The date is the high half, the time the low half with seconds in steps of two:
        // 0x5A21645C is shown as 2025-01-01 12:34:56.
        unsigned time = r.time_stamp & 0xFFFF, date = r.time_stamp >> 16;
        // record_length counts the record's header too.
        uint32_t data = r.record_length - RECORD_HEADER_SIZE;
        packed += data;
        size += r.file_size;
        count++;
        ratio_text(ratio, data, r.file_size);
        if (verbose)
            text_format(more, sizeof more, "  %04X %6s %10lu", unsigned(r.crc), ratio,
                        (unsigned long)position);
        unsigned a = r.attributes;
        print_line(1, "%-13s %10lu  %-6s %10lu  %04u-%02u-%02u %02u:%02u:%02u  %c%c%c%c%s", name,
                   (unsigned long)r.file_size, method_name(r.method), (unsigned long)data,
                   (date >> 9) + 1980, date >> 5 & 15, date & 31, time >> 11, time >> 5 & 63,
                   (time & 31) * 2, a & 0x01 ? 'R' : '-', a & 0x02 ? 'H' : '-',
                   a & 0x04 ? 'S' : '-', a & 0x20 ? 'A' : '-', more);
        return true;
    });
    if (!names_only) {
        char files[16], ratio[8];
        text_format(files, sizeof files, "%u files", count);
        ratio_text(ratio, packed, size);
        print_line(1, "%-13s %10lu  %-6s %10lu  %s", files, (unsigned long)size, "",
                   (unsigned long)packed, ratio);
    }
    report_end(end);
    return run_failed ? 1 : 0;
}

int check_archive() {
    unsigned checked = 0, corrupted = 0;
    if (!obtain_decoder_block(header.selector)) {
        char number[12];
        text_format(number, sizeof number, "%u", unsigned(header.selector));
        print_name_line("Archive header names an unknown window selector: %s", number);
        return 1;
    }
    bool end = walk_all([&](int64_t position, const file_record& r) {
        char name[RECORD_NAME_SIZE + 1];
        shown_name(r.name, name, sizeof name);
        data_result data;
        // The handle -1 stands for no output file: the data is decoded only for its result and
        // check value.
        int result = extract_data(&r, position + RECORD_HEADER_SIZE, -1, false, &data);
        if (result == DATA_READ_ERROR) {
            print_line(2, "Error reading from input file: %s", name);
            run_failed = true;
            return false;
        }
        checked++;
        // data_intact is asked only after a complete decode; a corrupted file is counted and the
        // walk goes on.
        bool intact = result == DATA_DONE && data_intact(&r, &data);
        if (!intact) {
            corrupted++;
            run_failed = true;
            print_line(2,
                       result == DATA_BAD_HEADER ? "Damaged stream header in %s"
                                                 : "Corrupted data in %s",
                       name);
        } else if (!quiet) {
            print_line(1, "OK  %s", name);
        }
        return true;
    });
    report_end(end);
    if (!quiet)
        print_line(1, corrupted ? "Checked %u files: %u corrupted" : "Checked %u files: all intact",
                   checked, corrupted);
    // run_failed is not cleared between actions, so a failure met by a listing in the same run
    // counts here too.
    return run_failed ? 1 : 0;
}
