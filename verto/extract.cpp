// Extracting one record into the current directory. The file is written under a
// temporary name and takes its real name only when its check value has been compared (and
// a mismatch answered), so that neither an interruption nor a full disk leaves a cut file
// under that name or destroys the file it replaces.
#include "dos/console.h"
#include "dos/dos_file.h"
#include "dos/dos_name.h"
#include "dos/host_stat.h"
#include "dos/temp_file.h"
#include "dos/text_format.h"
#include "verto/verto_state.h"

#include <string.h>

namespace {

enum { PATH_SIZE = 256 };

// The file being extracted.
file_record record;
char path[PATH_SIZE];
char temp[TEMP_PATH_SIZE];
int out_handle = -1;

void discard_file() {
    if (out_handle >= 0) dos_close(out_handle);
    out_handle = -1;
    temp_discard(temp);
}

// Creates the temporary file once the user agrees to replace an existing entry. Reports
// whether the record goes on to be extracted; *stop is set when the walk must end.
bool create_file(bool* stop) {
    *stop = false;
    bool missing;
    if (!dos_resolve_new(record.name, path, PATH_SIZE, &missing)) {
        report_problem("Unable to create %s", record.name);
        *stop = true;
        return false;
    }
    if (!missing && host_exists(path) && !ask_overwrite(record.name)) {
        if (parallel_on()) job_drop();
        return false;
    }
    out_handle = parallel_on() ? job_output(path, temp)
                 : missing     ? temp_create_new(path, "verto", temp)
                               : temp_create(path, "verto", temp);
    if (out_handle == -1) {
        report_problem("Unable to create %s", record.name);
        *stop = true;
        return false;
    }
    return true;
}

// The data could not be read or written: the file goes, and the walk ends.
int data_failed(int result) {
    discard_file();
    if (result == DATA_BAD_HEADER) {
        report_problem("Damaged stream header in %s", record.name);
    } else if (result == DATA_READ_ERROR) {
        report_fatal("Error reading from input file: %s", record.name);
    } else {
        report_fatal("Error writing to output file: %s", record.name);
    }
    return EXTRACT_STOP;
}

// The complete file takes its time stamp and attributes through its handle, then its name
// (a worker has given it the time stamp and attributes and closed it). The read-only bit
// comes last before the close, when nothing more is written.
int finish_file(const data_result& data) {
    bool ok = !data.close_failed;
    if (out_handle >= 0) {
        dos_set_time(out_handle, record.time_stamp); // a damaged stamp: the time of writing
        dos_set_attributes_handle(out_handle, record.attributes);
        ok = dos_close(out_handle);
    }
    out_handle = -1;
    if (!ok) {
        temp_discard(temp);
        report_fatal("Error writing to output file: %s", record.name);
        return EXTRACT_STOP;
    }
    // A directory of that name stays and stops the walk.
    if (!temp_commit(temp, path)) {
        temp_discard(temp);
        report_problem("Unable to create %s", record.name);
        return EXTRACT_STOP;
    }
    dos_listing_add(path);
    extracted_count++;
    return EXTRACT_GO_ON;
}

// The file could not be written beside the files decoded ahead (a full disk, which they may
// have filled): the workers stop and their files go, and from this record on the extractor
// writes alone, so that the same files come out as with one worker.
int extract_alone(int64_t position, data_result* data) {
    discard_file();
    parallel_fall_back();
    out_handle = temp_create(path, "verto", temp);
    if (out_handle < 0) return DATA_WRITE_ERROR;
    return extract_data(&record, position + RECORD_HEADER_SIZE, out_handle, !quiet, data);
}

// The record's bytes to standard output, checked; a mismatch is said on stderr.
int write_to_stdout(int64_t position) {
    data_result data;
    int result = extract_data(&record, position + RECORD_HEADER_SIZE, 1, false, &data);
    if (result == DATA_READ_ERROR || result == DATA_WRITE_ERROR) return data_failed(result);
    if (result != DATA_DONE || !data_intact(&record, &data))
        report_problem("Corrupted data in %s", record.name);
    return EXTRACT_GO_ON;
}

} // namespace

int extract_record() {
    int64_t position;
    int got = parallel_on() ? job_record(&position, &record) : walk_next(&walk, &position, &record);
    if (got == RECORD_END || got == RECORD_CUT) return EXTRACT_END;
    if (got == RECORD_DAMAGED) {
        char number[12];
        text_format(number, sizeof number, "%u", unsigned(walk.records + 1));
        report_problem("Damaged record %s in archive", number);
        return EXTRACT_STOP;
    }
    if (!record_selected(record.name)) return EXTRACT_GO_ON;
    if (to_stdout) return write_to_stdout(position);
    if (!name_is_safe(record.name)) {
        report_problem("Unsafe file name in archive: %s", record.name);
        acknowledge();
        return EXTRACT_GO_ON;
    }
    bool stop;
    if (!create_file(&stop)) return stop ? EXTRACT_STOP : EXTRACT_GO_ON;

    if (!quiet) {
        console_clear_window();
        show_centred(record.method == METHOD_STORED ? "Writing %s\r\n" : "Decompressing %s\r\n",
                     record.name);
    }
    data_result data;
    int result = parallel_on() ? job_data(!quiet, &data)
                               : extract_data(&record, position + RECORD_HEADER_SIZE, out_handle,
                                              !quiet, &data);
    if (parallel_on() && (result == DATA_WRITE_ERROR || data.close_failed))
        result = extract_alone(position, &data);
    if (result != DATA_DONE) return data_failed(result);
    if (!data_intact(&record, &data)) {
        if (!ask_keep_corrupted(record.name)) {
            discard_file();
            run_failed = true;
            return EXTRACT_STOP;
        }
        // Kept at the user's word, but the run did not give back what was packed.
        run_failed = true;
    }
    return finish_file(data);
}
