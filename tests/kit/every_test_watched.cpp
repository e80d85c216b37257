// Every test of the kit's program runs under a per-test bound: the kit's threads (the rewind
// worker among them) end when their owners are destroyed, and a test whose owner never ends its
// thread fails in seconds, by name, instead of at the suite's timeout. The longest test takes
// about 3 s on a busy machine.

#include "support/per_test_watchdog.h"

namespace {

[[maybe_unused]] const bool watched = test_support::WatchEveryTest(30);

}  // namespace
