// The zone rules read by the programs themselves against the C library's: the offset at
// every moment, and the moment of every local time that occurs exactly once, over the
// years a DOS time stamp can hold, in zones north and south, with odd offsets, from zone
// files and from POSIX rules.
#include "dos/local_time.h"

#include <gtest/gtest.h>

#include <string>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

namespace {

struct ZoneCase {
    const char* name;
    const char* tz; // nullptr: TZ unset
    bool zone_file; // TZ names a file under /usr/share/zoneinfo
};

class LocalTimeTest : public ::testing::TestWithParam<ZoneCase> {
  protected:
    void SetUp() override {
        const char* tz = GetParam().tz;
        if (GetParam().zone_file) {
            std::string file = std::string("/usr/share/zoneinfo/") + (tz[0] == ':' ? tz + 1 : tz);
            if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << "no zone file " << file;
        }
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

TEST_P(LocalTimeTest, AgreesWithTheCLibrary) {
    // 1979 ... 2108 in steps of a little over 7 hours, which meets every hour of the day.
    int64_t from = days_from_civil(1979, 1, 1) * 86400, to = days_from_civil(2109, 1, 1) * 86400;
    int checked = 0;
    for (int64_t t = from; t < to; t += 7 * 3600 + 1237) {
        time_t tt = time_t(t);
        struct tm tm;
        ASSERT_NE(localtime_r(&tt, &tm), nullptr);
        ASSERT_EQ(local_offset(t), tm.tm_gmtoff) << t;
        int64_t local = t + tm.tm_gmtoff;
        // The same local time an hour either side under another offset is a repeated time:
        // either moment is a fair reading.
        if (local_offset(t - 7200) != local_offset(t + 7200)) continue;
        ASSERT_EQ(local_to_utc(local), t) << t;
        checked++;
    }
    EXPECT_GT(checked, 100000);
}

TEST(LocalTime, CivilDays) {
    EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
    EXPECT_EQ(days_from_civil(1980, 1, 1), 3652);
    EXPECT_EQ(days_from_civil(2000, 3, 1), 11017);
    int64_t y;
    int m, d;
    civil_from_days(days_from_civil(2104, 2, 29), &y, &m, &d);
    EXPECT_EQ(y, 2104);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(d, 29);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalTimeTest,
    ::testing::Values(
        ZoneCase{"Unset", nullptr, false}, ZoneCase{"Empty", "", false},
        ZoneCase{"Berlin", "Europe/Berlin", true}, ZoneCase{"NewYork", "America/New_York", true},
        ZoneCase{"Sydney", "Australia/Sydney", true}, ZoneCase{"Kolkata", "Asia/Kolkata", true},
        ZoneCase{"StJohns", "America/St_Johns", true}, ZoneCase{"Chatham", "Pacific/Chatham", true},
        ZoneCase{"LordHowe", "Australia/Lord_Howe", true},
        ZoneCase{"Colon", ":Europe/London", true},
        ZoneCase{"RuleCET", "CET-1CEST,M3.5.0,M10.5.0/3", false},
        ZoneCase{"RuleUS", "EST5EDT,M3.2.0/2,M11.1.0/2", false},
        ZoneCase{"RuleSouth", "AEST-10AEDT,M10.1.0,M4.1.0/3", false},
        ZoneCase{"RuleJulian", "ABC-2DEF-3,J60/1,J300/-1", false},
        ZoneCase{"RuleQuoted", "<+0530>-5:30", false}, ZoneCase{"RuleNoDst", "UTC0", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
