// The extractor's command line. Without arguments it does what the DOS extractor did;
// with arguments it takes Linux-style options, for its own archive or for another one,
// such as an archive written for DOS, which no Linux system can run, and NAMEs that
// select the records to act on.
#include "dos/dos_file.h"
#include "dos/dos_find.h"
#include "verto/verto.h"
#include "verto/verto_state.h"

#include "suite_version.h"

#include <string.h>

bool quiet;
bool assume_yes;
bool no_overwrite;
bool to_stdout;
const char* target;

namespace {

enum { MAX_NAMES = 256 };

struct Options {
    bool list, check, info, help, version, verbose, names;
    const char* archive;
    const char* bad; // the first argument not understood
};

// The NAME arguments, and whether each selected a record.
const char* names[MAX_NAMES];
bool matched[MAX_NAMES];
int name_count;

// Short: every byte of it is in every archive (docs/archives.md says it at length).
const char* const USAGE[] = {
    "Usage: %s [--list [--verbose] | --names | --check | --info] [--target DIR] [-p|--stdout]",
    "  [-n|--no-overwrite] [--quiet] [--yes] [--help] [--version] [ARCHIVE] [NAME...]",
    "NAMEs (DOS wildcards: *.TXT) select the files.",
    "Exit status: 0 intact or declined, 1 a failure, 2 bad arguments.",
};

void usage(int fd, const char* program) {
    print_line(fd, USAGE[0], program);
    // The lines go through "%s", so only the first one acts as a format.
    for (size_t i = 1; i < sizeof USAGE / sizeof USAGE[0]; i++)
        print_line(fd, "%s", USAGE[i]);
}

// The flag a command-line argument sets, or null.
bool* flag_of(const char* a, Options* o) {
    static const char* const FLAGS[] = {
        "--list",    "--check", "--info",   "--quiet", "--yes",          "--help", "--version",
        "--verbose", "--names", "--stdout", "-p",      "--no-overwrite", "-n"};
    bool* const targets[] = {&o->list,   &o->check,     &o->info,     &quiet,    &assume_yes,
                             &o->help,   &o->version,   &o->verbose,  &o->names, &to_stdout,
                             &to_stdout, &no_overwrite, &no_overwrite};
    for (size_t i = 0; i < sizeof FLAGS / sizeof FLAGS[0]; i++)
        if (strcmp(a, FLAGS[i]) == 0) return targets[i];
    return nullptr;
}

// Without an archive of its own, the first argument that is no option names the archive;
// the others (all of them, for a program with an archive of its own) are NAMEs.
bool parse(int argc, char** argv, bool own, Options* o) {
    memset(o, 0, sizeof *o);
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        bool* flag;
        if (options_end || a[0] != '-' || a[1] == 0) {
            if (!own && !o->archive)
                o->archive = a;
            else if (name_count < MAX_NAMES)
                names[name_count++] = a;
            else
                return (o->bad = a), false;
        } else if (strcmp(a, "--") == 0) {
            options_end = true;
        } else if ((flag = flag_of(a, o))) {
            *flag = true;
        } else if (strcmp(a, "--target") == 0 && i + 1 < argc) {
            target = argv[++i];
        } else if (strncmp(a, "--target=", 9) == 0) {
            target = a + 9;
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
        print_name_line("Unable to open %s", path);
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
    print_name_line(own ? "No archive behind this program: %s" : "Not an archive: %s", path);
    return false;
}

int run_actions(const Options& o, const char* path, const char* kind) {
    int status = 0;
    if (o.info) status |= show_info(path, kind);
    if (o.list || o.names) status |= list_archive(o.names, o.verbose);
    if (o.check) status |= check_archive();
    if (o.info || o.list || o.names || o.check) return status;
    // The bytes go to standard output: no screens and no questions.
    if (to_stdout) quiet = assume_yes = true;
    if (target && !to_stdout && !dos_enter_directory(target, true)) {
        print_name_line("Unable to use the folder %s", target);
        return 1;
    }
    return expand_archive();
}

// The program carries an archive: its file is longer than its image.
bool has_own_archive(const char* own_path, uint32_t own_size) {
    int handle = own_path && own_size ? dos_open_read(own_path) : -1;
    bool own = handle >= 0 && dos_file_length(handle) > int64_t(own_size);
    if (handle >= 0) dos_close(handle);
    return own;
}

} // namespace

bool record_selected(const char* name) {
    bool any = name_count == 0;
    for (int i = 0; i < name_count; i++)
        if (dos_wildcard_match(names[i], name)) any = matched[i] = true;
    return any;
}

bool names_all_matched() {
    bool all = true;
    for (int i = 0; i < name_count; i++)
        if (!matched[i]) {
            print_name_line("No file in the archive matches %s", names[i]);
            all = false;
        }
    return all;
}

int verto_main(int argc, char** argv, const char* own_path, uint32_t own_size, int64_t header_at) {
    const char* program = argv[0] ? argv[0] : "verto";
    worker_total = verto_worker_count();
    quiet = assume_yes = no_overwrite = to_stdout = false;
    target = nullptr;
    name_count = 0;
    if (argc <= 1) return verto_run(program, own_path ? own_path : "", own_size);
    reset_run();
    Options o;
    bool own = has_own_archive(own_path, own_size);
    if (!parse(argc, argv, own, &o)) {
        print_name_line("unknown argument: %s", o.bad);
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
    memset(matched, 0, sizeof matched);
    own = !o.archive;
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
