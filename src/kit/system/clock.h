#pragma once

// Clocks and sleeping.
//
// Two kinds of time:
//  - Frame time (Milliseconds, Microseconds, TickCount, SleepMilliseconds) comes from the
//    backend's monotonic clock. Under the headless backend it is virtual: it moves only when the
//    program sleeps or reads it, so frame pacing, play clocks and seeds are reproducible.
//  - Calendar time (LocalNow, UtcNow) is the backend's wall clock broken down in the host's time
//    zone. Under the headless backend it is a fixed date plus the virtual time that has passed.

#include <cstdint>

namespace kit {

int64_t Milliseconds();
int64_t Microseconds();
// The millisecond clock as a 32-bit tick count (wraps), for seeding random generators.
uint32_t TickCount();
void SleepMilliseconds(int64_t ms);

struct DateTime {
    int year = 1970;  // e.g. 2024
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;  // 0 = Sunday
    bool daylight_saving = false;
    int64_t utc_offset_seconds = 0;  // local time minus UTC
};

// The current calendar time in the host's time zone and in UTC.
DateTime LocalNow();
DateTime UtcNow();
// Breaks down seconds since 1970 (UTC) in the host's time zone, or as UTC.
DateTime BreakDownTime(int64_t seconds_since_epoch, bool utc);

}  // namespace kit
