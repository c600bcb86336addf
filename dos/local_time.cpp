/*
 * Converts between UTC and local time and between day counts and calendar dates. Both time
 * conversions rest on local_offset, which has load_zone refresh one static zone when TZ has
 * changed, then takes the offset from the zone file's transitions or from a POSIX rule.
 * local_to_utc has no table of its own: it tries candidate offsets and asks local_offset whether
 * each holds. A source that cannot be used leaves the zone empty, which reads as UTC.
 */
#include "dos/local_time.h"

#include "dos/host_stat.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

enum { FILE_SIZE = 65536, TZ_SIZE = 256, DAY = 86400 };

// A POSIX rule: standard time, and summer time between two yearly changes.
struct Change {
    char kind; // 'J' (day 1 ... 365, no leap day), 'D' (day 0 ... 365), 'M' (month.week.day)
    // For 'M', week 5 means the last such weekday of the month and day counts from 0 for Sunday;
    // for 'J' and 'D' day alone is used.
    int month, week, day;
    int32_t time; // local time of day, seconds
};
struct Rule {
    bool valid;
    int32_t std_offset, dst_offset; // seconds east
    bool has_dst;
    Change start, end;
};

// The zone in use: a zone file's transitions and types, and its rule (or TZ's).
struct Zone {
    bool loaded;
    char tz[TZ_SIZE]; // the TZ value it was loaded for
    bool tz_set;
    // The pointers below lead into this buffer, so reading another file invalidates them all.
    uint8_t file[FILE_SIZE];
    const uint8_t* times; // transition moments, big-endian, time_size bytes each
    int time_size;
    uint32_t time_count;
    const uint8_t* indexes; // type of each transition
    const uint8_t* types;   // 6 bytes each: offset (4), summer time (1), name index (1)
    uint32_t type_count;
    Rule rule;
};

Zone zone;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int64_t transition(uint32_t i) {
    const uint8_t* p = zone.times + size_t(i) * size_t(zone.time_size);
    // The cast to a signed type comes before widening, so that 32-bit moments before 1970 stay
    // negative.
    if (zone.time_size == 4) return int32_t(be32(p));
    return int64_t(uint64_t(be32(p)) << 32 | be32(p + 4));
}

int32_t type_offset(uint32_t type) {
    return int32_t(be32(zone.types + 6 * size_t(type)));
}

// ---- POSIX rules ----

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

const char* parse_name(const char* s) {
    // The form in angle brackets may hold digits and signs, as in "<+03>-3"; a bare name needs at
    // least three letters.
    if (*s == '<') {
        while (*s && *s != '>')
            s++;
        return *s ? s + 1 : nullptr;
    }
    const char* start = s;
    while ((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z'))
        s++;
    return s - start >= 3 ? s : nullptr;
}

const char* parse_number(const char* s, int* value) {
    if (!is_digit(*s)) return nullptr;
    *value = 0;
    while (is_digit(*s))
        *value = *value * 10 + (*s++ - '0');
    return s;
}

// [+-]hh[:mm[:ss]] in seconds.
const char* parse_time(const char* s, int32_t* seconds) {
    int sign = 1;
    if (*s == '+' || *s == '-') sign = *s++ == '-' ? -1 : 1;
    int h, m = 0, sec = 0;
    if (!(s = parse_number(s, &h))) return nullptr;
    if (*s == ':' && !(s = parse_number(s + 1, &m))) return nullptr;
    if (*s == ':' && !(s = parse_number(s + 1, &sec))) return nullptr;
    *seconds = sign * (h * 3600 + m * 60 + sec);
    return s;
}

const char* parse_change(const char* s, Change* c) {
    // A change without "/time" happens at 02:00.
    c->time = 7200;
    if (*s == 'M') {
        c->kind = 'M';
        if (!(s = parse_number(s + 1, &c->month)) || *s != '.') return nullptr;
        if (!(s = parse_number(s + 1, &c->week)) || *s != '.') return nullptr;
        if (!(s = parse_number(s + 1, &c->day))) return nullptr;
    } else {
        c->kind = *s == 'J' ? 'J' : 'D';
        if (!(s = parse_number(s + (*s == 'J'), &c->day))) return nullptr;
    }
    if (*s == '/' && !(s = parse_time(s + 1, &c->time))) return nullptr;
    return s;
}

bool parse_rule(const char* s, Rule* r) {
    memset(r, 0, sizeof *r);
    int32_t west;
    if (!(s = parse_name(s)) || !(s = parse_time(s, &west))) return false;
    // POSIX counts hours west of Greenwich as positive, so the sign is turned: "CET-1" gives west
    // = -3600 and an offset of 3600.
    r->std_offset = r->dst_offset = -west;
    if (*s) {
        if (!(s = parse_name(s))) return false;
        r->has_dst = true;
        r->dst_offset = r->std_offset + 3600;
        if (*s && *s != ',') {
            if (!(s = parse_time(s, &west))) return false;
            r->dst_offset = -west;
        }
        // Without changes, the rules of the United States.
        const char* changes = *s ? s : ",M3.2.0,M11.1.0";
        // The default text starts with a comma as the given one does, so changes + 1 skips it in
        // both cases.
        if (!(changes = parse_change(changes + 1, &r->start)) || *changes != ',') return false;
        if (!(changes = parse_change(changes + 1, &r->end)) || *changes) return false;
    }
    // Set last, so a rule that fails halfway stays invalid, whatever fields it has filled.
    r->valid = true;
    return true;
}

// The moment a change happens in a year, as local seconds since the epoch.
int64_t change_local(int64_t year, const Change& c) {
    int64_t days;
    if (c.kind == 'M') {
        int64_t first = days_from_civil(year, c.month, 1);
        // The second remainder brings days before 1970 into 0 ... 6.
        int weekday = int(((first + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
        // The first such weekday of the month, then whole weeks on. For M3.5.0 in 2024, 1 March is
        // a Friday (5), so day = 1 + 2 + 28 = 31. For M10.5.0, 1 October is a Tuesday (2), which
        // gives 34, and the loop below takes it back to 27.
        int day = 1 + (c.day - weekday + 7) % 7 + 7 * (c.week - 1);
        int64_t month_end =
            c.month == 12 ? days_from_civil(year + 1, 1, 1) : days_from_civil(year, c.month + 1, 1);
        while (first + day - 1 >= month_end)
            day -= 7;
        days = first + day - 1;
    } else {
        days = days_from_civil(year, 1, 1) + c.day;
        bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // c.day counts from 1 for 'J', hence the 1 taken off. From J60 (1 March) on, the leap day
        // makes up for it: J60 is 59 days after 1 January in a common year and 60 in a leap year.
        if (c.kind == 'J') days -= (leap && c.day >= 60) ? 0 : 1;
    }
    return days * DAY + c.time;
}

int32_t rule_offset(const Rule& r, int64_t utc) {
    if (!r.has_dst) return r.std_offset;
    int64_t year;
    int month, day;
    int64_t local = utc + r.std_offset;
    // Division rounds toward zero, so a negative remainder takes one more day off to reach the day
    // before.
    civil_from_days(local / DAY - (local % DAY < 0), &year, &month, &day);
    // Each change is given in the local time in force just before it: standard time for the start,
    // summer time for the end. With CET-1CEST,M3.5.0,M10.5.0/3 both fall at 01:00 UTC.
    int64_t start = change_local(year, r.start) - r.std_offset;
    int64_t end = change_local(year, r.end) - r.dst_offset;
    // Where summer spans the new year, start is later than end and summer is all of the year
    // outside end ... start.
    bool summer = start < end ? utc >= start && utc < end : !(utc >= end && utc < start);
    return summer ? r.dst_offset : r.std_offset;
}

// ---- zone files ----

bool read_file_data(const char* path);

// A zone file's data into the zone; nothing of it when it cannot be used.
bool read_file(const char* path) {
    if (read_file_data(path)) return true;
    // The reader fills the zone as it goes, so a file refused late has already set counts that
    // local_offset would use.
    zone.time_count = zone.type_count = 0;
    memset(&zone.rule, 0, sizeof zone.rule);
    return false;
}

bool read_file_data(const char* path) {
    int fd = host_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n = read(fd, zone.file, sizeof zone.file);
    close(fd);
    if (n < 44 || memcmp(zone.file, "TZif", 4) != 0) return false;
    const uint8_t* end = zone.file + n;
    const uint8_t* h = zone.file;
    for (int pass = 0;; pass++) {
        uint32_t utc_count = be32(h + 20), std_count = be32(h + 24), leap_count = be32(h + 28);
        uint32_t time_count = be32(h + 32), type_count = be32(h + 36), char_count = be32(h + 40);
        int size = pass ? 8 : 4;
        // Type 0 must exist because local_offset falls back on it. The upper limits also keep the
        // 32-bit products in the length below from wrapping.
        if (time_count > 100000 || type_count == 0 || type_count > 256 || leap_count > 10000 ||
            char_count > 10000 || utc_count > 256 || std_count > 256)
            return false;
        const uint8_t* data = h + 44;
        uint64_t length = uint64_t(time_count) * (size + 1) + type_count * 6 + char_count +
                          leap_count * (size + 4) + std_count + utc_count;
        if (uint64_t(end - data) < length) return false;
        zone.times = data;
        zone.time_size = size;
        zone.time_count = time_count;
        zone.indexes = data + size_t(time_count) * size_t(size);
        zone.types = zone.indexes + time_count;
        zone.type_count = type_count;
        // Checked once here, so that type_offset can use an index without a check.
        for (uint32_t i = 0; i < time_count; i++)
            if (zone.indexes[i] >= type_count) return false;
        const uint8_t* after = data + length;
        // Version 2 and later repeat the data with 64-bit times, then give the rule.
        if (pass == 0 && zone.file[4] >= '2' && end - after >= 44 &&
            memcmp(after, "TZif", 4) == 0) {
            h = after;
            continue;
        }
        if (pass == 1 && after < end && *after == '\n') {
            char footer[TZ_SIZE];
            int n_footer = 0;
            for (const uint8_t* p = after + 1; p < end && *p != '\n' && n_footer < TZ_SIZE - 1;)
                footer[n_footer++] = char(*p++);
            footer[n_footer] = 0;
            // An empty or unreadable rule does not reject the file: times after the last
            // transition then keep that transition's type.
            if (n_footer) parse_rule(footer, &zone.rule);
        }
        return true;
    }
}

bool read_zone_file(const char* name) {
    if (name[0] == '/') return read_file(name);
    const char* dir = getenv("TZDIR");
    if (!dir || !*dir) dir = "/usr/share/zoneinfo";
    char path[TZ_SIZE * 2];
    size_t dl = strlen(dir), nl = strlen(name);
    if (dl + 1 + nl + 1 > sizeof path) return false;
    memcpy(path, dir, dl);
    path[dl] = '/';
    memcpy(path + dl + 1, name, nl + 1);
    return read_file(path);
}

void load_zone() {
    const char* tz = getenv("TZ");
    bool set = tz != nullptr;
    // Only the value of TZ is compared, so a zone file that changes on disk is not read again
    // while TZ stays the same. A failed load is remembered too.
    if (zone.loaded && set == zone.tz_set && (!set || strncmp(tz, zone.tz, TZ_SIZE) == 0)) return;
    zone.loaded = true;
    zone.tz_set = set;
    zone.tz[0] = 0;
    if (set) {
        size_t n = strlen(tz);
        if (n >= TZ_SIZE) n = TZ_SIZE - 1;
        memcpy(zone.tz, tz, n);
        zone.tz[n] = 0;
    }
    // Cleared here because read_zone_file can fail on a long name before read_file gets to clear
    // anything; the old zone would otherwise stay in use.
    zone.time_count = 0;
    zone.type_count = 0;
    memset(&zone.rule, 0, sizeof zone.rule);
    if (!set) {
        read_file("/etc/localtime");
        return;
    }
    const char* name = zone.tz[0] == ':' ? zone.tz + 1 : zone.tz;
    if (!*name) return; // TZ="" is UTC
    if (!read_zone_file(name)) parse_rule(name, &zone.rule);
}

} // namespace

int64_t days_from_civil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the end, and grouped in eras of 400
    // years (146097 days). For 1970-01-01, y = 1969, era = 4, yoe = 369, doy = 306 and doe =
    // 135080; 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int64_t* year, int* month, int* day) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The leap days are taken out before dividing, so that the last day of a leap year does not
    // count as the next year.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2);
}

int32_t local_offset(int64_t utc) {
    load_zone();
    if (zone.type_count == 0) return zone.rule.valid ? rule_offset(zone.rule, utc) : 0;
    uint32_t n = zone.time_count;
    // The test for n == 0 comes first, as transition(0) needs an entry. Times before the first
    // transition take type 0.
    if (n == 0 || utc < transition(0))
        return n == 0 && zone.rule.valid ? rule_offset(zone.rule, utc) : type_offset(0);
    if (utc >= transition(n - 1) && zone.rule.valid) return rule_offset(zone.rule, utc);
    // The last transition at or before utc.
    uint32_t lo = 0, hi = n;
    // Holds throughout: transition(lo) <= utc, and hi is n or a transition after utc. This relies
    // on ascending times.
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (transition(mid) <= utc)
            lo = mid;
        else
            hi = mid;
    }
    return type_offset(zone.indexes[lo]);
}

int64_t local_to_utc(int64_t local) {
    // The offsets in effect a day either side bound every reading of the local time.
    int32_t before = local_offset(local - DAY), after = local_offset(local + DAY);
    int64_t best = 0;
    bool found = false;
    // The last two catch an offset in force only between the two days sampled.
    const int32_t offsets[4] = {before, after, local_offset(local - before),
                                local_offset(local - after)};
    for (int32_t offset : offsets) {
        int64_t t = local - offset;
        // An offset counts only if it is in force at the moment it yields. With the CET rule
        // above, 02:30 on 27 October 2024 fits both 00:30 and 01:30 UTC, and the earlier is kept.
        if (local_offset(t) == offset && (!found || t < best)) {
            best = t;
            found = true;
        }
    }
    // No offset fits a skipped time: 02:30 on 31 March 2024 becomes 01:30 UTC, which clocks show
    // as 03:30.
    return found ? best : local - before;
}
