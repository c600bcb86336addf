// The POSIX side of LPT1: a parallel-port device, a regular file, or nothing.
#include "dos/printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int printer_fd = -1;

enum : uint8_t {
    bios_not_busy = 0x80,
    bios_selected = 0x10,
    bios_io_error = 0x08,
    bios_time_out = 0x01,
};

} // namespace

bool printer_open(const char* path) {
    printer_close();
    if (path == nullptr || path[0] == '\0') return false;
    // A file is created when missing; a missing device is never created in its place.
    int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (strncmp(path, "/dev/", 5) != 0) flags |= O_CREAT;
    // Non-blocking so that a pipe without a reader cannot hang the start.
    const int fd = open(path, flags, 0644);
    if (fd < 0) return false;
    const int status = fcntl(fd, F_GETFL);
    if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    struct stat info;
    if (fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        signal(SIGPIPE, SIG_IGN); // a reader going away is a failed write, not an end
    printer_fd = fd;
    return true;
}

uint8_t printer_bios_status_from_port(int port_status) {
    // The port's error and acknowledge lines are active low; the BIOS reports them set
    // when active. Bits 0-2 of the port are not status lines.
    return static_cast<uint8_t>((port_status & 0xF8) ^ 0x48);
}

uint8_t printer_bios_status() {
    if (printer_fd < 0) return bios_io_error | bios_time_out;
    struct stat info;
    if (fstat(printer_fd, &info) != 0) return bios_io_error | bios_time_out;
    if (S_ISCHR(info.st_mode)) {
        int port_status = 0;
        if (ioctl(printer_fd, LPGETSTATUS, &port_status) == 0)
            return printer_bios_status_from_port(port_status);
    }
    // A file, a pipe or a device without a status takes every byte.
    return bios_not_busy | bios_selected;
}

bool printer_write(const void* data, int size) {
    if (printer_fd < 0 || size < 0) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(printer_fd, bytes, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<int>(written);
    }
    return true;
}

void printer_close() {
    if (printer_fd >= 0) close(printer_fd);
    printer_fd = -1;
}
