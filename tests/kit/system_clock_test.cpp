/*
 * Tests the kit's clock and system queries, mostly against the headless backend, whose virtual
 * time, wall-clock base, display colour depth and language the test sets itself. Each test that
 * reads time or display settings calls UseHeadlessBackend first, so the values come from that
 * backend and not from the host. The calendar and language tests change TZ and the locale
 * variables and put the old values back at the end. The memory and disk queries read the real host
 * and only check signs and order.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "kit/backend/headless_backend.h"
#include "kit/system/clock.h"
#include "kit/system/system_info.h"
#include "support/temp_dir.h"

namespace {

TEST(SystemClockTest, FrameTimeIsTheBackendsVirtualTime) {
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    int64_t t0 = kit::Microseconds();
    kit::SleepMilliseconds(500);
    kit::SleepMilliseconds(0);
    kit::SleepMilliseconds(-1);
    int64_t t1 = kit::Microseconds();
    EXPECT_EQ(t1 - t0, 500000 + kit::HeadlessBackend::kClockStepMicros);
    EXPECT_EQ(backend.SleptMilliseconds(), 500);
    // Milliseconds is itself a reading, one step after t1, in whole milliseconds.
    EXPECT_EQ(kit::Milliseconds(), (t1 + kit::HeadlessBackend::kClockStepMicros) / 1000);
    backend.AdvanceMicroseconds(int64_t{5} * 1000 * 1000 * 1000);  // beyond 32 bits of ms
    // TickCount is the millisecond count kept to its low 32 bits, so it wraps instead of holding
    // at the top.
    EXPECT_EQ(kit::TickCount(), static_cast<uint32_t>(kit::Milliseconds() - 0));
}

TEST(SystemClockTest, CalendarTimeBreaksDownInUtcAndLocalZone) {
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    backend.SetWallClockBase(951782400);  // 2000-02-29 00:00:00 UTC, a Tuesday
    // 3723 s is 1 h 2 min 3 s past midnight, which gives hour 1, minute 2, second 3 below.
    backend.AdvanceMicroseconds(int64_t{3723} * 1000000);
    kit::DateTime utc = kit::UtcNow();
    EXPECT_EQ(utc.year, 2000);
    EXPECT_EQ(utc.month, 2);
    EXPECT_EQ(utc.day, 29);
    EXPECT_EQ(utc.hour, 1);
    EXPECT_EQ(utc.minute, 2);
    EXPECT_EQ(utc.second, 3);
    EXPECT_EQ(utc.weekday, 2);
    EXPECT_FALSE(utc.daylight_saving);

    // Local time follows the host's zone: pin it for the test.
    const char* old_tz = ::getenv("TZ");
    // Copied now because a later setenv may overwrite the string that getenv pointed to.
    std::string saved = old_tz ? old_tz : "";
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    kit::DateTime local = kit::LocalNow();
    // Under the POSIX zone JST-9 local time is UTC plus nine hours: 01:02:03 becomes 10:02:03.
    EXPECT_EQ(local.hour, 10);
    EXPECT_EQ(local.utc_offset_seconds, 9 * 3600);
    // TZ is removed when it was unset before, so later tests see the host's zone and not an empty
    // one.
    if (old_tz) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(SystemInfoTest, LanguageNameFromLocale) {
    struct Case {
        const char* locale;
        const char* name;
    } cases[] = {
        {"ja_JP.UTF-8", "Japanese"}, {"ja", "Japanese"},        {"JA_JP", "Japanese"},
        {"en_US.UTF-8", "English"},  {"C", "English"},          {"POSIX", "English"},
        {"C.UTF-8", "English"},      {"", "English"},           {"pt-BR", "Portuguese"},
        {"de_DE@euro", "German"},    {"zh_TW.Big5", "Chinese"}, {"xx_YY", "xx"},
    };
    // The cases show letter case ignored, anything after "_", "-", "." or "@" dropped, C, POSIX
    // and empty taken as English, and an unknown code returned as it is.
    for (const Case& c : cases) EXPECT_EQ(kit::LanguageNameFromLocale(c.locale), c.name);
}

TEST(SystemInfoTest, HostLanguageComesFromTheLocaleVariables) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = ::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
        ::unsetenv(names[i]);
    }
    EXPECT_EQ(kit::HostLanguageName(), "English");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(kit::HostLanguageName(), "Japanese");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);  // LC_ALL wins
    EXPECT_EQ(kit::HostLanguageName(), "French");
    for (int i = 0; i < 3; ++i) {
        if (had[i]) {
            ::setenv(names[i], saved[i].c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
}

TEST(SystemInfoTest, ColorDepthRule) {
    struct Case {
        int bits, bytes, depth;
    } cases[] = {
        {32, 4, 32}, {24, 4, 32},  // 32-bit pixels with an unused byte are not 24-bit
        {24, 3, 24}, {16, 2, 16}, {15, 2, 16}, {8, 1, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::ColorDepthFromFormat(c.bits, c.bytes), c.depth) << c.bits << "/" << c.bytes;
    }
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    // 32 is the headless backend's depth until a test sets another.
    EXPECT_EQ(kit::DisplayColorDepth(), 32);
    backend.SetDisplayColorDepth(24);
    EXPECT_EQ(kit::DisplayColorDepth(), 24);
    backend.SetSystemLanguageName("Japanese");
    EXPECT_EQ(kit::SystemLanguageName(), "Japanese");
}

TEST(SystemInfoTest, MemoryAndDiskQueries) {
    EXPECT_GT(kit::TotalPhysicalMemory(), 0);
    EXPECT_GT(kit::AvailablePhysicalMemory(), 0);
    EXPECT_LE(kit::AvailablePhysicalMemory(), kit::TotalPhysicalMemory());
    EXPECT_GT(kit::FreePhysicalMemory(), 0);
    EXPECT_GT(kit::ProcessResidentMemory(), 0);
    test_support::TempDir dir;
    // A file that is not written yet is asked about through its folder.
    EXPECT_GT(kit::FreeDiskBytes(dir.path().string() + "/Save/save01.sav"), 0);
}

}  // namespace
