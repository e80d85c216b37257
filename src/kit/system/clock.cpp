/*
 * Frame time and sleeps are forwarded to the current backend, and calendar time breaks the
 * backend's wall-clock seconds into fields with the C library's reentrant gmtime_r or localtime_r.
 */
#include "kit/system/clock.h"

#include <ctime>

#include "kit/backend/backend.h"

namespace kit {

int64_t Milliseconds() {
    return CurrentBackend().Milliseconds();
}

int64_t Microseconds() {
    return CurrentBackend().Microseconds();
}

uint32_t TickCount() {
    // The cast keeps the low 32 bits, so 4294967296 ms reads as 0.
    return static_cast<uint32_t>(CurrentBackend().Milliseconds());
}

void SleepMilliseconds(int64_t ms) {
    // Zero or negative waits return at once without reaching the backend.
    if (ms > 0) CurrentBackend().SleepMilliseconds(ms);
}

DateTime BreakDownTime(int64_t seconds_since_epoch, bool utc) {
    std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
    std::tm tm{};
    if (utc) {
        ::gmtime_r(&t, &tm);
    } else {
        ::localtime_r(&t, &tm);
    }
    DateTime out;
    // tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    // A negative tm_isdst, meaning unknown, counts as false.
    out.daylight_saving = !utc && tm.tm_isdst > 0;
    out.utc_offset_seconds = utc ? 0 : static_cast<int64_t>(tm.tm_gmtoff);
    return out;
}

DateTime LocalNow() {
    return BreakDownTime(CurrentBackend().WallClockSeconds(), false);
}

DateTime UtcNow() {
    return BreakDownTime(CurrentBackend().WallClockSeconds(), true);
}

}  // namespace kit
