#pragma once

// A test that hangs ends its test program within a bound of its own, naming the test, instead of
// stalling the whole suite until CTest's timeout: a thread that is never joined or never told to
// end (a worker's shut-down, a decoder's endless loop) shows at once which test met it.
//
// The bound is a process timer (alarm) armed at each test's start and stopped at its end, so no
// thread of the watchdog's own shows among the program's threads, and nothing waits on a lock a
// hung test may hold: the signal's handler only writes a fixed text and ends the process.

namespace test_support {

// Ends the program, after saying "<Suite.Name> did not end within <seconds> s" on standard
// error, when any test of the program runs longer than `seconds` (doubled under the
// sanitizers, which slow every test). Call it once, before the tests run (from a namespace-scope
// initialiser); returns true so that it can initialise a constant.
bool WatchEveryTest(unsigned seconds);

}  // namespace test_support
