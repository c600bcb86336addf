// The extractor's command line. Without arguments it does what the DOS extractor did;
// with arguments it takes Linux-style options, for its own archive or for another one,
// such as an archive written for DOS, which no Linux system can run.
#include "dos/dos_file.h"
#include "verto/verto.h"
#include "verto/verto_state.h"

#include "suite_version.h"

#include <string.h>

bool quiet;
bool assume_yes;

namespace {

struct Options {
    bool list, check, info, help, version;
    const char* target;
    const char* archive;
    const char* bad; // the first argument not understood
};

const char* const USAGE[] = {
    "Usage: %s [OPTIONS] [ARCHIVE]",
    "Without arguments, expands the archive this program carries into the current directory.",
    "With ARCHIVE, reads that archive instead (also one written for DOS).",
    "  --list        list the files: name, size, method, packed size, date, attributes",
    "  --check       decode every file and compare its check value; write nothing",
    "  --info        show the archive header",
    "  --target DIR  expand into DIR, created when missing",
    "  --quiet       no screens; one line per problem on stderr",
    "  --yes         answer Y to every question; corrupted data is an error",
    "  --help        show this text",
    "  --version     show the version",
    "VERTO_WORKERS=N: decode on N processes (default: one per processor).",
    "Exit status: 0 all intact or declined, 1 a failure or corrupted data, 2 bad arguments.",
};

void usage(int fd, const char* program) {
    print_line(fd, USAGE[0], program);
    for (size_t i = 1; i < sizeof USAGE / sizeof USAGE[0]; i++)
        print_line(fd, "%s", USAGE[i]);
}

bool parse(int argc, char** argv, Options* o) {
    memset(o, 0, sizeof *o);
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (options_end || a[0] != '-' || a[1] == 0) {
            if (o->archive) return (o->bad = a), false;
            o->archive = a;
        } else if (strcmp(a, "--") == 0) {
            options_end = true;
        } else if (strcmp(a, "--list") == 0) {
            o->list = true;
        } else if (strcmp(a, "--check") == 0) {
            o->check = true;
        } else if (strcmp(a, "--info") == 0) {
            o->info = true;
        } else if (strcmp(a, "--quiet") == 0) {
            quiet = true;
        } else if (strcmp(a, "--yes") == 0) {
            assume_yes = true;
        } else if (strcmp(a, "--help") == 0) {
            o->help = true;
        } else if (strcmp(a, "--version") == 0) {
            o->version = true;
        } else if (strcmp(a, "--target") == 0 && i + 1 < argc) {
            o->target = argv[++i];
        } else if (strncmp(a, "--target=", 9) == 0) {
            o->target = a + 9;
        } else {
            return (o->bad = a), false;
        }
    }
    return true;
}

// Opens the archive and finds its header. False after a message.
bool open_archive(const char* path, bool own, uint32_t own_size, int64_t header_at,
                  const char** kind) {
    archive.handle = own ? dos_open_read(path) : dos_open_read_path(path);
    // A folder, a FIFO or a device is refused when opened: no archive.
    if (archive.handle < 0 && !dos_refused_as_no_file()) {
        print_line(2, "Unable to open %s", path);
        return false;
    }
    archive.length = archive.handle < 0 ? -1 : dos_file_length(archive.handle);
    *kind = "given";
    if (archive.handle >= 0) {
        int64_t at = header_at;
        if ((at >= 0 ? header_plausible(&archive, at)
                     : locate_archive(&archive, own ? own_size : 0, &at, kind)) &&
            read_archive_header(at))
            return true;
    }
    print_line(2, own ? "No archive behind this program: %s" : "Not an archive: %s", path);
    return false;
}

int run_actions(const Options& o, const char* path, const char* kind) {
    int status = 0;
    if (o.info) status |= show_info(path, kind);
    if (o.list) status |= list_archive();
    if (o.check) status |= check_archive();
    if (o.info || o.list || o.check) return status;
    if (o.target && !dos_enter_directory(o.target, true)) {
        print_line(2, "Unable to use the folder %s", o.target);
        return 1;
    }
    return expand_archive();
}

} // namespace

int verto_main(int argc, char** argv, const char* own_path, uint32_t own_size, int64_t header_at) {
    const char* program = argv[0] ? argv[0] : "verto";
    worker_total = verto_worker_count();
    if (argc <= 1) return verto_run(program, own_path ? own_path : "", own_size);
    reset_run();
    quiet = assume_yes = false;
    Options o;
    if (!parse(argc, argv, &o)) {
        print_line(2, "%s: unknown argument: %s", program, o.bad);
        usage(2, program);
        return 2;
    }
    if (o.help) {
        usage(1, program);
        return 0;
    }
    if (o.version) {
        print_line(1, "verto %s", SUITE_VERSION);
        return 0;
    }
    bool own = !o.archive;
    const char* path = own ? own_path : o.archive;
    if (!path) {
        usage(2, program);
        return 2;
    }
    derive_title(own ? program : path);
    const char* kind;
    int status = open_archive(path, own, own_size, header_at, &kind)
                     ? run_actions(o, own ? program : path, kind)
                     : 1;
    close_archive();
    return status;
}
