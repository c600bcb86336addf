// Reading the records' data for the extractor: into a file or nowhere (a check), with the
// decoder's percentage on the screen or in a worker's slot; and whether the walk found
// what the header counts.
#include "dos/console.h"
#include "dos/text_format.h"
#include "verto/verto_state.h"

namespace {

void share_percent(int percent) {
    __atomic_store_n(percent_sink, percent, __ATOMIC_RELAXED);
}

} // namespace

int* percent_sink;

void show_percent_line(int percent) {
    console_printf("\r\r\r           %d%% complete", percent);
    console_flush();
}

int extract_data(const file_record* record, int64_t at, int out, bool show_percent,
                 data_result* result) {
    data_sink sink = {out, nullptr};
    if (show_percent) sink.percent = percent_sink ? share_percent : show_percent_line;
    return read_data(&reading, record, at, &sink, result);
}

bool archive_complete(char* problem, int size) {
    unsigned long want = header.file_count, found = walk.records;
    const char* unit = want == 1 ? "file" : "files";
    if (want == found) {
        want = header.total_bytes;
        found = (unsigned long)walk.bytes;
        unit = "bytes";
    }
    if (want == found) return true;
    if (found < want)
        text_format(problem, size, "Archive is incomplete: %lu of %lu %s", found, want, unit);
    else
        text_format(problem, size, "The archive header counts %lu %s, %lu were found", want, unit,
                    found);
    return false;
}
