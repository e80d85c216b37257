// The waiting list: hooks that stay at their table's default because the subsystem they reach
// is not built yet. Every other hook must be wired by the player's wiring; the wiring test (and
// a debug build of the player at every start) names any hook that is neither.
//
// When a subsystem is built: wire its hooks (runtime/wiring/runtime_wiring.cpp or the subsystem's
// own wiring function) and delete their lines here. One hook per line, grouped by the subsystem it
// waits for, so that two people taking different hooks off do not touch the same line. A hook
// that is wired but still listed fails the wiring test too, so the list only ever shrinks.

#include "app/hook_census.h"

// Every hook is wired today: nothing waits. A hook that must wait for a subsystem not built yet
// goes into a table here again, {"<subsystem>", "<Table>.<Hook>"} per line, returned below.
std::span<const WaitingHook> WaitingHooks() {
    return {};
}
