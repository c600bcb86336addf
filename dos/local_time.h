// Local time by the system's time-zone rules, read here rather than through the C
// library's time-zone code, which would be the largest part of the small static programs.
// The zone is that of TZ as the C library takes it (a zone file, absolute or under TZDIR or
// /usr/share/zoneinfo, or else a POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3"), or of
// /etc/localtime when TZ is unset; UTC when nothing can be read. A zone file's transitions
// are followed by its POSIX rule for the times after them. C library only.
#pragma once

#include <stdint.h>

// Seconds east of UTC of local time at the moment utc (seconds since the epoch).
int32_t local_offset(int64_t utc);
// The moment of a local time given as seconds since 1970-01-01 00:00 of local time. A time
// that a clock change skips is read in the time before the change (so it lands after the
// change); one that occurs twice is the earlier.
int64_t local_to_utc(int64_t local);

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar (month 1 ... 12), and
// back.
int64_t days_from_civil(int64_t year, int month, int day);
void civil_from_days(int64_t days, int64_t* year, int* month, int* day);
