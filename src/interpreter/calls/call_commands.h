#pragma once

// Calls and reservations. Command 210 runs another list inside the calling interpreter, as its
// child: a page of a map event, or a common event with numeric and text arguments (written into
// the callee's self variables before it starts) and a return value (read from the callee's
// return slot into a variable of the caller when it ends). Command 211 starts a map event
// through its start flag or reserves a common event for the main interpreter, without waiting.
// Command 300 calls a common event by its name, or loads an extra common-event file (a name
// holding ".common") once and calls its first common event.
//
// Every call counts one level of depth, map-event calls included, so that recursion through
// calls of any kind ends at the depth limit with an error instead of exhausting the stack.

#include <cstdint>

class Game_EventInterpreter;

// Calls deeper than this (the caller's depth) are refused.
inline constexpr int32_t kCallDepthLimit = 500;
// Calls by name past kCallDepthLimit only warn; past this depth they are refused as well.
inline constexpr int32_t kNamedCallDepthLimit = 1000;

bool CallEvent(Game_EventInterpreter& interpreter);              // 210
bool ReserveEventCommand(Game_EventInterpreter& interpreter);    // 211
bool CallCommonEventByName(Game_EventInterpreter& interpreter);  // 300

// The common event that a target number names for the running event: 500,000 + n is common
// event n, 600,000 and up counts from the running common event (600,100 is itself), limited to
// the list. -1 for a number below 500,000 (a map event).
int32_t CommonEventTarget(const Game_EventInterpreter& interpreter, int32_t target);
