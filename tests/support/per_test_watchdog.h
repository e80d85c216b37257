#pragma once

// A test that hangs ends its test program within a bound of its own, naming the test, instead of
// stalling the whole suite until CTest's timeout: a thread that is never joined or never told to
// end (a worker's shut-down, a decoder's endless loop) shows at once which test met it.
//
// The bound is a process timer (alarm) armed at each test's start and stopped at its end, so no
// thread of the watchdog's own shows among the program's threads, and nothing waits on a lock a
// hung test may hold: the signal's handler only reads the scheduler's figures of the test's
// thread, writes a fixed text and ends the process. It counts the test's own time: the time
// the test's thread stood ready to run while a busy machine ran other processes is left out, so
// a machine loaded many times over slows a test without failing it, while a test that hangs
// (blocked, or spinning on a quiet machine) fails after the bound.

#include <cstdint>

namespace test_support {

// Ends the program, after saying "<Suite.Name> did not end within <seconds> s ..." on standard
// error, when any test of the program runs longer than `seconds` of its own time from its start
// or from its last TestGoesOn (doubled under the sanitizers, which slow every test). Call it once,
// before the tests run (from a namespace-scope initialiser); returns true so that it can initialise
// a constant.
bool WatchEveryTest(unsigned seconds);

// Starts the running test's bound again. A test that waits, step after step, on what another
// process does (a display server that shares a busy machine with the test) calls it at each step
// that came: the bound then ends a test whose step never comes, not one whose many steps each
// came late because the machine is busy. Does nothing outside a watched test. Safe to call from
// any thread.
void TestGoesOn();

// How long the thread whose scheduler statistics are at `schedstat` ("/proc/self/schedstat",
// "/proc/<pid>/task/<tid>/schedstat") has stood ready to run while the processor ran others, in
// nanoseconds; -1 when the system does not say. The time a busy machine adds to a thread's work:
// what a bound on a test, or on a process a test waits for, leaves out. Safe in a signal's
// handler.
int64_t RunDelayNsIn(const char* schedstat);

}  // namespace test_support
